/*
 * Emulates the desktop speech client for tests. A factory installed by the newest living double
 * builds Service objects sharing its State. say records the text and queues it under a rising
 * serial. Every completion goes through complete, which removes the entry and posts its done, so
 * each text completes at most once. In automatic mode scheduleEnd completes the oldest text at a
 * later pass; fail, cancel, endText and destroying the newest service complete texts directly. The
 * newest token, replaced by each new Service, decides whether posted listener events are still
 * delivered.
 */
#include "platform/testing/recordingdesktopspeech.h"

#include <utility>

#include "platform/system/eventpump.h"

namespace orvela::testing {
namespace {

using desktopspeech::TextEnd;
using State = RecordingDesktopSpeech::State;

// Completes the text of serial, if it is still waiting; its done runs at a later pass.
void complete(State& state, std::uint64_t serial, TextEnd end) {
    // An unknown or already completed serial does nothing. The done is moved out and posted, so it
    // runs at a later pass even when say completes its own text while down.
    for (auto it = state.texts.begin(); it != state.texts.end(); ++it) {
        if (it->serial != serial) continue;
        if (it->done) eventPump().post([done = std::move(it->done), end] { done(end); });
        state.texts.erase(it);
        return;
    }
}

// Each call removes the front entry, so the loop ends, and the dones are posted oldest first.
void completeAll(State& state, TextEnd end) {
    while (!state.texts.empty()) complete(state, state.texts.front().serial, end);
}

// In turn, the oldest text completes spoken at a later pass (one said while the ends were
// manual goes first), unless something else completes it first.
void scheduleEnd(const std::shared_ptr<State>& state, std::uint64_t serial) {
    eventPump().post([weak = std::weak_ptr<State>(state), serial] {
        const auto state = weak.lock();
        // In manual mode the pass exits without rescheduling, so texts left waiting complete
        // automatically only once a newer text is said after switching back.
        if (!state || state->ends != RecordingDesktopSpeech::Ends::automatic || state->texts.empty()) return;
        const std::uint64_t oldest = state->texts.front().serial;
        // Serials rise in queue order. Example: texts 1 and 2 are scheduled, and endText completes
        // 1. The pass for 1 sees oldest 2 > 1 and stops, and the pass for 2 completes 2. If texts
        // 1 and 2 waited in manual mode and 3 is said in automatic mode, the pass for 3 completes
        // 1, then reschedules itself for 2, then for 3.
        if (oldest > serial) return;  // this one was completed already
        complete(*state, oldest, TextEnd::spoken);
        if (oldest != serial) scheduleEnd(state, serial);
    });
}

void postToListener(const std::shared_ptr<State>& state, bool failed) {
    // The event is dropped if the service that was newest at posting has been destroyed by the
    // pass. fail posts this before completeAll posts the dones, so failed() is heard first.
    eventPump().post([weak = std::weak_ptr<State>(state), alive = std::weak_ptr<char>(state->newest), failed] {
        const auto state = weak.lock();
        if (!state || !alive.lock()) return;
        if (failed && state->listener.failed) state->listener.failed("Server execution failed");
        if (!failed && state->listener.answering) state->listener.answering();
    });
}

class Service final : public desktopspeech::Service {
public:
    Service(std::shared_ptr<State> state, desktopspeech::Listener listener) : state_(std::move(state)) {
        state_->calls.push_back("open");
        state_->listener = std::move(listener);
        state_->newest = alive_;
        // A daemon that cannot be reached: the first connection fails.
        if (state_->down && !state_->reported) {
            state_->reported = true;
            postToListener(state_, true);
        }
    }
    ~Service() override {
        // Destroying an older service changes nothing. The newest one clears the listener and cuts
        // off every waiting text, including texts said through older services.
        if (state_->newest != alive_) return;
        state_->newest.reset();
        state_->listener = {};
        completeAll(*state_, TextEnd::cutoff);
    }

    void say(const std::string& text, bool markup, desktopspeech::TextDone done) override {
        state_->calls.push_back(std::string(markup ? "say markup " : "say ") + text);
        state_->spoken.push_back(text);
        if (state_->onText) state_->onText(text);
        const std::uint64_t serial = state_->nextSerial++;
        state_->texts.push_back({serial, text, markup, std::move(done)});
        // While down the text still appears in calls and spoken but completes failed, and no
        // further failed() is posted.
        if (state_->down)
            complete(*state_, serial, TextEnd::failed);
        else
            scheduleEnd(state_, serial);
    }

    void cancel() override {
        state_->calls.push_back("cancel");
        completeAll(*state_, TextEnd::cutoff);
    }

    // Only recorded; answer() is what clears down.
    void retry() override { state_->calls.push_back("retry"); }

    bool answering() const override { return !state_->down; }

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// The doubles alive, newest last: the newest is the factory.
std::vector<std::weak_ptr<State>>& living() {
    // A function-local static holding every living double in creation order; installNewest always
    // serves the last.
    static std::vector<std::weak_ptr<State>> doubles;
    return doubles;
}

void installNewest() {
    if (living().empty()) {
        desktopspeech::setFactory(nullptr);
        return;
    }
    desktopspeech::setFactory([weak = living().back()](desktopspeech::Listener listener) {
        return std::make_unique<Service>(weak.lock(), std::move(listener));
    });
}

}  // namespace

RecordingDesktopSpeech::RecordingDesktopSpeech() : state_(std::make_shared<State>()) {
    living().push_back(state_);
    installNewest();
}

RecordingDesktopSpeech::~RecordingDesktopSpeech() {
    // Removes only this double, then reinstalls the factory for the newest remaining one, or none.
    std::erase_if(living(), [this](const std::weak_ptr<State>& state) { return state.lock() == state_; });
    installNewest();
}

std::vector<std::string> RecordingDesktopSpeech::texts() const {
    std::vector<std::string> texts;
    for (const auto& text : state_->texts) texts.push_back(text.text);
    return texts;
}

void RecordingDesktopSpeech::endText(TextEnd end) {
    if (!state_->texts.empty()) complete(*state_, state_->texts.front().serial, end);
}

void RecordingDesktopSpeech::fail() {
    state_->down = true;
    // Without a service nobody hears it now: the next one opened does.
    if (!state_->reported && state_->newest) {
        state_->reported = true;
        postToListener(state_, true);
    }
    completeAll(*state_, TextEnd::failed);
}

void RecordingDesktopSpeech::answer() {
    if (!state_->down) return;
    state_->down = false;
    // Clearing reported lets a later fail report again.
    state_->reported = false;
    postToListener(state_, false);
}

}  // namespace orvela::testing
