/*
 * Holds the 24 by 80 line model and places PRINT text in it at the shared cursor scrcursor. Text
 * too long for the row wraps onto the next rows, and passing the bottom row scrolls the top one
 * off. printtext then applies printend, records the row the text ended on, and calls changed,
 * which runs onChanged and then onPrinted.
 */
#include "runtime/screen.h"

#include <algorithm>

#include "runtime/soundcommands.h"

namespace orvela {

tscrcursor scrcursor;
std::uint8_t printend = 0;

Screen& screen() {
    static Screen instance;
    return instance;
}

std::string Screen::text() const {
    std::string out;
    // All 24 lines are ended by CR LF, empty ones included.
    for (const auto& line : lines_) out += line + "\r\n";
    return out;
}

void Screen::clear() {
    for (auto& line : lines_) line.clear();
    lastrow_ = 0;
    changed();
}

void Screen::changed() {
    if (onChanged) onChanged();
    if (onPrinted) onPrinted();
}

namespace {

void padLine(std::string& line) {
    // Padding to 80 columns keeps the replace position within the line when the cursor stands past
    // its current end.
    if (line.size() < kScreenColumns) line.append(kScreenColumns - line.size(), ' ');
}

void overwrite(std::string& line, std::size_t col, const std::string& piece) {
    padLine(line);
    line.replace(col, piece.size(), piece);
}

// True when the screen scrolled.
bool newLine(std::array<std::string, kScreenRows>& lines, int& col, int& row, long& scrolls) {
    col = 0;
    // Past row 23, the top line is rotated to the bottom and emptied, the row stays 23, and
    // scrolls_ counts it.
    if (++row <= kScreenRows - 1) return false;
    ++scrolls;
    std::rotate(lines.begin(), lines.begin() + 1, lines.end());
    lines.back().clear();
    row = kScreenRows - 1;
    return true;
}

}  // namespace

void printtext(const std::string& input) {
    auto& lines = screen().lines_;
    std::string text = input;
    int col = scrcursor.getcol();
    int row = scrcursor.getrow();
    // A cursor past the screen (only a caller's mistake) is held to its edges.
    col = std::min(col, kScreenColumns);
    row = std::min(row, kScreenRows - 1);

    // Cursor at column 75 with 10 characters: 5 go on this row, and the other 5 start the next one
    // at column 0.
    while (text.size() + static_cast<std::size_t>(col) > kScreenColumns) {
        const auto take = static_cast<std::size_t>(kScreenColumns - col);
        overwrite(lines[static_cast<std::size_t>(row)], static_cast<std::size_t>(col), text.substr(0, take));
        text.erase(0, take);
        newLine(lines, col, row, screen().scrolls_);
    }
    overwrite(lines[static_cast<std::size_t>(row)], static_cast<std::size_t>(col), text);
    col += static_cast<int>(text.size());
    scrcursor.setcol(static_cast<std::uint8_t>(col));
    scrcursor.setrow(static_cast<std::uint8_t>(row));
    int textrow = row;

    bool scrolled = false;
    if (printend == 0) {
        scrolled = newLine(lines, col, row, screen().scrolls_);
    } else if (printend == 2) {
        // From column 73 the next zone would be 80, the end of the line, so a new line is taken
        // instead.
        if (col >= 73) {
            scrolled = newLine(lines, col, row, screen().scrolls_);
        } else {
            // Every column past a zone start, one past included, moves to the next zone.
            const int r = col % 8;
            if (r != 0) col += 8 - r;
        }
    }
    // The ending's new line moved the printed row up by one, so lastrow_ follows it.
    if (scrolled) --textrow;
    scrcursor.setcol(static_cast<std::uint8_t>(col));
    scrcursor.setrow(static_cast<std::uint8_t>(row));
    screen().lastrow_ = textrow;
    screen().changed();
}

void resetrun() {
    // The cursor row is left where it is.
    lastoctave = 1;
    lastduration = 1;
    scrcursor.setcol(0);
}

void resetscreen() {
    scrcursor = tscrcursor();
    printend = 0;
    screen().clear();
}

}  // namespace orvela
