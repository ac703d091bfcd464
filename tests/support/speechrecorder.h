#pragma once
// One object for tests that check what the system says (#include "support/speechrecorder.h"). It installs recording doubles
// of both speech engines, allows the voice, and either opens a voice of the direct
// engine (the default) or puts all speech through the desktop speech service. Every
// text handed to either engine is kept in spoken(), in order. Both engines end their
// texts by themselves (see the doubles), so speakandwait returns.
// On destruction the speech owner and every engine object are reset.
#include <string>
#include <vector>

#include "platform/testing/recordingdesktopspeech.h"
#include "platform/testing/recordingtts.h"

namespace orvela::testing {

class SpeechRecorder {
public:
    enum class Engine { direct, service };

    explicit SpeechRecorder(Engine engine = Engine::direct);
    ~SpeechRecorder();
    SpeechRecorder(const SpeechRecorder&) = delete;
    SpeechRecorder& operator=(const SpeechRecorder&) = delete;

    const std::vector<std::string>& spoken() const { return spoken_; }
    void clear() { spoken_.clear(); }

    RecordingTtsEngine direct;
    RecordingDesktopSpeech service;

private:
    std::vector<std::string> spoken_;
    bool voiceallowedBefore_;
};

}  // namespace orvela::testing
