// The Braille table and key-name files shipped with the program.
#include <QChar>
#include <QDir>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "keyboard/brailletable.h"
#include "keyboard/echokeys.h"
#include "keyboard/keyboardfiles.h"
#include "keyboardfixture.h"
#include "platform/files/codec.h"
#include "platform/system/errors.h"
#include "model/resourcelocalizer.h"

namespace orvela {
namespace {

using testing::KeyboardTables;

// The shipped sources live under resources in the source tree and must also be copied into the run
// directory.
const char* const kShippedFiles[] = {"czech.obt", "slovak.obt", "czech.oky", "english.oky", "slovak.oky"};
// The key-name files alone, checked against every character the user can meet.
const char* const kKeyNameFiles[] = {"czech.oky", "english.oky", "slovak.oky"};

// Reads a whole file as raw bytes, with no line-end translation. A file that cannot be opened
// yields an empty string, which the size and emptiness checks of the callers then catch.
std::string readbytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads a shipped file from the tree named by the ORVELA_SOURCE_DIR environment variable.
std::string sourcefile(const std::string& name) {
    return readbytes(qEnvironmentVariable("ORVELA_SOURCE_DIR").toStdString() + "/resources/" + name);
}

// Only builds the path under ORVELA_RUN_DIR and does not read the file, so it can go to the
// loaders directly.
std::string runfile(const std::string& name) { return qEnvironmentVariable("ORVELA_RUN_DIR").toStdString() + "/" + name; }

// Every CR must be followed by LF and every LF preceded by CR, and the file must end in CRLF. Any
// other byte must map to a printable Windows-1250 character: at least U+0020 and outside the
// control range U+007F–U+009F.
TEST(ShippedFiles, AreWindows1250TextWithCrLfLineEnds) {
    for (const char* name : kShippedFiles) {
        const std::string bytes = sourcefile(name);
        ASSERT_GE(bytes.size(), 2u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == '\r') {
                EXPECT_EQ(bytes[i + 1], '\n') << name << " offset " << i;
            } else if (b == '\n') {
                EXPECT_EQ(bytes[i - 1], '\r') << name << " offset " << i;
            } else {
                const char32_t ch = codec::unicodeFromCp1250(b);
                EXPECT_TRUE(ch >= 0x20 && !(ch >= 0x7F && ch < 0xA0)) << name << " offset " << i << " byte " << int(b);
            }
        }
        // The run-directory copy must be identical byte for byte to the source file.
        EXPECT_EQ(readbytes(runfile(name)), bytes) << name << " is not installed into the run directory";
    }
}

// A liblouis table, single cells only: character -> dots.
struct Reference {
    // Character to dots, taken from the lowercase, punctuation, sign and math lines of the
    // reference.
    std::map<char32_t, std::string> cells;
    // Capital letter to its small letter, from the "base uppercase" lines.
    std::map<char32_t, char32_t> lowerofupper;
    // Digit character to its dots, from the litdigit lines.
    std::map<char32_t, std::string> digits;
    std::string capitalsign;
    std::string numbersign;
    // The characters whose reference line was a lowercase line, so the test can tell letters from
    // signs.
    std::set<char32_t> lowercase;
};

// The letters and signs come from `chardefs`, the capital and number signs from `translation`.
Reference liblouis(const std::string& chardefsfile, const std::string& translationfile) {
    const std::string dir = "/usr/share/liblouis/tables/";
    Reference ref;
    std::istringstream chardefs(readbytes(dir + chardefsfile));
    const std::regex cell(R"(^(lowercase|punctuation|sign|math)\s+\\x([0-9A-Fa-f]{4})\s+([1-6]+)\s)");
    const std::regex upper(R"(^base uppercase\s+\\x([0-9A-Fa-f]{4})\s+\\x([0-9A-Fa-f]{4}))");
    std::string line;
    std::smatch m;
    while (std::getline(chardefs, line)) {
        if (std::regex_search(line, m, cell)) {
            const auto ch = static_cast<char32_t>(std::stoul(m[2], nullptr, 16));
            ref.cells.emplace(ch, m[3]);
            if (m[1] == "lowercase") ref.lowercase.insert(ch);
        } else if (std::regex_search(line, m, upper)) {
            ref.lowerofupper[static_cast<char32_t>(std::stoul(m[1], nullptr, 16))] =
                static_cast<char32_t>(std::stoul(m[2], nullptr, 16));
        }
    }
    // litdigits6Dots.uti is appended to the translation text, so the digits are found for both
    // languages. For Slovak the same file serves as chardefs and translation.
    std::istringstream translation(readbytes(dir + translationfile) + readbytes(dir + "litdigits6Dots.uti"));
    const std::regex indicator(R"(^(numsign|capsletter)\s+([1-6]+)\s*$)");
    const std::regex litdigit(R"(^litdigit\s+([0-9])\s+([1-6]+))");
    while (std::getline(translation, line)) {
        // Both patterns are tried on every line. A numsign or capsletter line matches only when
        // nothing but dots and trailing blanks follow the opcode.
        if (std::regex_search(line, m, indicator)) (m[1] == "numsign" ? ref.numbersign : ref.capitalsign) = m[2];
        if (std::regex_search(line, m, litdigit)) ref.digits[static_cast<char32_t>(m[1].str()[0])] = m[2];
    }
    return ref;
}

// Each parameter holds the shipped table, then the liblouis chardefs file, then the liblouis
// translation file.
class ShippedBrailleTable : public KeyboardTables, public ::testing::WithParamInterface<std::array<const char*, 3>> {};

// Each shipped table against liblouis's table of its language.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedBrailleTable,
                         ::testing::Values(std::array<const char*, 3>{"czech.obt", "cs-chardefs.cti", "cs-translation.cti"},
                                           std::array<const char*, 3>{"slovak.obt", "sk-g1.ctb", "sk-g1.ctb"}),
                         [](const auto& info) {
                             // The test name is the table's name up to its first '.', for example
                             // "czech".
                             const std::string table = info.param[0];
                             return table.substr(0, table.find('.'));
                         });

// The #cap and #num prefixes must carry the reference's capital and number signs. Every loaded
// entry must be a single Windows-1250 byte, and a #num entry must match either the reference's
// digit or the cell of the same character. Any other entry must be plain or under #cap, and it is
// compared with the reference cell of its small letter. Qt's isLetter must agree with the
// reference calling it lowercase.
TEST_P(ShippedBrailleTable, AgreesWithTheBrailleReferenceOfItsLanguage) {
    const auto [table, chardefs, translation] = GetParam();
    const Reference ref = liblouis(chardefs, translation);
    ASSERT_FALSE(ref.cells.empty()) << "liblouis-data is not installed";
    ASSERT_FALSE(ref.capitalsign.empty());
    ASSERT_EQ(ref.digits.size(), 10u);

    loadbrailletable(runfile(table));
    std::map<std::string, std::string> prefixdots;
    // A prefix missing from the table reads as "" through operator[], which then fails against a
    // non-empty reference sign.
    for (std::size_t i = 0; i < brlprefixcount; ++i) prefixdots[brlprefixes[i].name] = brlprefixes[i].dots;
    EXPECT_EQ(prefixdots["#cap"], ref.capitalsign);
    EXPECT_EQ(prefixdots["#num"], ref.numbersign);

    std::set<char32_t> plain, capitals;
    for (std::size_t i = 0; i < brlcharcount; ++i) {
        const brlchartype& entry = brlchars[i];
        ASSERT_EQ(entry.character.size(), 1u) << entry.character;
        const char32_t ch = codec::unicodeFromCp1250(static_cast<unsigned char>(entry.character[0]));
        const std::string what = codec::cp1250ToUtf8(entry.character) + " in [" + entry.prefix + "]";
        if (entry.prefix == "#num") {
            const auto digit = ref.digits.find(ch);
            const auto decimal = ref.cells.find(ch);
            EXPECT_TRUE((digit != ref.digits.end() && digit->second == entry.dots) ||
                        (decimal != ref.cells.end() && decimal->second == entry.dots))
                << what;
            continue;
        }
        const bool capital = entry.prefix == "#cap";
        EXPECT_TRUE(capital || entry.prefix.empty()) << what;
        // A capital is looked up through its small letter, and a capital with no such mapping is
        // looked up as code 0.
        const char32_t looked = capital ? ref.lowerofupper.count(ch) ? ref.lowerofupper.at(ch) : 0 : ch;
        ASSERT_TRUE(ref.cells.count(looked)) << what << " has no single cell in the reference";
        EXPECT_EQ(entry.dots, ref.cells.at(looked)) << what;
        EXPECT_EQ(QChar(static_cast<char16_t>(ch)).isLetter(), ref.lowercase.count(looked) > 0) << what;
        (capital ? capitals : plain).insert(looked);
    }
    // Every single-cell letter of the reference that Windows-1250 can hold, in both cases.
    for (const char32_t letter : ref.lowercase) {
        // cp1250FromUnicode returning 0 is taken here to mean the letter has no Windows-1250 byte,
        // so it is skipped.
        if (codec::cp1250FromUnicode(letter) == 0) continue;
        EXPECT_TRUE(plain.count(letter)) << "small letter U+" << std::hex << int(letter) << " missing";
        EXPECT_TRUE(capitals.count(letter)) << "capital of U+" << std::hex << int(letter) << " missing";
    }
}

// Everything the built-in game prints, and the word printed when a run ends.
const char* const kScreenTexts[] = {
    "hra logik.", "hladaňie správnej kombinácie čísiel 1 až ďeveť.",
    "keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.", "kódy.", ",e,; ukončeňie hry.",
    ",n,; začni novú hru.", ",p,; pokračuj v hre.", ",z,; zopakuj vyhodnoťenie.", "keď chceš pravidlá napíš ,a,",
    "táto hra precvičí tvoju pameť. buďeš hladať čísla od jedna do ďeveť tak, že ich na vyzvaňie postupňe napíšeš.",
    "hra je skomplikovaná tým, že musíš hladať čísla súčasňe v troch, štyroch alebo piatich samostatných stlpcoch. "
    "ich počet si zvolíš sám na začiatku každej hry.",
    "v hre sa muožu v jednotlivých stlpcoch vyskytnúť aj rovnaké čísla.",
    "po každom pokuse buďe vyhodnoťená úspešnosť tvojho zásahu. hra končí nájďením hladaných čísiel vo zvolenom počťe "
    "stlpcov.",
    "pri hodnoťení zásahov sa používajú tri termíny.", "počet presných zásahov;",
    ";oznámeňie o počťe uhádnutých čísiel.", "počet zásahov vedla;",
    ";oznámeňie o počťe uhádnutých čísiel, ale tieto sa vyskytujú v inom stlpcy.", "počet ňepresných zásahov;",
    ";oznámeňie o počťe ňeuhádnutých čísiel.",
    "za správňe uhádnuté číslo sa považuje číslo, ktorému uhádňeš hodnotu i jeho umiestňeňie v správnom stlpci.",
    "tak vela šťasťia!", "napíš s kolkými číslami chceš hrať:", "zadaj ", "vlož ", " číslo", "prvé", "druhé",
    "treťie", "štvrté", "piate", "počet presných zásahov ", "počet zásahov vedla ", "počet ňepresných zásahov ",
    "typuješ čísla", "z toho je:", "chybný zápis! ešťe raz ", "výborňe! kombinácia je správna. sú to čísla",
    "počet pokusov ", ";nový rekord!", ";doterajší bol:", ";vyrovnaňie doterajšieho rekordu!", "čas,", "12:34",
    "počet hier ", "prehlad o použitých pokusoch:", "hra s troma číslami", "hra so štyrmi číslami",
    "hra s piatimi číslami", "sa ňehrala.", "nula,", "jedna,", "dva,", "tri,", "štyri,", "peť,", "šesť,", "seďem,",
    "osem,", "ďeveť,", " tri", " štyri", " peť", " čísla.", " čísiel.", "0123456789",
    // What a Czech, Slovak or English keyboard types, besides the letters of both alphabets.
    " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~§°¨´ˇ",
    "áäčďéěíĺľňóôöŕřšťúůüýž", "ÁÄČĎÉĚÍĹĽŇÓÔÖŔŘŠŤÚŮÜÝŽ", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};

// Gathers every Windows-1250 code that may need a spoken name. These are CR and space, every byte
// of the screen texts and the keyboard characters, the offset-25 text of each of the three
// languages, and every character the Czech Braille table can type. The Braille table is loaded
// only to read it and is reset afterwards.
std::set<unsigned char> codesToName() {
    std::set<unsigned char> codes = {13, ' '};
    for (const char* text : kScreenTexts)
        for (char c : codec::utf8ToCp1250(text)) codes.insert(static_cast<unsigned char>(c));
    for (const std::int32_t base : {1000, 2000, 3000})
        for (char c : TResourceLocalizer::GetString(base, 25)) codes.insert(static_cast<unsigned char>(c));
    resetbrailletable();
    loadbrailletable(runfile("czech.obt"));
    for (std::size_t i = 0; i < brlcharcount; ++i)
        for (char c : brlchars[i].character) codes.insert(static_cast<unsigned char>(c));
    resetbrailletable();
    return codes;
}

// '?' appears in the keyboard punctuation line, so it must be among the codes. Each key-name file
// must give a non-empty name for every code gathered.
TEST_F(KeyboardTables, EveryKeyNameFileNamesEveryCharacterTheUserCanMeet) {
    const std::set<unsigned char> codes = codesToName();
    EXPECT_EQ(codes.count('?'), 1u);
    for (const char* name : kKeyNameFiles) {
        resetechokeys();
        loadechokeys(runfile(name));
        for (const unsigned char code : codes) {
            const auto spoken = keyname(code);
            EXPECT_TRUE(spoken && !spoken->empty()) << name << " has no name for code " << int(code);
        }
    }
}

// Checks the source files line by line. std::getline splits at LF, and the code is the text before
// the first '='. It must lie in 1..255 and appear only once. More than 256 lines would wrap and
// overwrite the first positions, as the echokeys tests show.
TEST_F(KeyboardTables, KeyNameFilesHoldEachCodeOnce) {
    for (const char* name : kKeyNameFiles) {
        const std::string bytes = sourcefile(name);
        std::set<int> seen;
        std::istringstream lines(bytes);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            const int code = std::stoi(line.substr(0, line.find('=')));
            EXPECT_TRUE(code > 0 && code < 256) << name << ": " << line;
            EXPECT_TRUE(seen.insert(code).second) << name << " names code " << code << " twice";
        }
        EXPECT_LE(count, 256) << name << " wraps around and overwrites its first names";
    }
}

// Saves languagebase and the working directory before each test and restores both afterwards, so
// that later tests see the values they had.
class WorkingDirectory : public KeyboardTables {
protected:
    void SetUp() override {
        KeyboardTables::SetUp();
        oldbase_ = languagebase;
        olddir_ = QDir::currentPath();
    }
    void TearDown() override {
        languagebase = oldbase_;
        QDir::setCurrent(olddir_);
        KeyboardTables::TearDown();
    }

private:
    std::int32_t oldbase_ = 0;
    QString olddir_;
};

// For each language base, echokeysfile names the key-name file, and loadkeyboardfiles loads it
// from the run directory together with a Braille table. brlprefix is set to "#num" beforehand so
// that the empty prefix afterwards shows the load clears it. The Braille checks are the same for
// every language: 6 sets #cap, which 146 uses up, and 3456 sets #num, under which 14 gives "3".
// The space then cancels the prefix, so 1234 gives the plain "p".
TEST_F(WorkingDirectory, StartUpLoadsTheTableAndTheKeyNamesOfTheLanguage) {
    const struct {
        std::int32_t base;
        const char* file;
        const char* nameofa;
    } languages[] = {{1000, "czech.oky", "a"}, {2000, "english.oky", "ay"}, {3000, "slovak.oky", "a"}};
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("ORVELA_RUN_DIR")));
    for (const auto& language : languages) {
        resetbrailletable();
        resetechokeys();
        brlprefix = "#num";
        languagebase = language.base;
        EXPECT_EQ(echokeysfile(), language.file);
        loadkeyboardfiles();
        EXPECT_EQ(brlprefix, "");
        EXPECT_EQ(keyname('a'), language.nameofa) << language.file;
        EXPECT_EQ(brltranslate("6"), "");
        EXPECT_EQ(brltranslate("146"), "Č"_cp);
        EXPECT_EQ(brltranslate("3456"), "");
        EXPECT_EQ(brltranslate("14"), "3");
        EXPECT_EQ(brltranslate(" "), " ");
        EXPECT_EQ(brltranslate("1234"), "p");
    }
}

// The scratch directory, which holds only czech.oky naming code 97, becomes the working directory.
// section('/', 0, -2) cuts the file name off the path. The load fails for lack of a Braille table,
// and afterwards 'a' has no key name although czech.oky names it.
TEST_F(WorkingDirectory, MissingBrailleTableIsNotFoundAndLeavesTheKeyNamesEmpty) {
    languagebase = 1000;
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(writefile("czech.oky", "97=a\r\n")).section('/', 0, -2)));
    try {
        loadkeyboardfiles();
        FAIL() << "started without a Braille table";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(keyname('a'), std::nullopt);
}

}  // namespace
}  // namespace orvela
