/*
 * Emulates a TTS engine for tests. The constructor registers the double as the engine with two
 * voices, and open hands out Voice objects sharing its State. A Voice records calls and keeps each
 * text as a pending entry with an id. Entries complete only through end, which finds the entry
 * when the posted pass runs, so each text completes at most once. failures, keyed by call name,
 * make openOutput, voices, canSpeak, say or open fail. Settings live in State and are clamped to
 * their range when set.
 */
#include "platform/testing/recordingtts.h"

#include <algorithm>

#include "platform/system/eventpump.h"

namespace orvela::testing {
namespace {

using State = RecordingTtsEngine::State;

const char* nameOf(tts::Setting setting) {
    switch (setting) {
        case tts::Setting::rate: return "rate";
        case tts::Setting::pitch: return "pitch";
        case tts::Setting::volume: return "volume";
    }
    return "";
}

// Any setting other than rate or pitch maps to volume.
RecordingTtsEngine::Setting& settingOf(State& state, tts::Setting setting) {
    switch (setting) {
        case tts::Setting::rate: return state.rate;
        case tts::Setting::pitch: return state.pitch;
        case tts::Setting::volume: break;
    }
    return state.volume;
}

// Only the key's presence matters here; for "open" the mapped fault is thrown.
bool failing(const State& state, const std::string& call) { return state.failures.count(call) != 0; }

// Ends the text of that id, when it is still in hand.
void end(const std::weak_ptr<State>& weak, std::uint64_t id, tts::TextEnd how) {
    eventPump().post([weak, id, how] {
        auto state = weak.lock();
        if (!state) return;
        const auto found = std::find_if(state->pending.begin(), state->pending.end(),
                                        [&](const RecordingTtsEngine::Pending& p) { return p.id == id; });
        // An entry already ended by an earlier post is gone. Example: say posts spoken for id 1
        // and cutoff then posts cutoff for id 1; the first pass completes it spoken and the second
        // finds nothing. The entry is erased before done runs, so a done that calls say or cutoff
        // sees the pending list without it.
        if (found == state->pending.end()) return;
        const tts::TextDone done = std::move(found->done);
        state->pending.erase(found);
        if (done) done(how);
    });
}

class Voice final : public tts::Voice {
public:
    explicit Voice(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // As the real voice: a voice closed with texts in hand cuts them off.
    ~Voice() override {
        // The pending list is shared, so closing any voice also cuts off texts said through other
        // voices.
        for (const auto& pending : state_->pending) end(state_, pending.id, tts::TextEnd::cutoff);
    }

    void say(const std::string& text, tts::TextDone done) override {
        state_->calls.push_back("say " + text);
        const std::uint64_t id = state_->nextId++;
        state_->pending.push_back({id, std::move(done)});
        // A failing say still makes a pending entry, ended failed, but the text is neither kept in
        // texts nor passed to onText.
        if (failing(*state_, "say")) {
            end(state_, id, tts::TextEnd::failed);
            return;
        }
        state_->texts.push_back(text);
        if (state_->onText) state_->onText(text);
        // Outside automatic mode the text stays pending until finishText, cutoff or the voice's
        // destruction.
        if (state_->reports == RecordingTtsEngine::Reports::automatic) end(state_, id, tts::TextEnd::spoken);
    }

    void cutoff() override {
        state_->calls.push_back("cutoff");
        for (const auto& pending : state_->pending) end(state_, pending.id, tts::TextEnd::cutoff);
    }

    std::optional<tts::Range> range(tts::Setting setting) const override {
        const auto& held = settingOf(*state_, setting);
        if (!held.supported) return std::nullopt;
        return tts::Range{held.lo, held.hi};
    }

    int value(tts::Setting setting) const override { return settingOf(*state_, setting).value; }

    void set(tts::Setting setting, int value) override {
        state_->calls.push_back(std::string("set ") + nameOf(setting) + " " + std::to_string(value));
        auto& held = settingOf(*state_, setting);
        // Recorded even when unsupported, which leaves the value unchanged. Example: with range 0
        // to 100, set 150 stores 100.
        if (held.supported) held.value = std::clamp(value, held.lo, held.hi);
    }

private:
    std::shared_ptr<State> state_;
};

}  // namespace

RecordingTtsEngine::RecordingTtsEngine() : state_(std::make_shared<State>()) {
    state_->voices = {{"cs", "Czech"}, {"sk", "Slovak"}};
    tts::setEngine(this);
}

RecordingTtsEngine::~RecordingTtsEngine() { tts::setEngine(nullptr); }

std::shared_ptr<tts::Output> RecordingTtsEngine::openOutput() {
    state_->calls.push_back("openOutput");
    // A failing openOutput returns nullptr, and opening a voice with it throws badParameter before
    // any failure entry is checked.
    if (failing(*state_, "openOutput")) return nullptr;
    return std::make_shared<tts::Output>();
}

std::vector<tts::VoiceInfo> RecordingTtsEngine::voices() {
    state_->calls.push_back("voices");
    if (failing(*state_, "voices")) return {};
    return state_->voices;
}

std::unique_ptr<tts::Voice> RecordingTtsEngine::open(const std::string& id,
                                                      const std::shared_ptr<tts::Output>& output) {
    state_->calls.push_back("open " + id);
    if (!output) throw SpeechError(SpeechFault::badParameter);
    // A configured open failure wins over the voice check; an unknown id throws badParameter.
    if (const auto failure = state_->failures.find("open"); failure != state_->failures.end())
        throw SpeechError(failure->second);
    const bool known = std::any_of(state_->voices.begin(), state_->voices.end(),
                                   [&](const tts::VoiceInfo& voice) { return voice.id == id; });
    if (!known) throw SpeechError(SpeechFault::badParameter);
    return std::make_unique<Voice>(state_);
}

bool RecordingTtsEngine::canSpeak() {
    state_->calls.push_back("canSpeak");
    // Checks the voices failure and list directly, so no "voices" call is recorded.
    return !failing(*state_, "canSpeak") && !failing(*state_, "voices") && !state_->voices.empty();
}

RecordingTtsEngine::Setting& RecordingTtsEngine::setting(tts::Setting which) { return settingOf(*state_, which); }

void RecordingTtsEngine::finishText(tts::TextEnd how) {
    // The end is posted, so calling this twice before the pass ends the same oldest text once; the
    // second post finds nothing.
    if (!state_->pending.empty()) end(state_, state_->pending.front().id, how);
}

}  // namespace orvela::testing
