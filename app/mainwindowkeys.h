#pragma once
// The main window's three key handlers (of unit Unit1): they turn every key into the text the running
// program receives, cut off speech and a playing SOUND, open the screen review on Up
// and Down, and end the system on Alt+F4. They never swallow a key.
#include <cstdint>
#include <string>

namespace orvela {

// The character typed by the key going down (or a chord's text), handed over at its release.
extern std::string typedkey;
// The text the last key-up handed to the program; emptied when a key-down hands a code.
// While inputline still holds it, a key-up that hands nothing leaves it there.
extern std::string handedatrelease;

void FormKeyDown(std::uint16_t key, unsigned shift);
void FormKeyPress(unsigned char character);
void FormKeyUp(std::uint16_t key, unsigned shift);
// The focus left with keys held: their releases go to another window, so the character
// typed and the chord they were making are dropped rather than handed at a later key-up.
void keyslost();

}  // namespace orvela
