#pragma once
// A recording double of the desktop speech service. It installs itself as the service's
// connector, records every call ("Connect", "EventInterests 33790", "Speak 1 ahoj",
// "Speak 2 ") and reports the start and end of each stream through eventPump().post, as
// the real service does only when the connection's event interests asked for them (a new
// connection has asked for none):
//   automatic  - a queued text starts at the next pass and ends at the pass after;
//   startOnly  - a text starts, but only a purge (or endStream()) ends it;
//   none       - nothing is reported by itself (the test calls startStream()/endStream()).
// A purge always ends the stream it cuts off and every one queued, and empties the queue. goAway() is the daemon
// dying: the connection reports the end of every stream it had and is lost from then on.
// stall() is the daemon stopping (SIGSTOP): calls still return at once, nothing is
// reported, and a call left unanswered for a second (on the event pump's timer) loses the
// connection as goAway() does; a new connection then waits that second on the clock and
// fails with the error of a service that cannot be reached.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/eventpump.h"
#include "platform/speechengines/speechservice.h"

namespace orvela::testing {

class RecordingSpeechService {
public:
    enum class Reports { automatic, startOnly, none };

    struct Spoken {
        std::string text;
        int flags;
    };

    struct State {
        bool reachable = true;
        Reports reports = Reports::automatic;
        std::vector<std::string> calls;
        std::vector<Spoken> spoken;
        std::deque<std::int32_t> queue;
        std::int32_t current = 0;  // stream being spoken, 0 when none
        std::int32_t nextStream = 1;
        std::weak_ptr<sapi5::StreamEvents> events;
        std::int32_t interests = 0;  // of the newest connection
        std::shared_ptr<bool> lost;  // the newest connection went away
        std::function<void(const std::string&)> onText;
        bool stalled = false;
        std::unique_ptr<Timer> unanswered;  // runs from the first call after a stall
    };

    RecordingSpeechService();
    ~RecordingSpeechService();

    // When false, connecting raises the error of a service that cannot be reached.
    void setReachable(bool reachable) { state_->reachable = reachable; }
    void setReports(Reports reports) { state_->reports = reports; }

    const std::vector<std::string>& calls() const { return state_->calls; }
    void clearCalls() { state_->calls.clear(); }
    // Every Speak in order with its flags (purges included).
    const std::vector<Spoken>& speaks() const { return state_->spoken; }
    // The texts queued for speaking (flags 1 and 9), in order.
    std::vector<std::string> texts() const;
    bool speaking() const { return state_->current != 0; }

    // Report the start of the next queued stream / the end of the current one.
    void startStream();
    void endStream();
    // The service goes away under the newest connection.
    void goAway();
    // The daemon stops answering, or answers again (for connections made afterwards).
    void stall();
    void resume() { state_->stalled = false; }

    State& state() { return *state_; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvela::testing
