#pragma once
// The part of the 24 x 80 screen that a Braille display of a given width shows: one line,
// from a column that is a multiple of the width.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvela {

struct BrailleWindow {
    int row = 0;
    int column = 0;  // the first column shown
    bool operator==(const BrailleWindow&) const = default;
};

// The window that shows column `column` of line `row`.
BrailleWindow windowat(int row, int column, unsigned width);
enum class Pan { left, right };
// By the width over the windows of a line that hold text, from the first to the last (an
// empty line has one window); past them onto the next line's first such window or the
// previous line's last. Nothing at either end of the screen: the display stays.
std::optional<BrailleWindow> pan(BrailleWindow from, Pan direction, unsigned width, std::span<const std::string> lines);
// Over the 24 lines, keeping the columns.
BrailleWindow lineup(BrailleWindow window);
BrailleWindow linedown(BrailleWindow window);

struct BrailleCells {
    std::string text;     // Windows-1250, exactly width characters
    unsigned cursor = 0;  // 1 the leftmost cell, 0 when the cursor is not in the window
    bool operator==(const BrailleCells&) const = default;
};

// What the display shows of `line` (the line of the window's row), with the cursor cell
// when the cursor stands in the window; cursorcolumn is empty when it is on another line.
BrailleCells cellsof(const std::string& line, BrailleWindow window, unsigned width, std::optional<int> cursorcolumn);

}  // namespace orvela
