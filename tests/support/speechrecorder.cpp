/*
 * Installs recording doubles for both speech engines, allows the voice, and opens either a
 * direct-engine voice or the desktop speech service; the destructor resets speech and restores the
 * previous voice permission.
 */
#include "speechrecorder.h"

#include "model/settings.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"

namespace orvela::testing {

// The prior value of voiceallowed is kept so the destructor can put it back after this object
// forces it to true.
SpeechRecorder::SpeechRecorder(Engine engine) : voiceallowedBefore_(voiceallowed) {
    speech::freshspeech();
    voiceallowed = true;
    direct.state().onText = [this](const std::string& text) { spoken_.push_back(text); };
    service.state().onText = [this](const std::string& text) { spoken_.push_back(text); };
    speech::preparesapi4();
    if (engine == Engine::direct) {
        speech::capturevoicemodeat(0);
        speech::openvoice();
    } else {
        speech::servicedriver().connect();
        speech::useservice(true);
    }
    // Both doubles' call logs are cleared after setup, so a test sees only the calls made after
    // construction.
    direct.clearCalls();
    service.clearCalls();
}

SpeechRecorder::~SpeechRecorder() {
    speech::freshspeech();
    voiceallowed = voiceallowedBefore_;
}

}  // namespace orvela::testing
