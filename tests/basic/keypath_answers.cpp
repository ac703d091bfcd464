// Records what the built-in game takes as answers for each sequence of the key-path
// fuzzer's corpus, for logika_twin_test.cpp, which plays the game and its listing with
// them. The keys go the real way (the fuzz target itself runs here: the server's events,
// Qt's delivery, the key layer, the Braille keyboard, against the game's own passes over
// the events), so the answers are the texts the game took, not a guess at them. An answer
// is a text taken after an empty one: the wait first takes texts until none is left
// (thrown away), then polls until one comes.
// Built and run by keypath_answers.sh; prints the lines of keypath_answers.txt.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/input.h"

namespace orvela {
void recordinginputwatch(std::function<void(const std::string&)> watch);
}  // namespace orvela

// The target installs its watch of the texts taken; the recorder goes in front of it.
#define setinputwatch recordinginputwatch
#include "tests/fuzz/keypath_fuzz.cpp"
#undef setinputwatch

namespace {

std::vector<std::string> answers;
bool lastWasEmpty = false;

}  // namespace

void orvela::recordinginputwatch(std::function<void(const std::string&)> watch) {
    if (!watch) {
        setinputwatch(nullptr);
        return;
    }
    setinputwatch([watch](const std::string& text) {
        if (!text.empty() && lastWasEmpty) answers.push_back(text);
        lastWasEmpty = text.empty();
        watch(text);
    });
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::absolute(argv[1])))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string out = "# Written by keypath_answers.sh from tests/fuzz/corpus/keypath.\n";
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        answers.clear();
        lastWasEmpty = false;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        char fingerprint[20];
        std::snprintf(fingerprint, sizeof fingerprint, "%llx", static_cast<unsigned long long>(hash));
        out += file.filename().string() + "\t" + fingerprint + "\t" +
               (!bytes.empty() && (bytes[0] & 4) ? "1" : "0") + "\t";
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (i > 0) out += " ";
            for (const char c : answers[i]) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
                out += hex;
            }
        }
        out += "\n";
    }
    // Written at the end: the target's own output goes to stderr, Qt's too.
    std::fputs(out.c_str(), stdout);
    return 0;
}
