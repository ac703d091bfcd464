// The game's listing, examples/logika.bas, and the built-in game, played with the same keys
// and the same random numbers: the same transcript, with every text and its print ending,
// every note, click, beep and pause, and the same screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "basic/interpreter.h"
#include "model/settings.h"
#include "platform/files/codec.h"
#include "runtime/functions.h"
#include "runtime/input.h"
#include "tests/program/gameplayer.h"

namespace orvela::testing {
namespace {

using lines = std::vector<std::string>;

std::string readbytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The listing, loaded once; null (and a failure) when it has load errors.
const basic::Program* listing() {
    static const basic::Loaded loaded = basic::loadprogram(readbytes(ORVELA_SOURCE_DIR "/examples/logika.bas"));
    if (!loaded.program) {
        for (const auto& e : loaded.errors) ADD_FAILURE() << codec::cp1250ToUtf8(e.what());
        ADD_FAILURE() << "the listing does not load";
    }
    return loaded.program.get();
}

enum class Routine { builtin, listing };

struct Played {
    bool finished = false;
    lines transcript;
    lines rows;
    int column = 0;  // the cursor's column at the end
};

struct Script {
    lines answers;        // UTF-8
    bool sounds = true;
    // Called with each spoken text (UTF-8): a key typed there (empty: none).
    std::function<std::string(const std::string&)> typeahead;
};

// One run, from the same fixed seed and the same virtual clock for either routine, so
// RANDOMIZE gives both the same numbers; the secret comes from rnd(1) in both.
Played play(Routine routine, const Script& script) {
    resetrnd();
    GameRun run(script.answers);
    run.drawWithRnd();
    run.showPauses = true;
    run.showPrints = true;
    orvelasounds = script.sounds;
    if (script.typeahead)
        run.onSay = [&script](const std::string& text) {
            const std::string key = script.typeahead(text);
            if (!key.empty()) inputline = codec::utf8ToCp1250(key);
        };
    if (routine == Routine::listing)
        run.routine = [&run] {
            const basic::Program* program = listing();
            if (!program) return;
            try {
                basic::runprogram(*program);
            } catch (const basic::BasicError& e) {
                run.transcript.push_back("error " + codec::cp1250ToUtf8(e.what()));
            }
        };
    Played out;
    out.finished = run.play();
    out.transcript = run.transcript;
    out.rows = run.rows;
    out.column = scrcursor.getcol();
    return out;
}

// Equal transcripts (or rows), or the first difference with what came before it.
::testing::AssertionResult same(const lines& builtin, const lines& basic) {
    std::size_t at = 0;
    while (at < builtin.size() && at < basic.size() && builtin[at] == basic[at]) ++at;
    if (at == builtin.size() && at == basic.size()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "they part at entry " << at << " of "
                                                 << builtin.size() << " (built-in) and " << basic.size()
                                                 << " (listing)\n";
    for (std::size_t i = at > 12 ? at - 12 : 0; i < at; ++i) failure << "      " << builtin[i] << "\n";
    const auto show = [&](const char* who, const lines& t) {
        failure << who << ":\n";
        for (std::size_t i = at; i < std::min(t.size(), at + 8); ++i) failure << "    > " << t[i] << "\n";
        if (at >= t.size()) failure << "    > (the end)\n";
    };
    show("built-in", builtin);
    show("listing", basic);
    return failure;
}

// Plays both and expects twins; returns the built-in's run.
Played expectTwins(const Script& script) {
    const Played builtin = play(Routine::builtin, script);
    const Played basic = play(Routine::listing, script);
    EXPECT_EQ(basic.finished, builtin.finished);
    EXPECT_TRUE(same(builtin.transcript, basic.transcript)) << "transcripts";
    EXPECT_TRUE(same(builtin.rows, basic.rows)) << "screen rows";
    EXPECT_EQ(basic.column, builtin.column);
    return builtin;
}

// ---- Whole games ----------------------------------------------------------------------

// The secret digits of a run in the order drawn: the seed is fixed and RANDOMIZE reads the
// virtual clock, which every run starts on at the same time.
const std::vector<int>& secretdigits() {
    static const std::vector<int> digits = [] {
        std::vector<int> out;
        resetrnd();
        GameRun clockOfARun;
        randomize();
        for (int i = 0; i < 200; ++i) out.push_back(static_cast<int>(std::floor(rnd(1) * 9 + 1)));
        return out;
    }();
    return digits;
}

// A script's keys with its placeholders filled in: "4!" is an accepted column answer
// ("4", or "4.0!" for "4.0") that starts a game, whose secret is drawn then; "#2" is the
// digit of that game's secret in column 2 and "#2+" another digit.
lines keys(const lines& script) {
    lines out;
    std::vector<int> secret;
    std::size_t drawn = 0;
    for (const auto& token : script) {
        if (token.size() > 1 && token.back() == '!') {
            const std::string answer = token.substr(0, token.size() - 1);
            const auto n = static_cast<std::size_t>(std::stod(answer));
            secret.assign(secretdigits().begin() + static_cast<long>(drawn),
                          secretdigits().begin() + static_cast<long>(drawn + n));
            drawn += n;
            out.push_back(answer);
        } else if (token.size() > 1 && token[0] == '#') {
            const int digit = secret.at(static_cast<std::size_t>(token[1] - '1'));
            out.push_back(std::to_string(token.size() > 2 ? digit % 9 + 1 : digit));
        } else {
            out.push_back(token);
        }
    }
    return out;
}

struct WholeGame {
    const char* name;
    lines script;
    lines heard;   // what the game must say, in this order, for the case to be what it claims
    bool sounds = true;
    const char* typedAtCodes = "";  // typed while the codes question is spoken
};

void PrintTo(const WholeGame& g, std::ostream* out) { *out << g.name; }

::testing::AssertionResult saysInOrder(const lines& transcript, const lines& heard) {
    auto from = transcript.begin();
    for (const auto& text : heard) {
        from = std::find(from, transcript.end(), "say " + text);
        if (from == transcript.end()) return ::testing::AssertionFailure() << "\"" << text << "\" not said in order";
        ++from;
    }
    return ::testing::AssertionSuccess();
}

const char* const kWon = "výborňe! kombinácia je správna. sú to čísla";
const char* const kBad = "chybný zápis! ešťe raz ";

const WholeGame kWholeGames[] = {
    {"WonAtOnce", {"x", "x", "3!", "#1", "#2", "#3", "e"},
     {kWon, "počet pokusov ", "1", "čas,", "14 05", "počet hier ", "1", "hra s troma číslami", "1"}},
    {"WonAfterSeveralGuesses",
     {"b", "c", "4!", "#1+", "#2", "#3+", "#4", "p", "#1", "#2", "#3", "#4+", "p", "#1", "#2", "#3", "#4", "e"},
     {"počet presných zásahov ", "dva,", "počet presných zásahov ", "tri,", kWon, "počet pokusov ", "3",
      "hra so štyrmi číslami", "3"}},
    {"AbandonedWithOtherKeysIgnored", {"x", "x", "3!", "#1+", "#2+", "#3+", "x", "Z", "E", "e"},
     {"počet presných zásahov ", "nula,", "počet hier ", "1", "hra s troma číslami", "sa ňehrala."}},
    {"NewGameWithN", {"x", "x", "3!", "#1+", "#2", "#3", "n", "5!", "#1", "#2", "#3", "#4", "#5", "e"},
     {"zadaj  tri  čísla.", "zadaj  peť  čísiel.", "vlož piate číslo", kWon, "počet hier ", "2",
      "hra s troma číslami", "sa ňehrala.", "hra s piatimi číslami", "1"}},
    {"CodesAndRules", {"a", "a", "3!", "#1", "#2+", "#3", "z", "e"},
     {"kódy.", "z,; zopakuj vyhodnoťenie.", "tak vela šťasťia!", "typuješ čísla", "z toho je:"}},
    {"RepeatedWithZ",
     {"x", "x", "4!", "#1+", "#2+", "#3", "#4", "z", "z", "p", "#1", "#2", "#3", "#4", "z", "e"},
     // after the win z replays the first column only and the counts of the win
     {"typuješ čísla", "z toho je:", "typuješ čísla", "z toho je:", kWon, "typuješ čísla", "z toho je:",
      "počet presných zásahov ", "štyri,"}},
    {"ContinuedWithP", {"x", "x", "3!", "#1+", "#2+", "#3+", "p", "#1", "#2", "#3", "p", "4!", "#1", "#2", "#3", "#4", "e"},
     {"zadaj  tri  čísla.", "zadaj  tri  čísla.", "počet pokusov ", "2", "napíš s kolkými číslami chceš hrať:",
      "zadaj  štyri  čísla.", "počet pokusov ", "1"}},
    {"RejectedAnswers",
     {"x", "x", "2", "6", "7", "A", "š", "3x", "3%", "35", "3.5", "4 ", " 4", "4.0!", "x", "0", "-1", "š", "5%", "%1",
      "#1", "#2", "#3", "#4", "e"},
     {"zadaj  štyri  čísla.", "vlož druhé číslo", kWon, "počet hier ", "12"}},
    {"BrailleChordTexts",
     {"x", "x", "3!", "55", "#2", "#3", "#1", "5x", "#3", "#1", "#2", "12", "5.5", "#2", "#3", "z", "p", "#1", "#2",
      "#3", "e"},
     {kBad, "zadaj  tri  čísla.", kBad, kBad, "typuješ čísla", "peť,", kWon, "počet pokusov ", "5"}},
    {"NewRecord", {"x", "x", "3!", "#1+", "#2", "#3", "p", "#1", "#2", "#3", "p", "3!", "#1", "#2", "#3", "e"},
     {"počet pokusov ", "2", "počet pokusov ", "1", "nový rekord!", "doterajší bol:", "2", "hra s troma číslami",
      "1"}},
    {"EqualAndWorseRecord",
     {"x", "x", "3!", "#1", "#2", "#3", "n", "3!", "#1", "#2", "#3", "p", "3!", "#1+", "#2", "#3", "p", "#1", "#2",
      "#3", "e"},
     {"počet pokusov ", "1", "vyrovnaňie doterajšieho rekordu!", "počet pokusov ", "2", "čas,",
      "hra s troma číslami", "1"}},
    {"FourAndFiveColumnRecords",
     {"x", "x", "4!", "#1", "#2", "#3", "#4", "p", "5!", "#1+", "#2", "#3", "#4", "#5", "p", "#1", "#2", "#3", "#4",
      "#5", "p", "5!", "#1", "#2", "#3", "#4", "#5", "e"},
     {"zadaj  štyri  čísla.", "zadaj  peť  čísiel.", "počet pokusov ", "2", "počet pokusov ", "1", "nový rekord!",
      "hra s troma číslami", "sa ňehrala.", "hra so štyrmi číslami", "1", "hra s piatimi číslami", "1"}},
    {"DeviceSoundsOff", {"a", "x", "3!", "#1+", "#2", "#3", "z", "p", "#1", "#2", "#3", "e"},
     {"kódy.", "typuješ čísla", kWon, "počet pokusov ", "2"}, false},
    {"KeysTypedBeforeAQuestionAreThrownAway", {"x", "x", "3!", "#1", "#2", "#3", "e"},
     {"keď chceš pravidlá napíš ,a,", kWon}, true, "a"},
};

class LogikaTwin : public ::testing::TestWithParam<WholeGame> {};

TEST_P(LogikaTwin, WholeGame) {
    const WholeGame& g = GetParam();
    Script script{keys(g.script), g.sounds, {}};
    const std::string typed = g.typedAtCodes;
    if (!typed.empty())
        script.typeahead = [typed](const std::string& text) {
            return text == "keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno." ? typed : std::string();
        };
    const Played builtin = expectTwins(script);
    EXPECT_TRUE(builtin.finished) << "the game waits for more keys than the script has";
    EXPECT_TRUE(saysInOrder(builtin.transcript, g.heard));
    if (!typed.empty()) {
        EXPECT_FALSE(saysInOrder(builtin.transcript, {"kódy."}));
    }
}

INSTANTIATE_TEST_SUITE_P(Games, LogikaTwin, ::testing::ValuesIn(kWholeGames),
                         [](const auto& info) { return std::string(info.param.name); });

// The one seed both routines start from: RANDOMIZE reads the virtual clock, which starts
// every run at the same time, so the runs draw the same secrets; another time of day
// draws others.
TEST(LogikaTwinSeed, RandomizeDependsOnlyOnTheVirtualClock) {
    const auto draws = [](int hour) {
        resetrnd();
        GameRun clockOfARun;
        clockOfARun.time.setTimeOfDay(hour, 5, 9);
        randomize();
        std::vector<double> out;
        for (int i = 0; i < 5; ++i) out.push_back(rnd(1));
        return out;
    };
    EXPECT_EQ(draws(14), draws(14));
    EXPECT_NE(draws(14), draws(15));
}

// ---- The key-path fuzzer's corpus -----------------------------------------------------

// What the built-in game received as answers for each sequence of the key-path fuzzer's
// corpus, recorded by keypath_answers.cpp. A line per sequence:
//   name <tab> FNV-1a 64 of the sequence in hex <tab> 1 when it turns the device sounds off
//   <tab> the answers, each as the hex of its Windows-1250 bytes, separated by blanks
struct CorpusAnswers {
    std::string name;
    std::string fingerprint;
    bool sounds = true;
    lines answers;  // UTF-8
};

void PrintTo(const CorpusAnswers& c, std::ostream* out) { *out << c.name; }

std::string fingerprint(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::ostringstream out;
    out << std::hex << hash;
    return out.str();
}

std::string fromhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

const std::vector<CorpusAnswers>& corpusanswers() {
    static const std::vector<CorpusAnswers> all = [] {
        std::vector<CorpusAnswers> out;
        std::istringstream file(readbytes(ORVELA_SOURCE_DIR "/tests/basic/keypath_answers.txt"));
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            CorpusAnswers c;
            std::string quiet, answers;
            std::getline(fields, c.name, '\t');
            std::getline(fields, c.fingerprint, '\t');
            std::getline(fields, quiet, '\t');
            std::getline(fields, answers);
            c.sounds = quiet != "1";
            std::istringstream each(answers);
            for (std::string hex; each >> hex;) c.answers.push_back(codec::cp1250ToUtf8(fromhex(hex)));
            out.push_back(c);
        }
        return out;
    }();
    return all;
}

// Every sequence of the corpus has its answers, recorded from the sequence as it is now.
TEST(LogikaTwinCorpus, AnswersRecordedForEverySequence) {
    const std::filesystem::path folder = ORVELA_SOURCE_DIR "/tests/fuzz/corpus/keypath";
    std::size_t sequences = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++sequences;
        const std::string name = entry.path().filename().string();
        const auto& all = corpusanswers();
        const auto found = std::find_if(all.begin(), all.end(), [&](const CorpusAnswers& c) { return c.name == name; });
        ASSERT_NE(found, all.end()) << name << " has no recorded answers: run keypath_answers";
        EXPECT_EQ(found->fingerprint, fingerprint(readbytes(entry.path())))
            << name << " changed since its answers were recorded: run keypath_answers";
    }
    EXPECT_EQ(corpusanswers().size(), sequences) << "answers recorded for a sequence the corpus no longer has";
}

class LogikaTwinKeyPath : public ::testing::TestWithParam<CorpusAnswers> {};

TEST_P(LogikaTwinKeyPath, SameTranscript) {
    const CorpusAnswers& c = GetParam();
    expectTwins({c.answers, c.sounds, {}});
}

INSTANTIATE_TEST_SUITE_P(Corpus, LogikaTwinKeyPath, ::testing::ValuesIn(corpusanswers()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
}  // namespace orvela::testing
