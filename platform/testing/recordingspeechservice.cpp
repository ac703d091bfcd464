/*
 * Emulates a SAPI-style speech service for tests. The connector installed by the constructor
 * builds Service objects sharing one State, with a fresh lost flag per connection. Speak queues
 * stream numbers. Depending on the reports mode, scheduleNext moves the queue's front into current
 * and posts its start and end; startStream and endStream let a test do the same by hand. raise
 * delivers an event only if the newest connection's interests include it and its listener still
 * exists. goAway and the stall timer both end every open stream through dropConnection, after
 * which Service calls throw a disconnection error.
 */
#include "platform/testing/recordingspeechservice.h"

#include "platform/system/clock.h"
#include "platform/system/eventpump.h"

namespace orvela::testing {
namespace {

using State = RecordingSpeechService::State;
using Reports = RecordingSpeechService::Reports;

void scheduleNext(const std::shared_ptr<State>& state);

void raise(const std::shared_ptr<State>& state, bool start, std::int32_t stream) {
    // Interests and listener are read when the pass runs, not when the event was posted. The
    // second argument is always 0.
    if (!(state->interests & (start ? sapi5::SVEStartInputStream : sapi5::SVEEndInputStream))) return;
    const auto events = state->events.lock();
    if (!events) return;
    const auto& handler = start ? events->onStartStream : events->onEndStream;
    if (handler) handler(stream, 0);
}

// Posts the start of the next queued stream (and, when automatic, its end after it).
void scheduleNext(const std::shared_ptr<State>& state) {
    const std::weak_ptr<State> weak = state;
    eventPump().post([weak] {
        auto state = weak.lock();
        // Only one stream is current. Example in automatic mode, with Speak A then Speak B: the
        // first pass starts 1 and posts its end. The second pass finds 1 current and returns. The
        // end pass ends 1 and schedules again, starting 2.
        if (!state || state->current != 0 || state->queue.empty()) return;
        const std::int32_t stream = state->queue.front();
        state->queue.pop_front();
        state->current = stream;
        raise(state, true, stream);
        if (state->reports != Reports::automatic) return;
        eventPump().post([weak, stream] {
            auto state = weak.lock();
            // A stream already purged or ended by hand no longer matches current, so no second end
            // is raised.
            if (!state || state->current != stream) return;
            state->current = 0;
            raise(state, false, stream);
            scheduleNext(state);
        });
    });
}

// Posts the end of a stream the service will never speak.
void postEnd(const std::shared_ptr<State>& state, std::int32_t stream) {
    const std::weak_ptr<State> weak = state;
    eventPump().post([weak, stream] {
        if (auto state = weak.lock()) raise(state, false, stream);
    });
}

// The daemon went away under the newest connection: each of its streams ends.
void dropConnection(const std::shared_ptr<State>& state) {
    // Acts once per connection, and not at all before any connection has been made.
    if (!state->lost || *state->lost) return;
    *state->lost = true;
    if (state->current != 0) postEnd(state, state->current);
    for (const std::int32_t stream : state->queue) postEnd(state, stream);
    state->current = 0;
    state->queue.clear();
}

// A call to a stalled daemon: it gets no answer, and a second later the connection is lost.
bool unanswered(State& state) {
    if (!state.stalled) return false;
    // The timer is enabled only if idle, so the loss comes one second after the first unanswered
    // call, not the last.
    if (!state.unanswered->enabled()) state.unanswered->setEnabled(true);
    return true;
}

class Service final : public sapi5::Service {
public:
    // Keeps its own connection's flag, so a later connection replacing state->lost does not change
    // what this service reports.
    explicit Service(std::shared_ptr<State> state) : state_(std::move(state)), lost_(state_->lost) {}

    void setEventInterests(std::int32_t interests) override {
        // The call is recorded before the alive check, so calls to a lost connection appear in
        // calls before throwing. While stalled, interests stay unchanged.
        state_->calls.push_back("EventInterests " + std::to_string(interests));
        checkAlive();
        if (unanswered(*state_)) return;
        state_->interests = interests;
    }

    bool lost() const override { return *lost_; }

    std::int32_t Speak(const std::string& text, int flags) override {
        state_->calls.push_back("Speak " + std::to_string(flags) + " " + text);
        checkAlive();
        state_->spoken.push_back({text, flags});
        // While stalled, the purge flag is ignored, nothing is reported and onText is not called.
        // A text is queued and later ended by dropConnection, while an empty one returns 0.
        if (unanswered(*state_)) {
            if (text.empty()) return 0;
            state_->queue.push_back(state_->nextStream);
            return state_->nextStream++;
        }
        // Example: with 3 current and 4 and 5 queued, a purging Speak("x") posts ends for 3, 4 and
        // 5 and then queues 6. An empty purging Speak queues nothing and returns 0.
        if (flags & sapi5::SVSFPurgeBeforeSpeak) {
            // The daemon reports every text it cancels, begun or still queued.
            if (state_->current != 0) postEnd(state_, state_->current);
            for (const std::int32_t stream : state_->queue) postEnd(state_, stream);
            state_->current = 0;
            state_->queue.clear();
            if (text.empty()) return 0;
        }
        if (state_->onText) state_->onText(text);
        const std::int32_t stream = state_->nextStream++;
        state_->queue.push_back(stream);
        // In none mode the stream only waits in the queue for startStream.
        if (state_->reports != Reports::none) scheduleNext(state_);
        return stream;
    }

private:
    void checkAlive() const {
        if (*lost_) throw ComError(RPC_E_DISCONNECTED);
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<bool> lost_;
};

}  // namespace

RecordingSpeechService::RecordingSpeechService() : state_(std::make_shared<State>()) {
    const std::weak_ptr<State> weak = state_;
    // After the double is gone the weak lock fails and connecting raises class-not-registered. A
    // stalled daemon costs one virtual second before failing. Each successful connection resets
    // interests to none and replaces events and the lost flag, leaving the older connection's flag
    // as it was.
    sapi5::setConnector([weak](std::weak_ptr<sapi5::StreamEvents> events) -> std::unique_ptr<sapi5::Service> {
        auto state = weak.lock();
        if (!state) throw ComError(REGDB_E_CLASSNOTREG);
        state->calls.push_back("Connect");
        if (!state->reachable) throw ComError(REGDB_E_CLASSNOTREG);
        if (state->stalled) {
            clock().sleepMs(1000);
            throw ComError(CO_E_SERVER_EXEC_FAILURE);
        }
        state->events = std::move(events);
        state->interests = 0;
        state->lost = std::make_shared<bool>(false);
        return std::make_unique<Service>(state);
    });
}

RecordingSpeechService::~RecordingSpeechService() { sapi5::setConnector({}); }

std::vector<std::string> RecordingSpeechService::texts() const {
    std::vector<std::string> out;
    for (const auto& speak : state_->spoken)
        if (!(speak.flags & sapi5::SVSFPurgeBeforeSpeak) || !speak.text.empty()) out.push_back(speak.text);
    return out;
}

void RecordingSpeechService::startStream() {
    // current changes at once while the start is posted; this does nothing if a stream is current
    // or the queue is empty.
    if (state_->current != 0 || state_->queue.empty()) return;
    const std::int32_t stream = state_->queue.front();
    state_->queue.pop_front();
    state_->current = stream;
    const std::weak_ptr<State> weak = state_;
    eventPump().post([weak, stream] {
        if (auto state = weak.lock()) raise(state, true, stream);
    });
}

// Does not start the next stream, even in automatic mode; that takes startStream or another Speak.
void RecordingSpeechService::endStream() {
    if (state_->current == 0) return;
    const std::int32_t stream = state_->current;
    state_->current = 0;
    postEnd(state_, stream);
}

// Each call replaces the timer, which stays off until the first unanswered call and disables
// itself after firing once. resume() only clears stalled, so a running timer still fires.
void RecordingSpeechService::stall() {
    state_->stalled = true;
    state_->unanswered = eventPump().createTimer();
    state_->unanswered->setInterval(1000);
    const std::weak_ptr<State> weak = state_;
    state_->unanswered->onTimer = [weak] {
        const auto state = weak.lock();
        if (!state) return;
        state->unanswered->setEnabled(false);
        dropConnection(state);
    };
}

void RecordingSpeechService::goAway() { dropConnection(state_); }

}  // namespace orvela::testing
