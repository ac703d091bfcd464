// The example programs shipped with Orvela run as a user meets them: answered by a
// player who reads the screen, their sounds and prints checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "model/datafiles.h"
#include "tests/basic/basicrun.h"

namespace orvela::testing {
namespace {

std::string sourcefile(const std::string& path) {
    std::ifstream in(std::string(ORVELA_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string example(const std::string& name) {
    const std::string text = sourcefile("examples/" + name);
    EXPECT_FALSE(text.empty()) << name;
    return text;
}

bool said(const BasicRun& run, const std::string& text) {
    const auto spoken = run.spoken();
    return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
}

int countlines(const std::vector<std::string>& screen, const std::string& text) {
    return static_cast<int>(std::count(screen.begin(), screen.end(), text));
}

// The waves started, in order, with the note they were played at (rate / 64).
struct Played {
    std::string wave;
    int note;
    bool operator==(const Played&) const = default;
};
std::vector<Played> played(const RecordingSound& sounds) {
    std::vector<Played> out;
    for (const SoundEvent& e : sounds.events)
        if (e.kind == SoundEvent::Play) out.push_back({e.name, e.frequency / 64});
    return out;
}
int plays(const RecordingSound& sounds, const std::string& wave) {
    const auto all = played(sounds);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Played& p) { return p.wave == wave; }));
}

std::ostream& operator<<(std::ostream& out, const Played& p) { return out << p.wave << "@" << p.note; }

TEST(Examples, HelloAsksTheNameAndGreets) {
    BasicRun run;
    run.player = [](const std::vector<std::string>&) { return "Eva"; };
    EXPECT_FALSE(run.run(example("hello.bas")).stopped);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"Ahoj, tady Orvela.", "Jak se jmenuješ? Eva", "Těší mě, Eva."}));
    EXPECT_TRUE(said(run, "Ahoj, tady Orvela."));
    EXPECT_TRUE(said(run, "Eva"));
    EXPECT_EQ(played(run.sounds), (std::vector<Played>{{"snd11", 523}, {"snd11", 659}, {"snd11", 784}}));
}

// The program a new user types from the README, taken from its first listing there.
TEST(Examples, TheReadmesFirstProgramRuns) {
    std::istringstream readme(sourcefile("README.md"));
    std::string program;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) inSection = line == "## Your own programs";
        const bool listed = line.size() > 4 && line.starts_with("    ") && std::isdigit(static_cast<unsigned char>(line[4]));
        if (inSection && listed) program += line.substr(4) + "\n";
        else if (!program.empty()) break;
    }
    ASSERT_FALSE(program.empty()) << "no listing in the README's section";
    BasicRun run;
    run.player = [](const std::vector<std::string>&) { return "Eva"; };
    EXPECT_FALSE(run.run(program).stopped);
    EXPECT_EQ(run.lines(),
              (std::vector<std::string>{"Hello, I am Orvela.", "What is your name? Eva", "Nice to meet you, Eva."}));
    EXPECT_EQ(played(run.sounds).size(), 3u);
}

// Answers the questions right, but the ones listed wrong (by one too many).
struct Quiz {
    std::vector<int> wrong;
    int asked = 0;
    std::vector<std::string> problems;  // "a*b" as asked
    std::string answer(const std::vector<std::string>& screen) {
        int a = 0, b = 0;
        if (std::sscanf(screen.back().c_str(), "Kolik je %d krát %d? ", &a, &b) != 2) {
            ADD_FAILURE() << "not a question: " << screen.back();
            return "0";
        }
        ++asked;
        problems.push_back(std::to_string(a) + "*" + std::to_string(b));
        const bool miss = std::find(wrong.begin(), wrong.end(), asked) != wrong.end();
        return std::to_string(a * b + (miss ? 1 : 0));
    }
};

TEST(Examples, TimesTableAsksTenAndCountsTheRightAnswers) {
    struct Case {
        std::vector<int> wrong;
        const char* score;
        bool praised;
    };
    for (const Case& c : {Case{{}, "Správně máš 10 z deseti.", true}, Case{{2, 5, 10}, "Správně máš 7 z deseti.", false}}) {
        SCOPED_TRACE(c.score);
        BasicRun run;
        Quiz quiz;
        quiz.wrong = c.wrong;
        run.player = [&](const std::vector<std::string>& screen) { return quiz.answer(screen); };
        run.run(example("timestable.bas"));
        const auto screen = run.lines();
        EXPECT_EQ(quiz.asked, 10);
        EXPECT_EQ(countlines(screen, "Správně."), 10 - static_cast<int>(c.wrong.size()));
        EXPECT_TRUE(said(run, "Kolik je "));
        // Each problem lies within the tables of 2 to 10, and a wrong answer is corrected.
        for (std::size_t i = 0; i < quiz.problems.size(); ++i) {
            int a = 0, b = 0;
            std::sscanf(quiz.problems[i].c_str(), "%d*%d", &a, &b);
            EXPECT_TRUE(a >= 2 && a <= 10 && b >= 2 && b <= 10) << quiz.problems[i];
            const bool miss = std::find(c.wrong.begin(), c.wrong.end(), int(i) + 1) != c.wrong.end();
            const std::string correction =
                "Ne, " + std::to_string(a) + " krát " + std::to_string(b) + " je " + std::to_string(a * b) + ".";
            EXPECT_EQ(countlines(screen, correction) > 0, miss) << correction;
        }
        EXPECT_EQ(screen.back(), c.praised ? "Bez chyby, výborně!" : c.score);
        EXPECT_EQ(countlines(screen, c.score), 1);
        // A click before each question, a chord for a right answer, the beep for a wrong one,
        // and four notes together for a clean sheet.
        EXPECT_EQ(plays(run.sounds, "click5"), 10);
        EXPECT_EQ(plays(run.sounds, "snd31"), 10 - static_cast<int>(c.wrong.size()) + (c.praised ? 1 : 0));
        EXPECT_EQ(plays(run.sounds, "beep"), static_cast<int>(c.wrong.size()));
        EXPECT_EQ(plays(run.sounds, "snd41"), c.praised ? 1 : 0);
    }
}

TEST(Examples, MelodyPlaysTheTuneInThreeOctavesAndChordsUpToEightNotes) {
    BasicRun run;
    run.run(example("melody.bas"));
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"Óda na radost.", "V základní poloze.", "O oktávu níž.",
                                                     "O oktávu výš.", "A teď akordy, až osm tónů najednou.",
                                                     "Konec."}));
    const std::vector<int> tune = {330, 330, 349, 392, 392, 349, 330, 294, 262, 262, 294, 330, 330, 294, 294};
    std::vector<Played> expected;
    for (const char* wave : {"snd11", "snd10", "snd14"})
        for (int note : tune) expected.push_back({wave, note});
    const std::vector<std::vector<int>> chords = {{262, 330, 392},
                                                  {262, 349, 440, 523},
                                                  {247, 294, 392, 494, 587, 698},
                                                  {131, 262, 330, 392, 523, 659, 784, 1047}};
    for (const auto& chord : chords)
        for (std::size_t i = 0; i < chord.size(); ++i) expected.push_back({"snd" + std::to_string(i + 1) + "1", chord[i]});
    EXPECT_EQ(played(run.sounds), expected);
}

// A current directory of the test's own, for "data.dta" (opened as Start opens it) and "ram.dat".
class ExampleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("orvela-examples-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        closedatafile();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    void datafile(const std::string& bytes) {
        std::ofstream("data.dta", std::ios::binary) << bytes;
        opendatafile();
    }
    std::filesystem::path folder;
    std::filesystem::path previous;
};

TEST_F(ExampleFolder, ReadsTheShippedDataFileLineByLine) {
    // The shipped file is Windows-1250, as the runtime reads it.
    datafile(sourcefile("examples/data.dta"));
    BasicRun run;
    run.run(example("datafile.bas"));
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"Nákupní seznam", "chleba, 1", "mléko, 2", "jablka, 6", "vejce, 10",
                                                     "Položek: 4, kusů celkem: 19."}));
}

TEST_F(ExampleFolder, ReadsAFileWithoutALastLineEndOrEntries) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{"Sklep\nuhlí, 3\nbrambory,40", {"Sklep", "uhlí, 3", "brambory, 40", "Položek: 2, kusů celkem: 43."}},
                          Case{"Prázdno\r\n", {"Prázdno", "Položek: 0, kusů celkem: 0."}}}) {
        datafile(codec::utf8ToCp1250(c.bytes));
        BasicRun run;
        run.run(example("datafile.bas"));
        EXPECT_EQ(run.lines(), c.lines);
        closedatafile();
    }
}

// Guesses by halving, reading "Víc." and "Míň." above the question; plays the games
// asked for, then says no. What each game ended with is read above the question that
// follows it, since the screen scrolls.
struct Guesser {
    int games = 1;
    int low = 1, high = 100, guess = 0;
    std::string recordline;  // the second line of the run
    std::vector<int> tries;  // of each game, as the program told them
    int records = 0;         // "Nový rekord!" said after a game
    std::string answer(const std::vector<std::string>& screen) {
        if (recordline.empty()) recordline = screen.at(1);
        if (screen.back().starts_with("Ještě jednou")) {
            const std::string& last = screen.at(screen.size() - 2);
            const bool record = last == "Nový rekord!";
            records += record ? 1 : 0;
            const std::string& found = screen.at(screen.size() - (record ? 3 : 2));
            const std::string told = "Počet pokusů: ";
            EXPECT_TRUE(found.starts_with("Ano, je to " + std::to_string(guess) + ". " + told)) << found;
            tries.push_back(std::atoi(found.substr(found.find(told) + told.size()).c_str()));
            low = 1, high = 100, guess = 0;
            return int(tries.size()) < games ? "a" : "n";
        }
        EXPECT_TRUE(screen.back() == "Tvůj tip?") << screen.back();
        const std::string& verdict = screen.at(screen.size() - 2);
        if (guess && verdict == "Víc.") low = guess + 1;
        if (guess && verdict == "Míň.") high = guess - 1;
        guess = (low + high) / 2;
        return std::to_string(guess);
    }
};

// Runs the example to its end with a guesser playing the games asked for.
Guesser playbestscore(int games) {
    BasicRun run;
    Guesser guesser;
    guesser.games = games;
    run.player = [&](const std::vector<std::string>& screen) { return guesser.answer(screen); };
    run.run(example("bestscore.bas"));
    EXPECT_EQ(run.lines().back(), "Ahoj příště.");
    EXPECT_EQ(plays(run.sounds, "snd31"), guesser.records);
    return guesser;
}

TEST_F(ExampleFolder, BestScoreIsKeptInTheMemoryImageAcrossRuns) {
    constexpr std::size_t kRecord = 1000;
    const Guesser first = playbestscore(2);
    EXPECT_EQ(first.recordline, "Rekord zatím není.");
    ASSERT_EQ(first.tries.size(), 2u);
    // Halving finds any number from 1 to 100 in at most 7 tries.
    for (int t : first.tries) EXPECT_TRUE(t >= 1 && t <= 7) << t;
    const int record = std::min(first.tries[0], first.tries[1]);
    EXPECT_EQ(ramimage[kRecord], record);
    // The first game always sets a record; the second only when it took fewer tries.
    EXPECT_EQ(first.records, first.tries[1] < first.tries[0] ? 2 : 1);

    // The image goes through "ram.dat" as at the end of a session and the next start.
    saveram();
    ramimage.fill(0);
    loadram();
    ASSERT_EQ(ramimage[kRecord], record);
    const Guesser second = playbestscore(1);
    EXPECT_EQ(second.recordline, "Rekord, počet pokusů: " + std::to_string(record) + ".");
    ASSERT_EQ(second.tries.size(), 1u);
    EXPECT_EQ(ramimage[kRecord], std::min(record, second.tries[0]));
    EXPECT_EQ(second.records, second.tries[0] < record ? 1 : 0);

    // A record that cannot be beaten stays, game after game.
    ramimage[kRecord] = 1;
    const Guesser third = playbestscore(3);
    EXPECT_EQ(third.recordline, "Rekord, počet pokusů: 1.");
    EXPECT_EQ(third.tries.size(), 3u);
    EXPECT_EQ(third.records, 0);
    EXPECT_EQ(ramimage[kRecord], 1);
}

}  // namespace
}  // namespace orvela::testing
