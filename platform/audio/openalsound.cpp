// The sound device over OpenAL Soft: the output shared with the voice, a buffer per
// wave, one source for a looped wave and a fresh source per play of any other. Each
// sound holds the output while it plays, so the output pauses only when all are done.
// A wave reaches its buffer at its first play, when the output's context is needed
// anyway, so that loading the waves at start-up does not make the context.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio/audiooutput.h"
#include "platform/audio/openallibrary.h"
#include "platform/system/clock.h"
#include "platform/system/errors.h"
#include "platform/audio/sounddevice.h"

namespace orvela {
namespace {

class OpenAlDevice final : public SoundDevice, public std::enable_shared_from_this<OpenAlDevice> {
public:
    OpenAlDevice() : output_(AudioOutput::acquire()) {}
    // Another part of the program may have made its own context current.
    void select() { output_->makeCurrent(); }
    AudioOutput& output() { return *output_; }
    std::unique_ptr<DeviceWave> createWave(const WaveData& wave) override;

private:
    std::shared_ptr<AudioOutput> output_;
};

class OpenAlWave final : public DeviceWave {
public:
    OpenAlWave(std::shared_ptr<OpenAlDevice> device, const WaveData& wave)
        : device_(std::move(device)), wave_(wave), rate_(wave.sampleRate), lengthMs_(wave.lengthMs()) {}
    ~OpenAlWave() override {
        if (!buffer_) return;  // never played: nothing of it is in the device
        device_->select();
        if (loopSource_) openAl().deleteSources(1, &loopSource_);
        if (!copies_.empty()) openAl().deleteSources(static_cast<ALsizei>(copies_.size()), copies_.data());
        openAl().deleteBuffers(1, &buffer_);
    }

    void play(const WavePlayback& playback, bool wait) override {
        device_->select();
        upload();
        const ALuint source = playback.looped ? loopSource() : freshCopy();
        if (!source) return;
        const float pitch = static_cast<float>(playback.frequency) / static_cast<float>(rate_);
        const auto length = std::chrono::milliseconds(pitch > 0 ? static_cast<int>(std::ceil(lengthMs_ / pitch)) : 0);
        IdlePause::Hold waiting;
        if (playback.looped) {
            if (!looping_) looping_ = device_->output().hold();
        } else if (wait) {
            waiting = device_->output().hold();
        } else {
            device_->output().holdFor(length);
        }
        openAl().sourcei(source, AL_LOOPING, playback.looped ? AL_TRUE : AL_FALSE);
        openAl().sourcef(source, AL_PITCH, pitch);
        openAl().sourcef(source, AL_GAIN, static_cast<float>(std::pow(10.0, playback.volume / 2000.0)));
        openAl().sourcePlay(source);   // restarts a source that is already playing
        openAl().getError();
        // The wave's own length, in one sleep: asking the mixer whether it is done
        // would wake the program again each time the answer is "not yet".
        if (wait && !playback.looped) clock().sleepMs(static_cast<int>(length.count()));
    }

    void stop() override {
        if (!buffer_) return;  // never played
        device_->select();
        if (loopSource_) openAl().sourceStop(loopSource_);
        for (auto source : copies_) openAl().sourceStop(source);
        openAl().getError();
        looping_.release();
    }

private:
    // The context is current.
    void upload() {
        if (buffer_) return;
        openAl().getError();
        ALuint buffer = 0;
        openAl().genBuffers(1, &buffer);
        openAl().bufferData(buffer, AL_FORMAT_MONO16, wave_.samples.data(),
                            static_cast<ALsizei>(wave_.samples.size() * sizeof(std::int16_t)),
                            static_cast<ALsizei>(rate_));
        if (openAl().getError() != AL_NO_ERROR) {
            openAl().deleteBuffers(1, &buffer);
            throw OrvelaError("The sound device refused wave '" + wave_.name + "'");
        }
        buffer_ = buffer;
        wave_ = {};
    }
    ALuint newSource() {
        ALuint source = 0;
        openAl().getError();
        openAl().genSources(1, &source);
        if (openAl().getError() != AL_NO_ERROR) return 0;   // out of voices: the play is lost
        openAl().sourcei(source, AL_BUFFER, static_cast<ALint>(buffer_));
        openAl().sourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        return source;
    }
    ALuint loopSource() {
        if (!loopSource_) loopSource_ = newSource();
        return loopSource_;
    }
    // Reuses a copy that has finished, so a wave clicked thousands of times keeps
    // only as many sources as ever sounded at once.
    ALuint freshCopy() {
        for (auto source : copies_) {
            ALint state = AL_PLAYING;
            openAl().getSourcei(source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING && state != AL_PAUSED) return source;
        }
        const ALuint source = newSource();
        if (source) copies_.push_back(source);
        return source;
    }
    std::shared_ptr<OpenAlDevice> device_;
    WaveData wave_;  // until it is in its buffer
    ALuint buffer_ = 0;
    ALuint loopSource_ = 0;
    std::vector<ALuint> copies_;
    IdlePause::Hold looping_;
    std::uint32_t rate_;
    int lengthMs_;
};

std::unique_ptr<DeviceWave> OpenAlDevice::createWave(const WaveData& wave) {
    return std::make_unique<OpenAlWave>(shared_from_this(), wave);
}

SoundDeviceOpener& installedOpener() {
    static SoundDeviceOpener opener;
    return opener;
}

}  // namespace

std::shared_ptr<SoundDevice> openOpenAlDevice() { return std::make_shared<OpenAlDevice>(); }

std::shared_ptr<SoundDevice> openSoundDevice() {
    return installedOpener() ? installedOpener()() : openOpenAlDevice();
}

SoundDeviceOpener setSoundDeviceOpener(SoundDeviceOpener opener) {
    return std::exchange(installedOpener(), std::move(opener));
}

}  // namespace orvela
