#pragma once
// Captions of the Braille display's menu items, in the three languages of the string
// table. They live beside the table, whose ids stay as they are.
#include <string>

namespace orvela {

enum class BrailleCaption { display, slovaktable };

// The Windows-1250 caption in the selected language; "" for a language without a block.
std::string braillecaption(BrailleCaption which);

}  // namespace orvela
