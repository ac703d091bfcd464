/*
 * Shares one OpenAL device among its users through a mutex-guarded weak pointer: acquire returns
 * the live output, else takes openAhead's background result, else opens the default device itself.
 * The context is made lazily under its own mutex, or ahead by prepareAhead. Outputs to a pausable
 * device get an IdlePause that pauses the device after the idle time and resumes it on a hold.
 */
#include "platform/audio/audiooutput.h"

#include <future>
#include <mutex>
#include <string_view>

#include "platform/audio/openallibrary.h"
#include "platform/system/errors.h"

namespace orvela {
namespace {

std::mutex outputMutex;
// Weak, so the output closes when its last user releases it; the next acquire then opens a new
// one.
std::weak_ptr<AudioOutput> openOutput;
// Valid only until acquire calls get, which consumes it; openAhead does nothing while it is valid.
std::future<std::shared_ptr<AudioOutput>> openingAhead;
// Never consumed, so prepareAhead starts at most one thread per process.
std::future<void> preparingAhead;

ALCdevice* asDevice(void* handle) { return static_cast<ALCdevice*>(handle); }
ALCcontext* asContext(void* handle) { return static_cast<ALCcontext*>(handle); }

// OpenAL Soft's file writer rewrites its header when stopped and then writes over it.
constexpr char kFileWriter[] = "Wave File Writer";

bool pausable(ALCdevice* device) {
    if (!openAl().isExtensionPresent(device, "ALC_SOFT_pause_device")) return false;
    const ALCchar* name = openAl().getString(device, ALC_ALL_DEVICES_SPECIFIER);
    // A device that reports no name still counts as pausable; only the file writer is excluded.
    return !name || std::string_view(name) != kFileWriter;
}

}  // namespace

std::shared_ptr<AudioOutput> AudioOutput::create(void* handle, const int* attributes, bool pausable) {
    // Paused before its context exists, the device does not start mixing until the first sound.
    if (pausable) openAl().devicePause(asDevice(handle));
    std::shared_ptr<AudioOutput> output(new AudioOutput(handle, attributes));
    if (pausable) {
        ALCdevice* device = asDevice(handle);
        output->idle_ = std::make_unique<IdlePause>(
            kIdleBeforePause, [device] { openAl().devicePause(device); }, [device] { openAl().deviceResume(device); });
    }
    return output;
}

std::shared_ptr<AudioOutput> AudioOutput::openDefault() {
    // Without the library there is no device to open.
    ALCdevice* opened = openAlLibrary() ? openAl().openDevice(nullptr) : nullptr;
    if (!opened) throw OrvelaError("The sound device cannot be opened");
    const ALCint attributes[] = {ALC_REFRESH, kRefreshPerSecond, 0};
    // ALC_REFRESH of 100 asks for mixing periods of a hundredth of a second, for example 480
    // frames at 48000 Hz.
    return create(opened, attributes, pausable(opened));
}

void AudioOutput::openAhead() {
    const std::lock_guard lock(outputMutex);
    if (openingAhead.valid() || openOutput.lock()) return;
    openingAhead = std::async(std::launch::async, []() -> std::shared_ptr<AudioOutput> {
        try {
            return openDefault();
        } catch (const OrvelaError&) {
            return nullptr;
        }
    });
}

std::shared_ptr<AudioOutput> AudioOutput::acquire() {
    const std::lock_guard lock(outputMutex);
    if (auto output = openOutput.lock()) return output;
    if (openingAhead.valid()) {
        // get waits for the background open to finish; holding outputMutex meanwhile makes other
        // acquires wait too.
        if (auto output = openingAhead.get()) {
            openOutput = output;
            return output;
        }
    }
    auto output = openDefault();
    openOutput = output;
    return output;
}

std::shared_ptr<AudioOutput> AudioOutput::acquireInMemory(int sampleRate) {
    const std::lock_guard lock(outputMutex);
    ALCdevice* opened = openAlLibrary() ? openAl().loopbackOpenDevice(nullptr) : nullptr;
    if (!opened) throw OrvelaError("The sound device cannot be opened");
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, 0};
    auto output = create(opened, attributes, false);
    // A loopback device takes its format from the context: it cannot render without one.
    if (!output->context()) throw OrvelaError("The sound device cannot be initialized");
    // Replaces whatever the weak pointer held, so later acquire calls get this in-memory output.
    openOutput = output;
    return output;
}

AudioOutput::AudioOutput(void* device, const int* attributes) : device_(device) {
    // Copies up to the terminating 0 and appends the 0, since createContext reads a zero-ended
    // list.
    for (const int* attribute = attributes; *attribute; ++attribute) attributes_.push_back(*attribute);
    attributes_.push_back(0);
}

AudioOutput::~AudioOutput() {
    // The idle pause, whose callbacks use the device, is destroyed before the device closes.
    idle_.reset();
    if (context_) {
        if (openAl().getCurrentContext() == asContext(context_)) openAl().makeContextCurrent(nullptr);
        openAl().destroyContext(asContext(context_));
    }
    openAl().closeDevice(asDevice(device_));
}

void* AudioOutput::context() {
    const std::lock_guard lock(contextMutex_);
    // A failed attempt is remembered, so later calls return nullptr at once instead of trying
    // again.
    if (context_ || contextFailed_) return context_;
    ALCcontext* created = openAl().createContext(asDevice(device_), attributes_.data());
    // Making it current is part of success; a context that cannot be made current is destroyed.
    if (created && openAl().makeContextCurrent(created)) {
        context_ = created;
    } else {
        if (created) openAl().destroyContext(created);
        contextFailed_ = true;
    }
    return context_;
}

void AudioOutput::makeCurrent() {
    ALCcontext* own = asContext(context());
    if (!own) throw OrvelaError("The sound device cannot be initialized");
    if (openAl().getCurrentContext() != own) openAl().makeContextCurrent(own);
}

void AudioOutput::prepareAhead() {
    const std::lock_guard lock(outputMutex);
    if (preparingAhead.valid()) return;
    // Held weakly: the output still closes when the program lets go of it. Not at a low
    // priority: OpenAL Soft holds the device's lock while it makes the context, and a
    // sound that needs the device would wait for a thread that a busy machine starves.
    if (auto output = openOutput.lock())
        preparingAhead = std::async(std::launch::async, [weak = std::weak_ptr(output)] {
            if (auto ready = weak.lock()) ready->context();
        });
}

void AudioOutput::resumeOpen() {
    std::shared_ptr<AudioOutput> output;
    {
        const std::lock_guard lock(outputMutex);
        output = openOutput.lock();
    }
    // A zero-length hold resumes a paused device without extending it past the idle delay.
    if (output) output->holdFor(std::chrono::milliseconds(0));
}

IdlePause::Hold AudioOutput::hold() { return idle_ ? idle_->hold() : IdlePause::Hold(); }

void AudioOutput::holdFor(std::chrono::milliseconds length) {
    if (idle_) idle_->holdFor(length);
}

bool AudioOutput::mixing() const { return !idle_ || !idle_->paused(); }

void AudioOutput::render(std::int16_t* frames, std::size_t count) {
    openAl().renderSamples(asDevice(device_), frames, static_cast<ALCsizei>(count));
}

int AudioOutput::periodFrames() const {
    ALCint refresh = 0;
    openAl().getIntegerv(asDevice(device_), ALC_REFRESH, 1, &refresh);
    // With a rate of 48000 and refresh of 100 this gives 480; a refresh the device does not report
    // gives 0.
    return refresh > 0 ? sampleRate() / refresh : 0;
}

int AudioOutput::sampleRate() const {
    ALCint rate = 0;
    openAl().getIntegerv(asDevice(device_), ALC_FREQUENCY, 1, &rate);
    return rate;
}

}  // namespace orvela
