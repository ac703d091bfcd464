#pragma once
// The voice the speech operations talk to, in the manner of a screen reader's
// synthesizer drivers: one driver at a time, chosen in one place from the settings, so
// the operations never ask which engine stands behind them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvela::speech {

// The settings of a voice the voice dialog shows and edits.
enum class VoiceSetting { rate, pitch, volume };

// A setting's limits and current value, in the units the voice dialog's bars show.
struct SettingRange {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    std::int64_t current = 0;
};

// Called for each setting the opened voice supports, in the order rate, pitch, volume,
// as soon as it has been read.
using SettingShown = std::function<void(VoiceSetting, const SettingRange&)>;

class SpeechDriver {
public:
    virtual ~SpeechDriver() = default;
    // Hands the text over and returns at once.
    virtual void speak(const std::string& text) = 0;
    // Returns when the text has been spoken, cut off, or the voice has said nothing about
    // it for longer than it could take; window events are handled meanwhile.
    virtual void speakandwait(const std::string& text) = 0;
    // Cuts off what is being said and drops what is queued.
    virtual void stop() = 0;
    // Says a character's key name.
    virtual void sayname(const std::string& name) = 0;

    // The voices and their settings. A driver whose voice is not this program's to
    // choose or set has none: it lists nothing and ignores the rest.

    // The voices' names (Windows-1250), in the engine's order.
    virtual std::vector<std::string> voices() { return {}; }
    // The voice at that index of voices() becomes the one openvoice opens; the voice
    // that speaks does not change.
    virtual void selectvoice(int /*index*/) {}
    // Opens the selected voice in place of the open one, reporting its settings; false
    // when there was none to open.
    virtual bool openvoice(const SettingShown& /*shown*/) { return false; }
    // Applies a setting's new value to the open voice at once, unsaved.
    virtual void set(VoiceSetting /*setting*/, std::int64_t /*value*/) {}
    // Cuts off the open voice, whether or not it reported its audio as started.
    virtual void cutoff() {}
};

// The desktop speech service when it is in use, otherwise the directly driven engine's
// open voice, otherwise silence.
SpeechDriver& speechdriver();
// The driver whose voices the voice dialog lists and sets: the directly driven engine
// when it is available (also while the desktop service speaks: the dialog serves only
// the direct engine), otherwise silence.
SpeechDriver& voicedriver();

}  // namespace orvela::speech
