// Which part of the screen a Braille display shows, and where its cursor cell is.
#include <gtest/gtest.h>

#include "braille/braillewindow.h"

namespace orvela {
namespace {

TEST(BrailleWindow, PansByTheWidthAcrossTheLineAndOntoTheNeighbouringLines) {
    struct Case {
        BrailleWindow from;
        unsigned width;
        BrailleWindow right, left;
    } cases[] = {
        {{5, 0}, 40, {5, 40}, {4, 40}},   // the start of a line pans left onto the previous line's end
        {{5, 40}, 40, {6, 0}, {5, 0}},    // the end pans right onto the next line
        {{5, 32}, 32, {5, 64}, {5, 0}},   // 80 is no multiple of 32: the last window is shorter
        {{5, 64}, 32, {6, 0}, {5, 32}},
        {{5, 0}, 32, {5, 32}, {4, 64}},
        {{0, 0}, 40, {0, 40}, {0, 0}},    // the first window stays
        {{23, 40}, 40, {23, 40}, {23, 0}},  // and so does the last
        {{7, 0}, 80, {8, 0}, {6, 0}},     // a display as wide as the screen moves by lines
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panright(c.from, c.width), c.right) << c.from.row << ":" << c.from.column << " width " << c.width;
        EXPECT_EQ(panleft(c.from, c.width), c.left) << c.from.row << ":" << c.from.column << " width " << c.width;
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
