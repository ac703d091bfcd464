#pragma once
// The wait for one text: it ends at that text's completion (its end, or a key that cut
// it off), handling window events meanwhile. The direct voice's completion cannot be
// lost, so that wait has no time limit; the desktop service's client limits each of its
// texts itself.
#include <functional>

#include "speech/speechdriver.h"

namespace orvela::speech {

// Hands the text over through handover and handles window events until its completion.
void waitfor(const std::function<void(TextDone)>& handover);

}  // namespace orvela::speech
