#pragma once
// The drivers the owner (speechoutput.h) chooses from, each owning its engine's objects.
// freshspeech() replaces them with new ones, so no engine object outlives the drivers
// that made it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/speechengines/ttsengine.h"
#include "speech/servicedriver.h"
#include "speech/speechdriver.h"

namespace orvela::speech {

// The espeak-ng voice in the process: speaks while a voice is open; lists and opens
// voices while the engine is available.
class DirectDriver final : public SpeechDriver {
public:
    void say(const std::string& text, TextDone done) override;
    void cutoff() override;
    bool speaking() const override { return *inhand_ > 0; }
    std::vector<VoiceEntry> voices() const override { return listed_; }
    void selectvoice(const std::string& id) override { chosen_ = id; }
    bool openvoice(const SettingShown& shown) override;
    void set(VoiceSetting setting, std::int64_t value) override;

    // Drops the open voice and the chosen one, then opens the sound output and lists
    // the voices; without either the engine is not available.
    void prepare();
    bool available() const { return !listed_.empty(); }
    // Available, and its first voice loads and synthesises a short text.
    bool canspeak() const;
    bool voiceopen() const { return voice_ != nullptr; }
    // For tests: the voice selectvoice chose.
    const std::optional<std::string>& chosenvoice() const { return chosen_; }

private:
    // Declared so that the open voice goes before its output.
    std::shared_ptr<tts::Output> output_;
    std::vector<VoiceEntry> listed_;
    std::optional<std::string> chosen_;
    std::unique_ptr<tts::Voice> voice_;
    // Texts handed over and not ended; shared with their completions.
    std::shared_ptr<int> inhand_ = std::make_shared<int>(0);
};

DirectDriver& directdriver();
ServiceDriver& servicedriver();
// No voice speaks: each text ends at once (at the next pass), spoken.
SpeechDriver& silentdriver();
// Drops the drivers and makes new ones (freshspeech).
void renewdrivers();
// The owner hears of the service's failure (speechoutput.cpp).
void servicefailed(const std::string& message);

}  // namespace orvela::speech
