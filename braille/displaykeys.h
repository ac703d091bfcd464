#pragma once
// What the keyboard of a Braille display types for the program: the same as the six dot
// keys of the Braille keyboard mode, its space as the space chord, its Return as Enter.
#include <string>

namespace orvela {

// The chord string of raised dots (dot 1 = 1 ... dot 6 = 32): "1" to "123456", "" for none.
std::string dotschord(unsigned dots);
// Cuts speech and a playing SOUND off as a key going down does, then hands the chord's
// text from the active Braille table to the program.
void typedisplaychord(const std::string& chord);
// Return on the display: character 13, as Enter.
void typedisplayenter();

}  // namespace orvela
