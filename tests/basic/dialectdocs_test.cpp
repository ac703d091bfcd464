// The Czech and Slovak descriptions of the dialect say what the English one says: the
// same sections, the same listings, and table for table the same keywords and numbers,
// so a statement or a limit changed in one is not left behind in the others.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvela::testing {
namespace {

struct Doc {
    int sections = 0;
    std::vector<std::string> listings;  // the indented lines of the code examples
    std::vector<std::pair<std::string, std::string>> rows;  // each table row's keywords and numbers
};

// The distinct matches of a pattern in a text, sorted, as one string.
std::string matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    std::string out;
    for (const auto& item : found) out += item + " ";
    return out;
}

Doc read(const std::string& name) {
    std::ifstream in(std::string(ORVELA_SOURCE_DIR) + "/docs/" + name);
    EXPECT_TRUE(in) << name;
    const std::regex keyword("[A-Z][A-Z$]+");
    const std::regex number("-?[0-9]+");
    Doc doc;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) ++doc.sections;
        if (line.starts_with("    ")) doc.listings.push_back(line.substr(line.find_first_not_of(' ')));
        if (line.starts_with("| ")) doc.rows.emplace_back(matches(line, keyword), matches(line, number));
    }
    return doc;
}

TEST(DialectDocs, TranslationsSayWhatTheEnglishSays) {
    const Doc english = read("basic.md");
    ASSERT_GT(english.rows.size(), 40u);
    for (const char* name : {"basic.cs.md", "basic.sk.md"}) {
        SCOPED_TRACE(name);
        const Doc doc = read(name);
        EXPECT_EQ(doc.sections, english.sections);
        EXPECT_EQ(doc.listings, english.listings);
        ASSERT_EQ(doc.rows.size(), english.rows.size());
        for (std::size_t i = 0; i < doc.rows.size(); ++i) {
            EXPECT_EQ(doc.rows[i].first, english.rows[i].first) << "table row " << i;
            EXPECT_EQ(doc.rows[i].second, english.rows[i].second) << "table row " << i;
        }
    }
}

}  // namespace
}  // namespace orvela::testing
