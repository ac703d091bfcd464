#include "braille/braillewindow.h"

#include <algorithm>

#include "runtime/screen.h"

namespace orvela {

namespace {
int span(unsigned width) { return std::max(1, static_cast<int>(width)); }
// The start of the line's last window.
int lastcolumn(unsigned width) { return windowat(0, kScreenColumns - 1, width).column; }
}  // namespace

BrailleWindow windowat(int row, int column, unsigned width) {
    row = std::clamp(row, 0, kScreenRows - 1);
    column = std::clamp(column, 0, kScreenColumns - 1);
    return {row, column - column % span(width)};
}

BrailleWindow panright(BrailleWindow window, unsigned width) {
    if (window.column + span(width) < kScreenColumns) return windowat(window.row, window.column + span(width), width);
    if (window.row == kScreenRows - 1) return window;
    return {window.row + 1, 0};
}

BrailleWindow panleft(BrailleWindow window, unsigned width) {
    if (window.column > 0) return windowat(window.row, window.column - span(width), width);
    if (window.row == 0) return window;
    return {window.row - 1, lastcolumn(width)};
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
