/*
 * Maps a screen position to the Braille window holding it, steps windows left and right across the
 * text of the lines and up and down across rows, and cuts a window's cells out of a line. pan
 * measures each line's text through textwindows, which uses windowat, so every column it returns
 * is a multiple of the width.
 */
#include "braille/braillewindow.h"

#include <algorithm>

#include "runtime/screen.h"

namespace orvela {

namespace {
// A width of 0 counts as 1, so the modulo in windowat and the steps in pan never divide by zero or
// stand still.
int span(unsigned width) { return std::max(1, static_cast<int>(width)); }

// The columns of a line's first and last windows holding text; 0 and 0 for an empty line.
struct TextWindows {
    int first = 0;
    int last = 0;
};
// Example: width 40 and text from column 5 to 70 give first 0 and last 40; a row outside lines
// counts as empty.
TextWindows textwindows(std::span<const std::string> lines, int row, unsigned width) {
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size()) return {};
    const std::string& line = lines[static_cast<std::size_t>(row)];
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = line.find_last_not_of(' ');
    return {windowat(row, static_cast<int>(first), width).column, windowat(row, static_cast<int>(last), width).column};
}
}  // namespace

BrailleWindow windowat(int row, int column, unsigned width) {
    row = std::clamp(row, 0, kScreenRows - 1);
    column = std::clamp(column, 0, kScreenColumns - 1);
    // Example: width 40, column 57: 57 - 17 = 40.
    return {row, column - column % span(width)};
}

std::optional<BrailleWindow> pan(BrailleWindow from, Pan direction, unsigned width, std::span<const std::string> lines) {
    const TextWindows here = textwindows(lines, from.row, width);
    if (direction == Pan::right) {
        // From blank windows left of the text, the step jumps straight to the first window that
        // holds text.
        if (from.column < here.last) return BrailleWindow{from.row, std::max(from.column + span(width), here.first)};
        if (from.row >= kScreenRows - 1) return std::nullopt;
        return BrailleWindow{from.row + 1, textwindows(lines, from.row + 1, width).first};
    }
    if (from.column > here.first) return BrailleWindow{from.row, std::min(from.column - span(width), here.last)};
    if (from.row <= 0) return std::nullopt;
    return BrailleWindow{from.row - 1, textwindows(lines, from.row - 1, width).last};
}

BrailleWindow lineup(BrailleWindow window) { return {std::max(0, window.row - 1), window.column}; }

BrailleWindow linedown(BrailleWindow window) { return {std::min(kScreenRows - 1, window.row + 1), window.column}; }

BrailleCells cellsof(const std::string& line, BrailleWindow window, unsigned width, std::optional<int> cursorcolumn) {
    BrailleCells cells;
    const auto from = static_cast<std::size_t>(window.column);
    if (from < line.size()) cells.text = line.substr(from, width);
    cells.text.resize(width, ' ');
    if (cursorcolumn && *cursorcolumn >= window.column && *cursorcolumn < window.column + static_cast<int>(width))
        cells.cursor = static_cast<unsigned>(*cursorcolumn - window.column + 1);
    return cells;
}

}  // namespace orvela
