// A user's BASIC program, any text at all, loaded and run on the runtime against the
// recording doubles of speech and sound, on virtual time. A budget of statements bounds
// every run, and the interpreter's own limits bound what it holds, so no input may hang
// or grow without end. Every failure must be a BasicError that names a line of the
// program (a load error of a line without a number, or with one no program can have,
// names the file's line instead); any other exception, a crash or a sanitizer report is
// a finding.
//
// The input: the program text; after a NUL byte, a flags byte (bit 0: the speech engine
// fails every text, bit 1: the device sounds are off) and then the keys, one byte each,
// that INKEY$ and INPUT receive (without a NUL, a fixed few). A key is handed over when
// the program polls for one and found none at its poll before, so that the game's
// "empty the key slot, then wait" sees each key once. When the keys are used up and the
// program keeps polling, it is asked to stop, as the user would stop it.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

#include "basic/interpreter.h"
#include "model/datafiles.h"
#include "model/settings.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/virtualtime.h"
#include "program/orvprog.h"
#include "program/stack.h"
#include "runtime/functions.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "tests/support/speechrecorder.h"

namespace orvela {
namespace {

constexpr std::int64_t kStepBudget = 20'000;
// Empty polls after the last key before the program is asked to stop, and after that
// before the run counts as one that ignores the request.
constexpr int kPollsBeforeStop = 50;
constexpr int kPollsAfterStop = 1000;
const std::string_view kDefaultKeys = "7\rA\rn\r1,2\r\r";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "BASIC invariant broken: %s\n", what.c_str());
    std::abort();
}

QCoreApplication* makeapp() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char program[] = "basic_fuzz";
    static char* argv[] = {program, nullptr};
    return new QCoreApplication(argc, argv);
}

// POKE's memory image and the data file live in a folder of their own, the working
// folder during each run only: libFuzzer reads and writes its corpus by the names given.
std::string makefolder() {
    char name[] = "/dev/shm/orvela-basic-XXXXXX";
    if (!mkdtemp(name)) fail("no temporary folder");
    static std::string removedAtExit;
    removedAtExit = name;
    std::atexit([] { std::filesystem::remove_all(removedAtExit); });
    // Lines for INPUT #1 and LINE INPUT #1: numbers, a list, Windows-1250 letters, an
    // empty line and a last line without its line end.
    std::ofstream(std::filesystem::path(name) / "data.dta", std::ios::binary)
        << "12\r\n3.5,-7\r\nahoj, svet\r\n\x9e" "lt\xfd k\xf4\xf2\r\n\r\n%FF\r\nend";
    return name;
}

// Made once, in this order: the application, the folder, the clock, then the doubles.
struct Environment {
    QCoreApplication* app = makeapp();
    std::string folder = makefolder();
    testing::VirtualTime time;
    testing::RecordingSound sound;  // the default waves: two notes an octave, three clicks
    testing::SpeechRecorder speech;
};

Environment& environment() {
    static Environment* env = new Environment;  // lives until the process ends
    return *env;
}

// The program's line numbers as its text gives them: the digits that begin a line,
// whichever line end the text uses, after a byte order mark. An error must name one of them.
std::set<long> linenumbers(std::string_view text) {
    std::set<long> numbers;
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a UTF-8 byte order mark
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::size_t i = at;
        while (i < end && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        long number = -1;
        for (; i < end && text[i] >= '0' && text[i] <= '9' && number < 1'000'000; ++i)
            number = (number < 0 ? 0 : number * 10) + (text[i] - '0');
        if (number >= 0) numbers.insert(number);
        at = end + 1;
    }
    return numbers;
}

void checkerror(const basic::BasicError& error, const std::set<long>& lines, bool loading) {
    const std::string message = basic::errormessage(error.kind(), error.line(), error.detail());
    if (message.empty() || std::string_view(error.what()).empty()) fail("an error without a message");
    // A load error in a line that has no number, or one no program can have, names the
    // file's line instead.
    if (loading && error.line() < 0) {
        if (error.detail().empty()) fail("load error \"" + message + "\" names neither a program line nor a file line");
        return;
    }
    // A line that does not load may hold what hides its number from a simple reading.
    if (error.line() < basic::kLowestLine || error.line() > basic::kHighestLine ||
        (!loading && !lines.count(error.line())))
        fail(std::string(loading ? "load" : "run") + " error \"" + message + "\" names line " +
             std::to_string(error.line()) + ", not a line of the program");
}

// Hands the keys over as the program polls for them.
class Keys {
public:
    explicit Keys(std::string_view keys) : keys_(keys) {
        environment().time.onStall = [this] { stalled(); };
        setinputwatch([this](const std::string& text) { taken(text); });
    }
    ~Keys() {
        environment().time.onStall = nullptr;
        setinputwatch(nullptr);
    }

private:
    void stalled() {
        if (soundplaying) {
            // A SOUND of no length ends at a key only: the user presses one, as the main
            // window's key handler ends it.
            environment().time.post([] {
                soundplaying = false;
                soundtimer().setEnabled(false);
            });
            return;
        }
        if (!foundNone_ || next_ >= keys_.size()) return;
        const char key = keys_[next_++];
        foundNone_ = false;
        environment().time.post([key] { inputline.assign(1, key); });
    }

    void taken(const std::string& text) {
        if (!text.empty()) {
            if (text.size() != 1) fail("the program received \"" + text + "\", which is no key given");
            foundNone_ = false;
            return;
        }
        foundNone_ = true;
        if (next_ < keys_.size()) return;
        ++pollsAfterLast_;
        if (pollsAfterLast_ == kPollsBeforeStop) basic::requeststop();
        if (pollsAfterLast_ > kPollsBeforeStop + kPollsAfterStop)
            fail("a stop request did not end a program that waits for keys");
    }

    std::string_view keys_;
    std::size_t next_ = 0;
    bool foundNone_ = false;
    int pollsAfterLast_ = 0;
};

// What a run may have changed goes back to how a fresh start leaves it.
void resetstate(bool speechFails, bool sounds) {
    auto& env = environment();
    resetscreen();
    resetrun();
    resetrnd();
    clear(returnstack);
    inputline.clear();
    soundplaying = false;
    orvelasounds = sounds;
    env.sound.events.clear();
    env.speech.clear();
    env.speech.direct.clearCalls();
    env.speech.direct.state().texts.clear();
    env.speech.direct.state().failures.clear();
    if (speechFails) env.speech.direct.failWith("say");
    closedatafile();
    opendatafile();
}

}  // namespace
}  // namespace orvela

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvela;
    environment();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    std::string_view keys = kDefaultKeys;
    std::uint8_t flags = 0;
    if (nul != std::string_view::npos) {
        const std::string_view rest = input.substr(nul + 1);
        flags = rest.empty() ? 0 : static_cast<std::uint8_t>(rest[0]);
        keys = rest.empty() ? rest : rest.substr(1);
    }
    const auto workingFolder = std::filesystem::current_path();
    std::filesystem::current_path(environment().folder);
    resetstate(flags & 1, !(flags & 2));
    const std::set<long> lines = linenumbers(text);

    const basic::Loaded loaded = basic::loadprogram(text);
    if (!loaded.program == loaded.errors.empty()) fail("a program with load errors, or none without");
    for (const auto& error : loaded.errors) checkerror(error, lines, true);
    if (loaded.program) {
        Keys given(keys);
        try {
            basic::RunLimits limits;
            limits.steps = kStepBudget;
            const basic::RunOutcome outcome = basic::runprogram(*loaded.program, limits);
            if (outcome.stopped && !lines.count(outcome.line))
                fail("stopped in line " + std::to_string(outcome.line) + ", not a line of the program");
        } catch (const basic::BasicError& error) {
            checkerror(error, lines, false);
        } catch (const std::exception& error) {
            fail(std::string("not a BASIC error: ") + error.what());
        }
    }
    // Column 80: a full line's end, before the next text wraps.
    if (scrcursor.getrow() >= kScreenRows || scrcursor.getcol() > kScreenColumns) fail("the cursor is off the screen");
    for (const auto& line : screen().lines())
        if (line.size() > static_cast<std::size_t>(kScreenColumns)) fail("a screen line longer than the screen");
    closedatafile();
    std::filesystem::current_path(workingFolder);
    return 0;
}
