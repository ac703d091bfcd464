#pragma once
// The desktop service's client: speech-dispatcher's protocol spoken by the main thread on
// its event loop over a non-blocking socket, so that a daemon that dies, stalls or talks
// nonsense can end a connection, never the program or a call. Every step has a limit:
// the connection, each reply, and each text.
#include <memory>

#include "platform/speechengines/desktopspeech.h"

namespace orvela::desktopspeech {

// A command left unanswered this long means the daemon has stalled. A working daemon on a
// busy machine can take over a second; a false failure would put up a box and switch voices.
inline constexpr int kAnswerMs = 5000;
// A daemon started for this client may take this long before it answers.
inline constexpr int kStartMs = 10000;
// While the service is down it is tried again after this long, doubling up to kRetryMaxMs.
inline constexpr int kRetryMs = 2000;
inline constexpr int kRetryMaxMs = 30000;

std::unique_ptr<Service> openSsip(Listener listener);

}  // namespace orvela::desktopspeech
