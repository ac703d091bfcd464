#pragma once
// The desktop speech service over speech-dispatcher (libspeechd). The client follows
// SPEECHD_ADDRESS when it is set, otherwise the user's own daemon, started if needed.
#include <memory>

#include "platform/speechengines/speechservice.h"

namespace orvela::sapi5 {

// Raises ComError (CO_E_SERVER_EXEC_FAILURE) when the daemon cannot be reached or does
// not answer within a second. All later talk runs on the connection's own thread: no
// call waits for the daemon, and one that leaves a command unanswered for a second has
// lost the connection.
std::unique_ptr<Service> connectSpeechDispatcher(std::weak_ptr<StreamEvents> events);

}  // namespace orvela::sapi5
