/*
 * Emulates the Braille server for tests. The constructor installs a connector that records
 * "Connect" and, at a later event-pump pass, hands over a RecordedDisplay, or nullptr when
 * unreachable. All connections share one State with the double, but each gets a fresh lost flag,
 * and making a new one marks the previous flag lost, so older displays stop recording and answer
 * false. Keys, size changes and loss reach the newest connection's DisplayEvents through report.
 */
#include "platform/testing/recordingbrailledisplay.h"

#include "platform/system/eventpump.h"

namespace orvela::testing {
namespace {

using braille::DisplayEvents;

// Holds the listener weakly, so an event whose DisplayEvents are gone by the pass is dropped, not
// invoked.
void report(const std::weak_ptr<DisplayEvents>& weak, std::function<void(DisplayEvents&)> what) {
    eventPump().post([weak, what] {
        if (const auto events = weak.lock()) what(*events);
    });
}

class RecordedDisplay final : public braille::Display {
public:
    RecordedDisplay(std::shared_ptr<RecordingBrailleDisplay::State> state, std::shared_ptr<bool> lost)
        : state_(std::move(state)), lost_(std::move(lost)) {}
    // Only a live connection holding the claim clears the shared claim. Setting its own flag lost
    // then makes connected() false when this was the newest connection.
    ~RecordedDisplay() override {
        // Closing the connection frees the display for others.
        if (!*lost_ && claimed_) state_->claimed = false;
        *lost_ = true;
    }

    unsigned cells() const override { return *lost_ ? 0 : state_->cells; }

    // Calls on a lost connection return false and record nothing; refusals are recorded as
    // "Refused Claim 4711".
    bool claim(std::uint64_t window) override {
        if (*lost_) return false;
        if (claimed_) return refuse("Claim " + std::to_string(window));
        state_->calls.push_back("Claim " + std::to_string(window));
        claimed_ = state_->claimed = true;
        return true;
    }
    bool release() override {
        if (*lost_) return false;
        if (!claimed_) return refuse("Release");
        state_->calls.push_back("Release");
        claimed_ = state_->claimed = false;
        return true;
    }
    bool claimed() const override { return claimed_ && !*lost_; }
    // The text is cut or padded to the cell count before recording, so with 40 cells "abc" is
    // recorded with 37 trailing spaces. A cursor equal to the cell count is accepted, 41 on 40
    // cells is refused, and with 0 cells every write is refused.
    bool write(const std::string& text, unsigned cursor) override {
        if (*lost_) return false;
        const unsigned cells = state_->cells;
        std::string shown = text.substr(0, cells);
        shown.resize(cells, ' ');
        const std::string call = "Write " + std::to_string(cursor) + " " + shown;
        if (!claimed_ || cells == 0 || cursor > cells) return refuse(call);
        state_->calls.push_back(call);
        return true;
    }
    bool lost() const override { return *lost_; }

private:
    bool refuse(const std::string& call) {
        state_->calls.push_back("Refused " + call);
        return false;
    }
    std::shared_ptr<RecordingBrailleDisplay::State> state_;
    std::shared_ptr<bool> lost_;
    bool claimed_ = false;
};

}  // namespace

RecordingBrailleDisplay::RecordingBrailleDisplay() : state_(std::make_shared<State>()) {
    braille::setConnector([state = state_](std::weak_ptr<DisplayEvents> events, braille::Connected done) {
        state->calls.push_back("Connect");
        // Reachability is read when connecting, so changing it afterwards does not affect a
        // connection already asked for.
        const bool reachable = state->reachable;
        eventPump().post([state, events, done, reachable] {
            if (!reachable) {
                done(nullptr);
                return;
            }
            // Marks the previous connection lost before replacing the flag, so its display stops
            // acting. The claim resets because a new connection starts unclaimed.
            if (state->lost) *state->lost = true;
            state->lost = std::make_shared<bool>(false);
            state->events = events;
            state->claimed = false;
            done(std::make_unique<RecordedDisplay>(state, state->lost));
        });
    });
}

RecordingBrailleDisplay::~RecordingBrailleDisplay() { braille::setConnector(nullptr); }

void RecordingBrailleDisplay::setCells(unsigned cells) {
    // An unchanged size reports no event.
    if (cells == state_->cells) return;
    state_->cells = cells;
    if (connected()) report(state_->events, [](DisplayEvents& e) { if (e.onSizeChanged) e.onSizeChanged(); });
}

// Returns the part after "Write ", i.e. the cursor and the shown text, such as "3 abc". Refused
// writes begin with "Refused" and are skipped.
std::string RecordingBrailleDisplay::lastWrite() const {
    for (auto it = state_->calls.rbegin(); it != state_->calls.rend(); ++it)
        if (it->rfind("Write ", 0) == 0) return it->substr(6);
    return {};
}

void RecordingBrailleDisplay::press(braille::Key key) {
    // The server sends a display's keys only to the client that has it.
    if (!connected() || !state_->claimed) return;
    report(state_->events, [key](DisplayEvents& e) { if (e.onKey) e.onKey(key); });
}

// The lost flag and the claim change at once, so calls made before the posted onLost already fail.
void RecordingBrailleDisplay::goAway() {
    if (!connected()) return;
    *state_->lost = true;
    state_->claimed = false;
    report(state_->events, [](DisplayEvents& e) { if (e.onLost) e.onLost(); });
}

}  // namespace orvela::testing
