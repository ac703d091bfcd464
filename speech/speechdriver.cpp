#include <memory>

#include "platform/system/eventpump.h"
#include "speech/drivers.h"

namespace orvela::speech {
namespace {

class SilentDriver final : public SpeechDriver {
public:
    void say(const std::string&, TextDone done) override {
        eventPump().post([done = std::move(done)] {
            if (done) done(TextEnd::spoken);
        });
    }
    void cutoff() override {}
    bool speaking() const override { return false; }
};

// The drivers with engines behind them, made together and dropped together.
struct Drivers {
    DirectDriver direct;
    ServiceDriver service{{servicefailed, [] {}}};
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

void renewdrivers() {
    // The old engines go before new drivers exist: the service's connection closes here,
    // and nothing it still reports reaches the new drivers.
    drivers().reset();
    drivers() = std::make_unique<Drivers>();
}

}  // namespace orvela::speech
