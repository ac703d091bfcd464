/*
 * Replaces the sound device opener with one handing out RecordingDevice objects that write into
 * the RecordingSound's public fields. Each wave they create appends Play and Stop events stamped
 * with clock().nowMs(). The constructor also replaces the soundahead hook to record wakes and
 * optionally creates the sound objects with the default waves. The destructor releases them and
 * restores both saved hooks. Devices and waves hold a reference to the RecordingSound, so it must
 * outlive them.
 */
#include "platform/testing/recordingsound.h"

#include <cmath>

#include "model/soundobjects.h"
#include "platform/system/clock.h"
#include "platform/audio/defaultwaves.h"
#include "platform/audio/soundahead.h"
#include "platform/system/errors.h"

namespace orvela::testing {
namespace {

class RecordedWave final : public DeviceWave {
public:
    // Keeps only the name and the sample count, which sets how long a waiting play takes.
    RecordedWave(RecordingSound& owner, const WaveData& wave)
        : owner_(owner), name_(wave.name), samples_(wave.samples.size()) {}
    void play(const WavePlayback& p, bool wait) override {
        owner_.events.push_back({SoundEvent::Play, name_, p.looped, p.frequency, p.volume, wait, clock().nowMs()});
        // The event is stamped before the sleep, so it shows the start. The wait rounds up: 1000
        // samples at 44100 Hz give ceil(22.68) = 23 ms. Looped plays and plays with zero or
        // negative frequency do not sleep.
        if (wait && !p.looped && p.frequency > 0)
            clock().sleepMs(static_cast<int>(std::ceil(1000.0 * static_cast<double>(samples_) / p.frequency)));
    }
    void stop() override { owner_.events.push_back({SoundEvent::Stop, name_, false, 0, 0, false, clock().nowMs()}); }

private:
    RecordingSound& owner_;
    std::string name_;
    std::size_t samples_;
};

class RecordingDevice final : public SoundDevice {
public:
    explicit RecordingDevice(RecordingSound& owner) : owner_(owner) {}
    std::unique_ptr<DeviceWave> createWave(const WaveData& wave) override {
        ++owner_.wavesCreated;
        return std::make_unique<RecordedWave>(owner_, wave);
    }

private:
    RecordingSound& owner_;
};

}  // namespace

std::string SoundEvent::text() const {
    if (kind == Stop) return "stop " + name;
    return "play " + name + (looped ? " looped " : " once ") + std::to_string(frequency) + " Hz " +
           std::to_string(volume) + " cB" + (wait ? " wait" : "");
}

RecordingSound::RecordingSound(bool loadDefaultWaves) {
    previous_ = setSoundDeviceOpener([this]() -> std::shared_ptr<SoundDevice> {
        // Throws while failOpen is set, before counting, so devicesOpened counts only successful
        // openings.
        if (failOpen) throw OrvelaError("The sound device cannot be opened");
        ++devicesOpened;
        return std::make_shared<RecordingDevice>(*this);
    });
    previousWake_ = setsoundahead([this] { wakes.push_back(clock().nowMs()); });
    if (!loadDefaultWaves) return;
    createsoundobjects();
    wavelist->items().load(defaultWaves());
}

RecordingSound::~RecordingSound() {
    // Sound objects are released while this device is still installed, and then the hooks are
    // restored.
    releasesoundobjects();
    setsoundahead(std::move(previousWake_));
    setSoundDeviceOpener(std::move(previous_));
}

std::vector<std::string> RecordingSound::texts() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.text());
    return out;
}

std::vector<std::string> RecordingSound::timeline() const {
    std::vector<std::string> out;
    // Times are relative to the first event: events at 1000 and 1050 give "0 ..." and "50 ...".
    // Empty events give an empty result without touching front().
    for (const auto& e : events) out.push_back(std::to_string(e.at - events.front().at) + " " + e.text());
    return out;
}

}  // namespace orvela::testing
