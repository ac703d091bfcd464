// The rooms of docs/architecture.md hold: each source file includes only the rooms its
// own room may include, the rooms form no cycle, and no room above platform/ includes a
// library that platform/ wraps. The table in the document is the rule, so the two cannot
// drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Rules = std::map<std::string, std::set<std::string>>;

// ORVELA_SOURCE_DIR comes from the build, and every path in these tests is taken relative to it.
const fs::path kSourceDir = ORVELA_SOURCE_DIR;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, and then
// roomsfrom finds no rows.
std::string readfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rows of the rooms table: "| `room/` | what it holds | `a/`, `b/` |".
Rules roomsfrom(const std::string& document) {
    Rules rules;
    // Matches a row whose first column is one backticked lowercase name with a slash. The second
    // column is skipped, and the third column is captured whole.
    const std::regex row(R"(^\| `([a-z]+)/` \|[^|]*\|([^|]*)\|\s*$)");
    const std::regex name("`([a-z]+)/`");
    std::istringstream lines(document);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        // operator[] creates the room even when its third column names nothing, so a room with no
        // allowed includes still counts as a room. A second row for the same room adds to its set.
        std::set<std::string>& allowed = rules[match[1]];
        const std::string column = match[2];
        // Each backticked name in the third column is allowed. For example, "`model/`,
        // `platform/`" gives {"model", "platform"}.
        for (std::sregex_iterator it(column.begin(), column.end(), name), end; it != end; ++it)
            allowed.insert((*it)[1]);
    }
    return rules;
}

Rules documentedrooms() { return roomsfrom(readfile(kSourceDir / "docs" / "architecture.md")); }

// target keeps its opening delimiter, '"' or '<', so roomofinclude can tell quoted includes from
// angle-bracket ones.
struct Include {
    std::string file;
    int line;
    std::string target;
};

bool issource(const fs::directory_entry& entry) {
    const std::string ext = entry.path().extension().string();
    return entry.is_regular_file() && (ext == ".cpp" || ext == ".h");
}

// The doubles in platform/testing are test code: they are built only into the tests.
bool isdouble(const fs::path& path) { return fs::relative(path, kSourceDir).string().rfind("platform/testing/", 0) == 0; }

std::vector<Include> includesof(const std::string& room) {
    std::vector<Include> found;
    // Group 1 is the delimiter and group 2 is the path. For example, #include "model/settings.h"
    // gives the target "\"model/settings.h".
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / room)) {
        if (!issource(entry) || isdouble(entry.path())) continue;
        std::istringstream lines(readfile(entry.path()));
        // Counted from 1, so a failure message points at the line as an editor shows it.
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            std::smatch match;
            if (std::regex_search(line, match, include))
                found.push_back({fs::relative(entry.path(), kSourceDir).string(), number, std::string(match[1]) + std::string(match[2])});
        }
    }
    return found;
}

std::string roomofinclude(const std::string& target) {
    // Angle-bracket includes are libraries and belong to no room.
    if (target.front() != '"') return "";
    const auto slash = target.find('/');
    // For "\"model/settings.h", slash is 6, and substr(1, 5) gives "model". A quoted include with
    // no slash gives "", which means no room.
    return slash == std::string::npos ? "" : target.substr(1, slash - 1);
}

TEST(IncludeRules, TheDocumentNamesEveryRoomOfTheTree) {
    const Rules rules = documentedrooms();
    ASSERT_FALSE(rules.empty()) << "no rooms table in docs/architecture.md";
    const std::set<std::string> notrooms = {"bench", "tests", "tools"};
    for (const auto& entry : fs::directory_iterator(kSourceDir)) {
        const std::string name = entry.path().filename().string();
        // Skips plain files, hidden directories, the names in notrooms, and build output
        // directories whose names start with "build".
        if (!entry.is_directory() || name.front() == '.' || notrooms.count(name) || name.rfind("build", 0) == 0) continue;
        const fs::recursive_directory_iterator files(entry.path());
        // A directory without any .cpp or .h file is not required to be a room.
        if (std::none_of(begin(files), end(files), issource)) continue;
        EXPECT_TRUE(rules.count(name)) << name << "/ holds sources but is not in the rooms table";
    }
    for (const auto& [room, allowed] : rules) {
        EXPECT_TRUE(fs::is_directory(kSourceDir / room)) << room << "/ is in the table but not in the tree";
        for (const std::string& other : allowed) EXPECT_TRUE(rules.count(other)) << room << "/ may include " << other << "/, which is no room";
    }
}

TEST(IncludeRules, EveryIncludeOfAnotherRoomIsAllowed) {
    const Rules rules = documentedrooms();
    for (const auto& [room, allowed] : rules)
        for (const Include& include : includesof(room)) {
            const std::string target = roomofinclude(include.target);
            // Includes of libraries, of the room itself, and of directories the table does not
            // list are not checked here.
            if (target.empty() || target == room || !rules.count(target)) continue;
            EXPECT_TRUE(allowed.count(target)) << include.file << ":" << include.line << " includes " << include.target.substr(1) << ", but " << room
                                               << "/ may not include " << target << "/";
        }
}

TEST(IncludeRules, TheRoomsFormNoCycle) {
    const Rules rules = documentedrooms();
    // A depth-first search: 0 (the map's default) means not visited yet, 1 means on the current
    // path, and 2 means finished with no cycle through it.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& room) {
        state[room] = 1;
        path.push_back(room);
        for (const std::string& next : rules.at(room)) {
            // Names that are not rooms are skipped, because rules.at would throw for them.
            // Finished rooms cannot lead back to the current path.
            if (!rules.count(next) || state[next] == 2) continue;
            if (state[next] == 1) {
                std::string cycle;
                // Reaching a room that is still on the path closes a cycle. With the path a, b and
                // next a, the message reads "a/ -> b/ -> a/".
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + "/ -> ";
                ADD_FAILURE() << "cycle: " << cycle << next << "/";
                // The search goes on after a cycle, so every back edge it meets is reported.
                continue;
            }
            visit(next);
        }
        path.pop_back();
        state[room] = 2;
    };
    // Starts from every unvisited room, so parts of the table that are not connected are searched
    // too.
    for (const auto& entry : rules)
        if (state[entry.first] == 0) visit(entry.first);
}

TEST(IncludeRules, OnlyPlatformIncludesTheWrappedLibraries) {
    // These are prefixes of the target, delimiter included. rfind(library, 0) == 0 holds exactly
    // when the target starts with one of them.
    const std::vector<std::string> wrapped = {"<AL/", "<espeak-ng/", "<speech-dispatcher/", "<libspeechd", "<brlapi", "<xcb/", "<X11/", "<xkbcommon/"};
    for (const auto& entry : documentedrooms()) {
        // platform/ is exempt from this check, since it is the room that includes these libraries.
        if (entry.first == "platform") continue;
        for (const Include& include : includesof(entry.first))
            for (const std::string& library : wrapped)
                EXPECT_NE(include.target.rfind(library, 0), 0u) << include.file << ":" << include.line << " includes " << include.target;
    }
}

}  // namespace
