#pragma once
// A character echoed by its key name, as the screen review's caret reaches it.
#include <string>

namespace orvela {

// Says the key name of the text's first character; a text of one capital letter gets a
// short high tone before it. Nothing without a ready voice, for an empty text or for code
// 0 (the place after the last character).
void echochar(const std::string& text);

}  // namespace orvela
