#pragma once
// The desktop's speech service (speech-dispatcher) in this program's own terms: a text
// handed over with a completion of its own, a cut-off, and whether the service answers.
// Nothing here blocks the calling thread, and nothing the daemon does can end the program.
#include <functional>
#include <memory>
#include <string>

#include "platform/speechengines/textend.h"

namespace orvela::desktopspeech {

using orvela::TextDone;
using orvela::TextEnd;

struct Listener {
    // Main thread, once per failure (a transition from answering, or from the first
    // connection, to not): lost, stalled, refused, unreachable. message is the text for
    // the user's error box, "Server execution failed". Posted before the failed
    // completions of that failure.
    std::function<void(const std::string& message)> failed;
    // Main thread, when the service answers again after a failure (not at the first
    // connection). The client tries again by itself while it is down.
    std::function<void()> answering;
};

class Service {
public:
    virtual ~Service() = default;
    // text is Windows-1250; markup: read as SSML (used for key names). Returns at once.
    // done is called exactly once, on the main thread through the event pump, never from
    // inside say(): spoken when the daemon reports the end of this message, cutoff when
    // cancel() or a purge cut it off, failed when the service failed or the text's time
    // limit passed. Texts handed while the service is down start a new connection.
    virtual void say(const std::string& text, bool markup, TextDone done) = 0;
    // Cuts off what is being said and drops what is queued (their completions: cutoff).
    virtual void cancel() = 0;
    // While the service is down: tries to reach it now instead of at the next scheduled
    // try, unless a try began less than two seconds ago. A text said meanwhile in another
    // voice asks for it, so that a daemon started again is found soon.
    virtual void retry() = 0;
    // False from a failure until the service answers again, and while the first
    // connection is still being made.
    virtual bool answering() const = 0;
};

// Starts connecting at once, without blocking: to SPEECHD_ADDRESS ("unix_socket:PATH" or
// "inet_socket:HOST:PORT" on this machine) when it is set, otherwise to the user's own
// daemon, started as speech-dispatcher's clients do when it is not running. Texts handed
// meanwhile wait for the connection. Destroying the service cuts off what it still has.
std::unique_ptr<Service> open(Listener listener);
// Tests install a factory; an empty one puts the real client back.
void setFactory(std::function<std::unique_ptr<Service>(Listener)> factory);

}  // namespace orvela::desktopspeech
