#pragma once
// The main window and the screen review as the Braille display sees them.
#include <memory>

#include "braille/brailleviews.h"

namespace orvela {

// Looks the windows up at each use, so it serves as long as the display does.
std::unique_ptr<BrailleViews> windowbrailleviews();

}  // namespace orvela
