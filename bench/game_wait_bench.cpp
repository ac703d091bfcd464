// The logic game waiting for a key, in this process on the real event pump: its wait
// clicks and polls until a key arrives, with the device sounds on (the real OpenAL
// device, the silent null output unless ALSOFT_DRIVERS says otherwise) and off. Shows
// the clicks a second (the waiting rhythm, some 85) and each thread's wake-ups and
// processor share. Targets, whole process: at most 20 wake-ups a second with the
// sounds off; with them on at most one a click for the waiting thread, beside the
// mixer's own (the null output wakes about 200 times a second at a 10 ms period).
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "model/settings.h"
#include "model/soundobjects.h"
#include "bench/processortime.h"
#include "platform/audio/defaultwaves.h"
#include "platform/audio/sounddevice.h"
#include "program/gamesubroutines.h"
#include "runtime/input.h"

namespace {

constexpr int kWaitMs = 3000;
long clicks = 0;

// The real device, counting the plays of its waves.
class CountingDevice final : public orvela::SoundDevice {
public:
    explicit CountingDevice(std::shared_ptr<orvela::SoundDevice> real) : real_(std::move(real)) {}
    std::unique_ptr<orvela::DeviceWave> createWave(const orvela::WaveData& wave) override {
        class Counting final : public orvela::DeviceWave {
        public:
            explicit Counting(std::unique_ptr<orvela::DeviceWave> real) : real_(std::move(real)) {}
            void play(const orvela::WavePlayback& playback, bool wait) override {
                ++clicks;
                real_->play(playback, wait);
            }
            void stop() override { real_->stop(); }

        private:
            std::unique_ptr<orvela::DeviceWave> real_;
        };
        return std::make_unique<Counting>(real_->createWave(wave));
    }

private:
    std::shared_ptr<orvela::SoundDevice> real_;
};

// Waits as the game does until a key arrives after kWaitMs; true when within target.
bool measure(bool sounds) {
    orvela::orvelasounds = sounds;
    orvela::gamestate g;
    clicks = 0;
    QTimer::singleShot(kWaitMs, [] { orvela::inputline.assign(1, 'x'); });
    const auto threadsBefore = orvela::bench::threadUses();
    const auto start = std::chrono::steady_clock::now();
    orvela::runsubroutine(orvela::subroutine::wait, g);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto threadsAfter = orvela::bench::threadUses();
    std::printf("game waiting for a key, device sounds %s: %.3f s, answer \"%s\", %.1f clicks a second\n",
                sounds ? "on" : "off", wall, g.answer.c_str(), static_cast<double>(clicks) / wall);
    double total = 0;
    double waiting = 0;
    for (const auto& [id, after] : threadsAfter) {
        const auto before = threadsBefore.find(id);
        const auto was = before == threadsBefore.end() ? orvela::bench::ThreadUse{} : before->second;
        const double wakeups = static_cast<double>(after.switches - was.switches) / wall;
        total += wakeups;
        if (id == gettid()) waiting = wakeups;
        std::printf("    thread %d%s: %.0f wake-ups a second, %.2f %% of a core\n", id,
                    id == gettid() ? " (waiting)" : "", wakeups, 100 * (after.seconds - was.seconds) / wall);
    }
    const double clickRate = static_cast<double>(clicks) / wall;
    if (sounds) {
        std::printf("  waiting thread: %.2f wake-ups a click (target <= 1)\n", clickRate > 0 ? waiting / clickRate : 0);
        std::printf("  whole process: %.0f wake-ups a second (target <= 300)\n", total);
        return waiting <= clickRate * 1.05 && total <= 300;
    }
    std::printf("  whole process: %.1f wake-ups a second (target <= 20)\n", total);
    return total <= 20;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The device period the program runs with.
    setenv("ALSOFT_CONF", ORVELA_RUN_DIR "/alsoft.conf", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    orvela::setSoundDeviceOpener([] { return std::make_shared<CountingDevice>(orvela::openOpenAlDevice()); });
    orvela::createsoundobjects();
    orvela::wavelist->items().load(orvela::defaultWaves());
    // Off first: the device has not sounded yet and stays paused.
    const bool off = measure(false);
    const bool on = measure(true);
    orvela::releasesoundobjects();
    return on && off ? 0 : 1;
}
