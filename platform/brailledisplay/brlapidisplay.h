#pragma once
// The Braille display through BrlAPI, brltty's client library.
#include "platform/brailledisplay/brailledisplay.h"

namespace orvela::braille {

// Connecting can wait on a slow or absent host, so it runs on a thread of its own; the
// connection is then handed to the main thread through the event pump, and the thread
// stays to talk to the server until the connection is let go. Nothing waits for it: a
// stalled server keeps only that thread, also at exit.
void connectBrlapi(std::weak_ptr<DisplayEvents> events, Connected done);

}  // namespace orvela::braille
