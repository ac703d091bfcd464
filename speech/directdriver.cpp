#include "app/settingsfile.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"

namespace orvela::speech {
namespace {

// Chosen only while a voice is open (ttscentral held).
class DirectDriver final : public SpeechDriver {
public:
    void speak(const std::string& text) override {
        if (voiceallowed && !text.empty()) checkResult(ttscentral->TextData(text));
    }

    void speakandwait(const std::string& text) override {
        if (voiceallowed && !text.empty()) say(text);
    }

    // Only audio that has started can be reset.
    void stop() override {
        if (voiceready && sapi4speaking) checkResult(ttscentral->AudioReset());
    }

    // The key name is said whether or not the voice is allowed, and waited for.
    void sayname(const std::string& name) override { say(name); }

private:
    static void say(const std::string& text) {
        checkResult(ttscentral->TextData(text));
        waitforend(sapi4speaking, text);
    }
};

}  // namespace

SpeechDriver& directdriver() {
    static DirectDriver driver;
    return driver;
}

}  // namespace orvela::speech
