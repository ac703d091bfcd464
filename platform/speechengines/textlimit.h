#pragma once
// How long the desktop service may take over a text before its completion counts as lost:
// the text as the engine says it (a digit becomes a number word, a punctuation mark a
// pause) at the slowest rate, twice over, and three seconds more.
#include <string_view>

namespace orvela::desktopspeech {

// text is Windows-1250; markup's tags are not spoken.
int textTimeLimitMs(std::string_view text, bool markup);

}  // namespace orvela::desktopspeech
