#pragma once
// The Braille display through BrlAPI, brltty's client library.
#include "platform/brailledisplay/brailledisplay.h"

namespace orvela::braille {

// Connecting can wait on a slow or absent host, so it runs on a thread of its own; the
// connection is then handed to the main thread through the event pump.
void connectBrlapi(std::weak_ptr<DisplayEvents> events, Connected done);

}  // namespace orvela::braille
