#pragma once
// What the keyboard of a Braille display types for the program: the same as the six dot
// keys of the Braille keyboard mode, its space as the space chord, its Return as Enter;
// dot 7 alone is Backspace and dot 8 alone Enter, as on Braille keyboards of displays.
#include <string>

namespace orvela {

// The chord string of raised dots (dot 1 = 1 ... dot 6 = 32): "1" to "123456", "" for none.
std::string dotschord(unsigned dots);
// Cuts speech and a playing SOUND off as a key going down does, then hands the chord's
// text from the active Braille table to the program.
void typedisplaychord(const std::string& chord);
// Dots of the display's keyboard (dot 1 = 1 ... dot 8 = 128): dot 7 or dot 8 alone as
// Backspace or Enter, six dots as their chord. Dot 7 or 8 with other dots types nothing:
// no such chord is a letter.
void typedisplaydots(unsigned dots);
// Return on the display: character 13, as Enter.
void typedisplayenter();

}  // namespace orvela
