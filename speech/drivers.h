#pragma once
// The three drivers the speech operations choose from.
#include "speech/speechdriver.h"

namespace orvela::speech {

// The desktop speech service (voice5).
SpeechDriver& servicedriver();
// The directly driven engine: its voices (ttsenum) and its open voice (ttscentral).
SpeechDriver& directdriver();
// No voice may speak.
SpeechDriver& silentdriver();

}  // namespace orvela::speech
