#pragma once
// A recording double of the desktop speech service (desktopspeech.h). It installs itself
// as the service's factory and records every call ("open", "say Dobrý deň",
// "say markup Enter", "cancel", "retry"). Like the real client, it completes every text
// exactly once through eventPump().post, never inside say(), and one at a time in order:
//   automatic - the oldest text completes spoken at a later pass;
//   manual    - a text completes only by endText(), cancel() or a failure.
// fail() is the daemon lost or stalled: the listener's failed() once (posted before the
// completions), every text failed, answering() false, and texts handed meanwhile fail
// too, with no second failed(). Failed before any service is opened, the daemon cannot be
// reached: the next service opened reports the failure. answer() is the daemon back:
// answering() true and the listener's answering() posted; retry() alone brings nothing
// back. Destroying a service cuts off what it still had, and its listener hears no more.
// A double made while another lives serves in its place until it goes.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/speechengines/desktopspeech.h"

namespace orvela::testing {

class RecordingDesktopSpeech {
public:
    enum class Ends { automatic, manual };

    struct Text {
        std::uint64_t serial;
        std::string text;
        bool markup;
        desktopspeech::TextDone done;
    };
    struct State {
        Ends ends = Ends::automatic;
        bool down = false;
        bool reported = false;  // the failure's failed() was posted
        std::vector<std::string> calls;
        std::vector<std::string> spoken;  // every text handed over, in order
        std::function<void(const std::string&)> onText;  // called with each text handed over
        std::deque<Text> texts;  // not completed, oldest first
        std::uint64_t nextSerial = 1;
        desktopspeech::Listener listener;  // of the newest service
        std::shared_ptr<char> newest;      // alive while the newest service is
    };

    RecordingDesktopSpeech();
    ~RecordingDesktopSpeech();
    RecordingDesktopSpeech(const RecordingDesktopSpeech&) = delete;
    RecordingDesktopSpeech& operator=(const RecordingDesktopSpeech&) = delete;

    void setEnds(Ends ends) { state_->ends = ends; }
    const std::vector<std::string>& calls() const { return state_->calls; }
    void clearCalls() { state_->calls.clear(); }
    // Every text handed over, in order, completed or not.
    const std::vector<std::string>& spoken() const { return state_->spoken; }
    // The texts not completed yet, oldest first.
    std::vector<std::string> texts() const;
    bool speaking() const { return !state_->texts.empty(); }
    // Completes the oldest text.
    void endText(desktopspeech::TextEnd end = desktopspeech::TextEnd::spoken);
    void fail();
    void answer();

    State& state() { return *state_; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvela::testing
