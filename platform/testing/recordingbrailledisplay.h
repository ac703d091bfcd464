#pragma once
// A recording double of the Braille server. It installs itself as the display's connector
// and records what reaches the server: "Connect", "Claim 4711" (0 for the whole session),
// "Release", "Write 3 text" (the cursor cell, 0 for none; the text as the cells show it,
// cut or padded to them). It is as strict as the server: a claim while claimed, a release
// while free, a write while free, before the display is ready or with the cursor beyond
// it are refused and recorded as "Refused ...". Connecting answers at the next pass, as
// the real connection does; keys, size changes and the server going away are reported
// through eventPump().post.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/brailledisplay/brailledisplay.h"

namespace orvela::testing {

class RecordingBrailleDisplay {
public:
    struct State {
        bool reachable = true;
        unsigned cells = 40;
        std::vector<std::string> calls;
        std::weak_ptr<braille::DisplayEvents> events;  // of the newest connection
        std::shared_ptr<bool> lost;                    // the newest connection went away
        bool claimed = false;
    };

    RecordingBrailleDisplay();
    ~RecordingBrailleDisplay();

    // When false, connecting hands over no connection, as when no server answers.
    void setReachable(bool reachable) { state_->reachable = reachable; }
    // The display announces a new size (0: no display).
    void setCells(unsigned cells);

    const std::vector<std::string>& calls() const { return state_->calls; }
    void clearCalls() { state_->calls.clear(); }
    // The newest "Write" call's text and cursor ("" when nothing was written).
    std::string lastWrite() const;
    bool connected() const { return state_->lost && !*state_->lost; }

    // A key of the display reaches the newest connection (when the display is claimed).
    void press(braille::Key key);
    // The server goes away under the newest connection.
    void goAway();

    State& state() { return *state_; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvela::testing
