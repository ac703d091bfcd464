#pragma once
// The wait for a text to end, bounded: it ends when the flag clears (the voice's end
// event, or a key that cut the text off), or when the voice has said nothing for longer
// than the text could take at the slowest rate, since an end event can be lost.
#include <cstdint>
#include <string>

namespace orvela::speech {

// The longest the text may take to speak at the slowest rate, in milliseconds.
std::int64_t longestspeech(const std::string& text);
// The voice reported something (a start or an end): its silence begins anew.
void heardvoice();
// Handles window events until speaking is false or the voice fell silent; a silent
// voice's text counts as ended, so speaking is false afterwards.
void waitforend(bool& speaking, const std::string& text);

}  // namespace orvela::speech
