#include "platform/speechengines/spvoice.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"

namespace orvela::speech {
namespace {

class ServiceDriver final : public SpeechDriver {
public:
    // An empty text is handed over as well.
    void speak(const std::string& text) override { voice5.Speak(text, sapi5::SVSFlagsAsync); }

    void speakandwait(const std::string& text) override {
        if (text.empty()) return;
        sapi5speaking = true;
        try {
            voice5.Speak(text, sapi5::SVSFlagsAsync);
        } catch (...) {
            // No stream will ever end: a wait further out must not wait for one.
            sapi5speaking = false;
            throw;
        }
        waitforend(sapi5speaking, text);
    }

    void stop() override { voice5.Speak(std::string(), sapi5::SVSFPurgeBeforeSpeak); }

    // Read as markup, and not waited for.
    void sayname(const std::string& name) override {
        voice5.Speak(name, sapi5::SVSFlagsAsync | sapi5::SVSFIsXML);
    }
};

}  // namespace

SpeechDriver& servicedriver() {
    static ServiceDriver driver;
    return driver;
}

}  // namespace orvela::speech
