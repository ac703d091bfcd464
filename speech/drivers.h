#pragma once
// The three drivers the speech operations choose from, each owning its engine's objects.
// freshspeech() (speechoutput.h) replaces them with new ones, so no engine object
// outlives the drivers that made it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/speechengines/spvoice.h"
#include "platform/speechengines/ttsengine.h"
#include "speech/speechdriver.h"

namespace orvela::speech {

// The directly driven engine: speaks while a voice is open (ttscentral held); lists and
// opens voices while the engine is available (ttsenum held).
class DirectDriver final : public SpeechDriver {
public:
    void speak(const std::string& text) override;
    void speakandwait(const std::string& text) override;
    void stop() override;
    void sayname(const std::string& name) override;
    std::vector<std::string> voices() override;
    void selectvoice(int index) override;
    bool openvoice(const SettingShown& shown) override;
    void set(VoiceSetting setting, std::int64_t value) override;
    void cutoff() override;

    // Drops the open voice and the chosen mode, then creates the audio destination and
    // the enumeration of voices; a failure leaves the engine unavailable.
    void prepare();
    bool available() const { return ttsenum != nullptr; }
    // Available, and the engine's data let it really speak.
    bool canspeak() const;
    bool voiceopen() const { return ttscentral != nullptr; }
    // The sink each voice opened from now on reports its audio to.
    void createnotifysink();

    // For tests: what selectvoice chose, and what the open voice holds.
    const std::optional<tts::ModeInfo>& chosenmode() const { return voicemode; }
    bool attributesheld() const { return ttsattributes != nullptr; }
    bool notifysinkmade() const { return notifysink != nullptr; }
    std::uint32_t registeredsinkkey() const { return sinkkey; }

private:
    void say(const std::string& text);

    // Declared so that they are released in the reverse order: the open voice first.
    std::shared_ptr<tts::NotifySink> notifysink;
    std::optional<tts::ModeInfo> voicemode;
    std::shared_ptr<tts::AudioDestination> audiodest;
    std::shared_ptr<tts::Enumerator> ttsenum;
    std::shared_ptr<tts::Attributes> ttsattributes;
    std::shared_ptr<tts::Central> ttscentral;
    std::uint32_t sinkkey = 0;
};

// The desktop speech service. Its voice connects at its first use; dropping the driver
// closes the connection and ends the connection's thread.
class ServiceDriver final : public SpeechDriver {
public:
    ServiceDriver();

    void speak(const std::string& text) override;
    void speakandwait(const std::string& text) override;
    void stop() override;
    void sayname(const std::string& name) override;

    // Contacts the service now (again, when it went away) and asks for all its events;
    // ComError when it cannot be reached.
    void askforevents();
    // All events are asked for by the connection the first text makes; nothing is
    // contacted now, unless a connection is live already.
    void keepevents();

private:
    TSpVoice voice5;
};

DirectDriver& directdriver();
ServiceDriver& servicedriver();
// No voice may speak.
SpeechDriver& silentdriver();

}  // namespace orvela::speech
