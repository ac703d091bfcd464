#pragma once
// The voice the speech operations talk to, in the manner of a screen reader's
// synthesizer drivers: one driver per engine (the espeak-ng voice in the process, the
// desktop speech service, silence), each calling its engine directly. A text handed to a
// driver carries its own completion, so no wait can end on another text's end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/speechengines/textend.h"

namespace orvela::speech {

using orvela::TextDone;
using orvela::TextEnd;

// The settings of a voice the voice dialog shows and edits: the rate in words a minute,
// the pitch in hertz, the volume as a level from 0 to 255.
enum class VoiceSetting { rate, pitch, volume };

// A setting's limits and current value, in the units the voice dialog's bars show.
struct SettingRange {
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    std::int64_t current = 0;
};

// Called for each setting the opened voice has, in the order rate, pitch, volume.
using SettingShown = std::function<void(VoiceSetting, const SettingRange&)>;

// A voice as its engine lists it.
struct VoiceEntry {
    std::string id;    // the engine's own identifier
    std::string name;  // shown in the voice list (Windows-1250)
};

class SpeechDriver {
public:
    virtual ~SpeechDriver() = default;
    // Hands the text over and returns at once. done runs exactly once, on the main
    // thread, never inside say: when the text has been spoken, cut off or has failed.
    virtual void say(const std::string& text, TextDone done) = 0;
    // A character's key name; the desktop service reads it as markup.
    virtual void sayname(const std::string& name, TextDone done) { say(name, std::move(done)); }
    // Cuts off what is being said and drops what is queued: each of them ends cut off.
    virtual void cutoff() = 0;
    // A text handed over has not ended yet.
    virtual bool speaking() const = 0;

    // The voices and their settings. A driver whose voice is not this program's to
    // choose or set has none: it lists nothing and ignores the rest.
    virtual std::vector<VoiceEntry> voices() const { return {}; }
    // That voice becomes the one openvoice opens; the voice that speaks does not change.
    virtual void selectvoice(const std::string& /*id*/) {}
    // Opens the selected voice in place of the open one, reporting its settings; false
    // when none was selected.
    virtual bool openvoice(const SettingShown& /*shown*/) { return false; }
    // Applies a setting's new value to the open voice, for the texts that follow.
    virtual void set(VoiceSetting /*setting*/, std::int64_t /*value*/) {}
};

}  // namespace orvela::speech
