#pragma once
// The 24 x 80 text screen and PRINT placement. The line model is independent of
// the view: the main window's printmemo only mirrors it.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvela {

constexpr int kScreenRows = 24;
constexpr int kScreenColumns = 80;

class tscrcursor {
public:
    void setcol(std::uint8_t value) { col_ = value; }
    void setrow(std::uint8_t value) { row_ = value; }
    std::uint8_t getcol() const { return col_; }
    std::uint8_t getrow() const { return row_; }

private:
    std::uint8_t col_ = 0;
    std::uint8_t row_ = 0;
};

class Screen {
public:
    const std::array<std::string, kScreenRows>& lines() const { return lines_; }
    // The whole text as the review window copies it: each line ended by CR LF.
    std::string text() const;
    // Empties every line (the main window's creation).
    void clear();
    // The line the last text printed ended on, before its print ending moved the cursor
    // (it follows the line up when that ending scrolled the screen).
    int lastrow() const { return lastrow_; }
    // How often the screen has scrolled, so a caller can follow a line it printed.
    long scrolls() const { return scrolls_; }
    // Called after every change, so a view can follow.
    std::function<void()> onChanged;
    // Called after onChanged, for a second view (the Braille display).
    std::function<void()> onPrinted;

private:
    friend void printtext(const std::string& text);
    void changed();
    std::array<std::string, kScreenRows> lines_;
    int lastrow_ = 0;
    long scrolls_ = 0;
};

Screen& screen();
extern tscrcursor scrcursor;
// 0 new line, 2 next 8-column zone, anything else stays on the line.
extern std::uint8_t printend;

// Places text at the cursor, wraps, applies printend; never fails, never speaks.
void printtext(const std::string& text);
// Before a run: sound octave and duration back to 1, cursor to column 0.
void resetrun();
// Puts cursor, print ending and screen back to their start values (tests).
void resetscreen();

}  // namespace orvela
