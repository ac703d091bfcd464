/*
 * Plays the directly driven voice's PCM through one streaming OpenAL source per Stream on the
 * shared output. Every OpenAL call runs inside a Current, which takes the SpeechAudio mutex and
 * makes the output's context current for the calling thread. queue() reuses buffers the source has
 * processed, and the output is held from the first queued frames until stop() or finished() lets
 * it go.
 */
#include "platform/speechengines/speechaudio.h"

#include "platform/audio/openallibrary.h"
#include "platform/system/errors.h"

namespace orvela {

// The lock is taken before the context is set, so the synthesis thread and the main thread never
// switch the context under each other's calls.
SpeechAudio::Current::Current(SpeechAudio& audio) : lock_(audio.mutex_) {
    openAl().setThreadContext(static_cast<ALCcontext*>(audio.output_->context()));
}

SpeechAudio::Current::~Current() { openAl().setThreadContext(nullptr); }

std::unique_ptr<SpeechAudio> SpeechAudio::open() {
    std::unique_ptr<SpeechAudio> audio(new SpeechAudio);
    try {
        // When the output cannot be acquired, the OrvelaError is caught here and open returns null
        // instead of throwing.
        audio->output_ = AudioOutput::acquire();
    } catch (const OrvelaError&) {
        return nullptr;
    }
    return audio;
}

SpeechAudio::~SpeechAudio() = default;

std::unique_ptr<SpeechAudio::Stream> SpeechAudio::createStream() {
    return std::unique_ptr<Stream>(new Stream(*this));
}

SpeechAudio::Stream::Stream(SpeechAudio& audio) : audio_(audio) {
    const Current current(audio_);
    openAl().genSources(1, &source_);
}

SpeechAudio::Stream::~Stream() {
    const Current current(audio_);
    openAl().sourceStop(source_);
    // Detaching the buffers from the source first lets deleteBuffers remove every buffer, whether
    // queued or free.
    openAl().sourcei(source_, AL_BUFFER, 0);
    openAl().deleteSources(1, &source_);
    if (!allBuffers_.empty()) openAl().deleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
}

// Takes back the buffers the source has finished with; the context is current.
void SpeechAudio::Stream::recycle() {
    ALint processed = 0;
    openAl().getSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        openAl().sourceUnqueueBuffers(source_, 1, &buffer);
        freeBuffers_.push_back(buffer);
    }
}

void SpeechAudio::Stream::queue(const std::int16_t* frames, std::size_t count, int sampleRate) {
    if (count == 0) return;
    const Current current(audio_);
    // The hold is taken only while none is held: at the first queue after construction, stop() or
    // a finished() that returned true.
    if (!sounding_) sounding_ = audio_.output_->hold();
    recycle();
    ALuint buffer = 0;
    if (freeBuffers_.empty()) {
        openAl().genBuffers(1, &buffer);
        allBuffers_.push_back(buffer);
    } else {
        buffer = freeBuffers_.back();
        freeBuffers_.pop_back();
    }
    openAl().bufferData(buffer, AL_FORMAT_STEREO16, frames, static_cast<ALsizei>(count * 2 * sizeof(std::int16_t)),
                 sampleRate);
    openAl().sourceQueueBuffers(source_, 1, &buffer);
    ALint state = 0;
    openAl().getSourcei(source_, AL_SOURCE_STATE, &state);
    // A source that ran dry before this buffer arrived has stopped, so it is started again here.
    if (state != AL_PLAYING) openAl().sourcePlay(source_);
}

void SpeechAudio::Stream::stop() {
    const Current current(audio_);
    openAl().sourceStop(source_);
    recycle();
    sounding_.release();
}

bool SpeechAudio::Stream::finished() {
    const Current current(audio_);
    ALint state = 0;
    openAl().getSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return false;
    recycle();
    ALint queued = 0;
    openAl().getSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    // After recycling, a buffer still queued holds frames not yet played, so the text is not over.
    if (queued != 0) return false;
    sounding_.release();
    return true;
}

}  // namespace orvela
