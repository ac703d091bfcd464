/*
 * Supplies the system clock, or the replacement installed through setClock, from one accessor.
 */
#include "platform/system/clock.h"

#include <chrono>
#include <thread>

namespace orvela {
namespace {

class SystemClock final : public Clock {
public:
    std::int64_t nowMs() override {
        using namespace std::chrono;
        // steady_clock never runs backwards, so differences of nowMs stay valid when the wall
        // clock is changed.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::tm localTime() override {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        // localtime_r writes into the caller's struct rather than a shared static one.
        localtime_r(&now, &parts);
        return parts;
    }
    void sleepMs(int ms) override {
        // A zero or negative pause returns at once.
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

Clock* installed = nullptr;

}  // namespace

Clock& clock() {
    static SystemClock system;
    return installed ? *installed : system;
}

void setClock(Clock* c) { installed = c; }

}  // namespace orvela
