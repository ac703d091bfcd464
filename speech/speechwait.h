#pragma once
// The wait for one text: it ends at that text's completion (its end, or a key that cut
// it off), handling window events meanwhile. The direct voice's completion cannot be
// lost, so that wait has no time limit; the desktop service's driver limits each text
// by longestspeech.
#include <cstdint>
#include <functional>
#include <string>

#include "speech/speechdriver.h"

namespace orvela::speech {

// The longest the text may take the service at its slowest rate, with a wide margin,
// counting numbers and times as the words they are read as; in milliseconds.
std::int64_t longestspeech(const std::string& text);

// Hands the text over through handover and handles window events until its completion,
// calling eachpass at every pass.
void waitfor(const std::function<void(TextDone)>& handover, const std::function<void()>& eachpass);

}  // namespace orvela::speech
