#include "speech/speechdriver.h"

#include <memory>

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

// The drivers with engines behind them, made together and dropped together.
struct Drivers {
    DirectDriver direct;
    ServiceDriver service;
};

std::unique_ptr<Drivers>& drivers() {
    static std::unique_ptr<Drivers> held = std::make_unique<Drivers>();
    return held;
}

}  // namespace

DirectDriver& directdriver() { return drivers()->direct; }

ServiceDriver& servicedriver() { return drivers()->service; }

SpeechDriver& silentdriver() {
    static SilentDriver driver;
    return driver;
}

SpeechDriver& speechdriver() {
    if (usesapi5) return servicedriver();
    if (directdriver().voiceopen()) return directdriver();
    return silentdriver();
}

SpeechDriver& voicedriver() { return directdriver().available() ? directdriver() : silentdriver(); }

void freshspeech() {
    usesapi5 = voiceready = sapi4speaking = sapi5speaking = false;
    // The old engines go before new drivers exist: the service's connection and its
    // thread end here, and nothing it still reports reaches the new voice.
    drivers().reset();
    drivers() = std::make_unique<Drivers>();
}

}  // namespace orvela::speech
