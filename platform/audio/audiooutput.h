#pragma once
// The one OpenAL Soft device and context that the device sounds and the voice both play
// through: opened by whichever needs it first, closed when the last of them lets go.
// While nothing sounds the device is paused, so it mixes no silence; the first sound
// resumes it before it starts.
// The context is made only when first needed, or ahead once the window is up: making
// one clears OpenAL Soft's 256 voices, about 8 MB and 20 ms, which would otherwise
// compete with the start-up for the processor.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/idlepause.h"

namespace orvela {

class AudioOutput {
public:
    // The open output, or a newly opened one; raises OrvelaError when no device can be
    // opened or initialised.
    static std::shared_ptr<AudioOutput> acquire();
    // Starts opening the default output on a thread of its own, so that start-up goes on
    // meanwhile; the next acquire takes it (or, when it failed, tries again and raises).
    static void openAhead();
    // For benchmarks and tests: an output that mixes only when asked (render), at this
    // rate, in 16-bit stereo; it serves every acquire while it lives.
    static std::shared_ptr<AudioOutput> acquireInMemory(int sampleRate);

    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Makes the open output's context on a thread of its own, so that the first sound
    // does not wait for it.
    static void prepareAhead();
    // Resumes the open output when it is paused, and keeps it running for its idle time,
    // because a sound or a voice is likely to follow; opens none.
    static void resumeOpen();

    // The context (ALCcontext*), the same for every user, made at the first call;
    // nullptr when it cannot be made.
    void* context();
    // Makes the context current for the whole process, unless it already is; raises
    // OrvelaError when it cannot be made.
    void makeCurrent();
    // Mixes the next frames of an in-memory output as interleaved stereo.
    void render(std::int16_t* frames, std::size_t count);
    // Keeps the device mixing while the result lives: a looped wave, a voice, a wave
    // being waited for. Taken before the sound starts.
    IdlePause::Hold hold();
    // A sound that ends on its own after length.
    void holdFor(std::chrono::milliseconds length);
    // False while the device is paused because nothing sounds.
    bool mixing() const;
    // Frames the device mixes at a time.
    int periodFrames() const;
    int sampleRate() const;

    // How often a second the device mixes: a short period lets a stopped sound fall
    // silent at the speaker, not only in the mixer's queue.
    static constexpr int kRefreshPerSecond = 100;
    // How long the device goes on mixing after the last sound: longer than any device's
    // buffer, so a sound's end is heard before the pause, and long enough that the notes
    // and texts of one tune or sentence do not pause it between them.
    static constexpr std::chrono::milliseconds kIdleBeforePause{1000};

private:
    AudioOutput(void* device, const int* attributes);
    static std::shared_ptr<AudioOutput> openDefault();
    static std::shared_ptr<AudioOutput> create(void* device, const int* attributes, bool pausable);
    void* device_;
    std::vector<int> attributes_;  // for the context, ending in 0
    std::mutex contextMutex_;
    void* context_ = nullptr;
    bool contextFailed_ = false;
    // Only for an output to a sound card: the in-memory one mixes only when asked, and
    // a pause would break the header of OpenAL Soft's file writer.
    std::unique_ptr<IdlePause> idle_;
};

}  // namespace orvela
