#pragma once
// The directly driven speech engine in plain terms, in the manner of espeak-ng's own
// API: list the voices, open one by its identifier, set its rate, pitch and volume
// within their ranges, say a text with a completion of its own, cut off.
// Texts are Windows-1250 bytes. Completions run on the main thread (through
// eventPump().post), exactly once per text, never inside the call that handed it over.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/speechengines/textend.h"

namespace orvela::tts {

using orvela::TextDone;
using orvela::TextEnd;

struct VoiceInfo {
    std::string id;    // the engine's own identifier, to open the voice
    std::string name;  // shown in the voice list (Windows-1250)
};

// The rate in words a minute, the pitch in hertz, the volume as a level from 0 (silent)
// to 255 (full).
enum class Setting { rate, pitch, volume };

struct Range {
    int lo = 0;
    int hi = 0;
};

// An open voice.
class Voice {
public:
    virtual ~Voice() = default;
    // Queues the text and returns at once.
    virtual void say(const std::string& text, TextDone done) = 0;
    // Silences the text being spoken at once and drops the queued ones: each ends cut off.
    virtual void cutoff() = 0;
    // The setting's limits; nullopt when the voice has no such setting.
    virtual std::optional<Range> range(Setting setting) const = 0;
    virtual int value(Setting setting) const = 0;
    // Brought within the range; takes effect from the next text on.
    virtual void set(Setting setting, int value) = 0;
};

// The sound output voices speak into; the device stays open while it is held.
class Output {
public:
    virtual ~Output() = default;
};

class Engine {
public:
    virtual ~Engine() = default;
    // nullptr when there is no sound output.
    virtual std::shared_ptr<Output> openOutput() = 0;
    // The installed voices, in the engine's order; empty when there is no engine.
    virtual std::vector<VoiceInfo> voices() = 0;
    // Opens the voice speaking into that output; raises SpeechError when the voice is
    // not listed or cannot be loaded.
    virtual std::unique_ptr<Voice> open(const std::string& id, const std::shared_ptr<Output>& output) = 0;
    // Its first voice loads and synthesises a short text.
    virtual bool canSpeak() = 0;
};

Engine& engine();
// Tests install a double; nullptr puts the real engine back.
void setEngine(Engine* replacement);

}  // namespace orvela::tts
