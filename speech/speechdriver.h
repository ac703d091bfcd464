#pragma once
// The voice the speech operations talk to, in the manner of a screen reader's
// synthesizer drivers: one driver at a time, chosen in one place from the settings, so
// the operations never ask which engine stands behind them.
#include <string>

namespace orvela::speech {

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
};

// The desktop speech service when it is in use, otherwise the directly driven engine's
// open voice, otherwise silence.
SpeechDriver& speechdriver();

}  // namespace orvela::speech
