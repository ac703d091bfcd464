#include "speech/speechdriver.h"

#include "speech/drivers.h"
#include "speech/speechoutput.h"

namespace orvela::speech {
namespace {

class SilentDriver final : public SpeechDriver {
public:
    void speak(const std::string&) override {}
    void speakandwait(const std::string&) override {}
    void stop() override {}
    void sayname(const std::string&) override {}
};

}  // namespace

SpeechDriver& silentdriver() {
    static SilentDriver driver;
    return driver;
}

SpeechDriver& speechdriver() {
    if (usesapi5) return servicedriver();
    if (ttscentral) return directdriver();
    return silentdriver();
}

SpeechDriver& voicedriver() { return ttsenum ? directdriver() : silentdriver(); }

}  // namespace orvela::speech
