#pragma once
// The main window's three menu commands of Braille.
namespace orvela {
// Settings > Braille keyboard: switches the mode, with a rising or falling pair of notes.
void braillekeyboarditemClick();
// Settings > Braille display: switches the display's output on or off.
void brailledisplayitemClick();
// Settings > Slovak Braille table: switches between the Slovak and the Czech table.
void slovakbrailleitemClick();
}  // namespace orvela
