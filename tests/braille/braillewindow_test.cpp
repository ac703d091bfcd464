// Which part of the screen a Braille display shows, and where its cursor cell is.
#include <gtest/gtest.h>

#include <vector>

#include "braille/braillewindow.h"

namespace orvela {
namespace {

// A screen as the game leaves it, every line padded to 80 columns.
std::vector<std::string> gamescreen() {
    std::vector<std::string> lines(24);
    lines[0] = "hra logik.";
    lines[1] = "ked chces kody napis ,a, inak napis hociktore ine pismeno.";  // 58 columns
    lines[3] = std::string(25, ' ') + "odsadene";                          // text from column 25
    lines[4] = std::string(80, 'x');
    lines[23] = "koniec";
    for (auto& line : lines) line.resize(80, ' ');
    return lines;
}

TEST(BrailleWindow, PansOverTheWindowsHoldingTextAndStaysAtTheEndsOfTheScreen) {
    const std::vector<std::string> lines = gamescreen();
    const std::optional<BrailleWindow> stays;
    struct Case {
        BrailleWindow from;
        unsigned width;
        std::optional<BrailleWindow> right, left;
    } cases[] = {
        {{0, 0}, 20, BrailleWindow{1, 0}, stays},             // a short line is one window; the top stays
        {{1, 0}, 20, BrailleWindow{1, 20}, BrailleWindow{0, 0}},
        {{1, 40}, 20, BrailleWindow{2, 0}, BrailleWindow{1, 20}},  // the text ends in this window
        {{1, 60}, 20, BrailleWindow{2, 0}, BrailleWindow{1, 40}},  // past the text: back to its last window
        {{2, 0}, 20, BrailleWindow{3, 20}, BrailleWindow{1, 40}},  // an empty line is one window
        {{3, 20}, 20, BrailleWindow{4, 0}, BrailleWindow{2, 0}},   // blanks before the text are skipped
        {{3, 0}, 20, BrailleWindow{3, 20}, BrailleWindow{2, 0}},
        {{4, 60}, 20, BrailleWindow{5, 0}, BrailleWindow{4, 40}},
        {{5, 0}, 20, BrailleWindow{6, 0}, BrailleWindow{4, 60}},
        {{22, 0}, 20, BrailleWindow{23, 0}, BrailleWindow{21, 0}},
        {{23, 0}, 20, stays, BrailleWindow{22, 0}},            // the bottom stays
        {{4, 32}, 32, BrailleWindow{4, 64}, BrailleWindow{4, 0}},  // 80 is no multiple of 32
        {{3, 0}, 40, BrailleWindow{4, 0}, BrailleWindow{2, 0}},
        {{1, 0}, 80, BrailleWindow{2, 0}, BrailleWindow{0, 0}},    // as wide as the screen: by lines
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pan(c.from, Pan::right, c.width, lines), c.right) << c.from.row << ":" << c.from.column << " width " << c.width;
        EXPECT_EQ(pan(c.from, Pan::left, c.width, lines), c.left) << c.from.row << ":" << c.from.column << " width " << c.width;
    }
}

TEST(BrailleWindow, LinesMoveOverTheTwentyFourLinesKeepingTheColumns) {
    EXPECT_EQ(lineup({5, 40}), (BrailleWindow{4, 40}));
    EXPECT_EQ(linedown({5, 40}), (BrailleWindow{6, 40}));
    EXPECT_EQ(lineup({0, 40}), (BrailleWindow{0, 40}));
    EXPECT_EQ(linedown({23, 0}), (BrailleWindow{23, 0}));
    // The window that shows a column starts at a multiple of the width.
    EXPECT_EQ(windowat(3, 45, 40), (BrailleWindow{3, 40}));
    EXPECT_EQ(windowat(30, 90, 40), (BrailleWindow{23, 40}));
}

TEST(BrailleWindow, CellsShowTheWindowsPartOfTheLineAndTheCursorCellInsideIt) {
    const std::string line = std::string("Hadaj cislo? ") + std::string(67, ' ');
    struct Case {
        BrailleWindow window;
        std::optional<int> cursor;
        std::string text;
        unsigned cell;
    } cases[] = {
        {{0, 0}, 12, "Hadaj cislo? ", 13},  // the cursor right after the question
        {{0, 0}, 0, "Hadaj cislo? ", 1},
        {{0, 0}, std::nullopt, "Hadaj cislo? ", 0},  // the cursor is on another line
        {{0, 0}, 40, "Hadaj cislo? ", 0},            // beyond the window
        {{0, 40}, 40, "", 1},
        {{0, 40}, 79, "", 40},
    };
    for (const auto& c : cases) {
        const BrailleCells cells = cellsof(line, c.window, 40, c.cursor);
        EXPECT_EQ(cells.text.size(), 40u);
        EXPECT_EQ(cells.text, (c.text + std::string(40, ' ')).substr(0, 40));
        EXPECT_EQ(cells.cursor, c.cell) << c.window.column << " " << c.cursor.value_or(-1);
    }
    // A line never printed on is empty: the display shows blanks.
    EXPECT_EQ(cellsof("", {3, 0}, 12, std::nullopt), (BrailleCells{std::string(12, ' '), 0}));
}

}  // namespace
}  // namespace orvela
