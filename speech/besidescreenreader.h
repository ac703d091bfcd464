#pragma once
// Beside a running screen reader, the voice dialog and the screen review leave the
// speaking to it: it follows the focus, the caret, the selection and the bar values by
// itself, so Orvela saying them too would talk over it. Orvela keeps its sounds and says
// what only it knows (the review's line and column on F2). Without a screen reader
// Orvela says everything itself.
#include "platform/system/screenreader.h"

namespace orvela::speech {

inline bool screenreaderspeaks() { return screenreader().running(); }

}  // namespace orvela::speech
