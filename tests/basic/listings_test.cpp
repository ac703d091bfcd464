// Listings in the manner of the classic games books run unchanged to their END, answered
// by a player who reads the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/basic/basicrun.h"

namespace orvela::testing {
namespace {

// The path is built from the source folder, so the test does not depend on the working directory.
// A file that does not open gives an empty text.
std::string listing(const std::string& name) {
    std::ifstream in(std::string(ORVELA_SOURCE_DIR) + "/tests/basic/listings/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Matches a part of any screen line, because the games pad their verdicts with other text.
bool shows(const std::vector<std::string>& screen, const std::string& text) {
    return std::any_of(screen.begin(), screen.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Unlike shows, this needs one spoken text to equal the whole string.
bool said(const BasicRun& run, const std::string& text) {
    const auto spoken = run.spoken();
    return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
}

// Halves the range by what the game said of the last guess.
struct Halving {
    // The bounds are inclusive. A guess of 0 means nothing has been guessed yet, so the first call
    // does not read a verdict.
    int low = 1;
    int high = 100;
    int guess = 0;
    std::string next(const std::vector<std::string>& screen, const std::string& lower, const std::string& higher) {
        // The verdict stands on the line above the question, or the one above that.
        const std::vector<std::string> verdict(screen.end() - std::min<long>(3, long(screen.size())), screen.end() - 1);
        // For example, with 1..100 the first guess is 50. If the game then says "TOO HIGH", high
        // becomes 49 and the next guess is 25.
        if (guess && shows(verdict, lower)) high = guess - 1;
        if (guess && shows(verdict, higher)) low = guess + 1;
        guess = (low + high) / 2;
        return std::to_string(guess);
    }
};

TEST(Listings, HiLoIsPlayedTwiceToItsEnd) {
    BasicRun run;
    Halving halving;
    int games = 0;
    // The player is called whenever the program waits for a line, with the screen so far. It
    // returns the line to type.
    run.player = [&](const std::vector<std::string>& screen) -> std::string {
        if (screen.back().find("PLAY AGAIN") != std::string::npos) {
            // Each new game needs a fresh range, because the old bounds would exclude the new
            // secret number.
            halving = Halving{};
            // The first "PLAY AGAIN" gets YES, with games at 1. The second gets NO, with games at
            // 2, and the listing ends.
            return ++games < 2 ? "YES" : "NO";
        }
        return halving.next(screen, "TOO HIGH", "TOO LOW");
    };
    EXPECT_FALSE(run.run(listing("hilo.bas")).stopped);
    EXPECT_EQ(games, 2);
    EXPECT_TRUE(said(run, "SO LONG.  HOPE YOU ENJOYED YOURSELF!!!"));
}

TEST(Listings, GuessFindsTheNumberAndJudgesTheTries) {
    BasicRun run;
    Halving halving;
    // The range is widened to match the limit of 1000 given at the LIMIT question.
    halving.high = 1000;
    run.player = [&](const std::vector<std::string>& screen) -> std::string {
        if (screen.back().find("LIMIT") != std::string::npos) return "1000";
        return halving.next(screen, "TOO HIGH", "TOO LOW");
    };
    run.run(listing("guess.bas"));
    EXPECT_TRUE(said(run, "THAT'S IT! YOU GOT IT IN"));
    EXPECT_TRUE(said(run, "GOOD."));
}

TEST(Listings, DiceCountsEveryRoll) {
    BasicRun run;
    int asked = 0;
    run.player = [&](const std::vector<std::string>&) -> std::string {
        ++asked;
        // The answers, in order: 600 rolls, YES to play again, then 6 rolls, then NO.
        return asked == 1 ? "600" : asked == 2 ? "YES" : asked == 3 ? "6" : "NO";
    };
    run.run(listing("dice.bas"));
    // The last table: eleven totals whose counts add up to the six rolls asked for.
    const auto screen = run.lines();
    int rolls = 0;
    int rows = 0;
    // The search finds the header of the last table, counting from the end of the screen. The walk
    // then moves back toward rbegin, which covers the lines below that header. Only lines that
    // read as two numbers are counted.
    for (auto it = std::find(screen.rbegin(), screen.rend(), "TOTAL SPOTS     NUMBER OF TIMES"); it != screen.rbegin();) {
        --it;
        std::istringstream row(*it);
        int total = 0, times = 0;
        if (row >> total >> times) {
            rolls += times;
            ++rows;
        }
    }
    EXPECT_EQ(rows, 11);
    EXPECT_EQ(rolls, 6);
}

TEST(Listings, LettersFindsTheWordLetterByLetter) {
    BasicRun run;
    char letter = 'A';
    // Each question gets the next letter of the alphabet, so the sweep reaches any letter of the
    // word.
    run.player = [&](const std::vector<std::string>&) { return std::string(1, letter++); };
    run.run(listing("letters.bas"));
    EXPECT_TRUE(shows(run.lines(), "YOU FOUND "));
    EXPECT_TRUE(said(run, "THE FIRST WORD WAS "));
}

}  // namespace
}  // namespace orvela::testing
