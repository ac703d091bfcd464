#pragma once
// A recording double of the directly driven speech engine. It installs itself as the
// engine and records every call in order ("openOutput", "voices", "open sk",
// "say ahoj", "set rate 120", "cutoff"). Like the real engine it ends each text exactly
// once, through eventPump().post, never inside the call:
//   automatic - a text is spoken at the next pass after it was handed over, in order;
//   held      - texts end only when cut off, or when the test calls finishText().
// A cut-off ends every text in hand as cut off.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/speechengines/speecherror.h"
#include "platform/speechengines/ttsengine.h"

namespace orvela::testing {

class RecordingTtsEngine final : public tts::Engine {
public:
    enum class Reports { automatic, held };

    // Limits and value of one setting; supported false: the voice has no such setting.
    struct Setting {
        bool supported = true;
        int lo = 0;
        int hi = 0;
        int value = 0;
    };

    struct Pending {
        std::uint64_t id;
        tts::TextDone done;
    };

    struct State {
        std::vector<tts::VoiceInfo> voices;
        Setting rate{true, 80, 450, 175};
        Setting pitch{true, 50, 250, 150};
        Setting volume{true, 0, 255, 255};
        Reports reports = Reports::automatic;
        std::vector<std::string> calls;
        std::vector<std::string> texts;
        // "openOutput" and "canSpeak" answer false, "voices" lists none, "open" and "say"
        // raise the fault (a failing say ends its text as failed instead).
        std::map<std::string, SpeechFault> failures;
        std::deque<Pending> pending;  // texts handed over and not yet ended, oldest first
        std::uint64_t nextId = 1;
        std::function<void(const std::string&)> onText;
    };

    // Installs itself; the voices are a Czech and a Slovak one.
    RecordingTtsEngine();
    ~RecordingTtsEngine() override;

    std::shared_ptr<tts::Output> openOutput() override;
    std::vector<tts::VoiceInfo> voices() override;
    std::unique_ptr<tts::Voice> open(const std::string& id, const std::shared_ptr<tts::Output>& output) override;
    bool canSpeak() override;

    State& state() { return *state_; }
    std::vector<tts::VoiceInfo>& voiceList() { return state_->voices; }
    Setting& setting(tts::Setting which);
    void setReports(Reports reports) { state_->reports = reports; }
    void failWith(const std::string& call, SpeechFault fault = SpeechFault::unspecified) {
        state_->failures[call] = fault;
    }

    // Every call in order; clearCalls() forgets those made so far.
    const std::vector<std::string>& calls() const { return state_->calls; }
    void clearCalls() { state_->calls.clear(); }
    // The texts said, in order.
    const std::vector<std::string>& texts() const { return state_->texts; }
    // Some text is in hand.
    bool speaking() const { return !state_->pending.empty(); }

    // Ends the oldest text in hand, as the engine would (posted).
    void finishText(tts::TextEnd end = tts::TextEnd::spoken);

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvela::testing
