#pragma once
// The directly driven engine over espeak-ng: its voices (Slovak, Czech and English
// first, then the others by name), synthesis on a worker thread per open voice, whose
// PCM plays through the voice's own OpenAL source. A text's completion comes when its
// audio has played out, or at once when it is cut off.
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/speechengines/ttsengine.h"

namespace orvela::tts {

Engine& espeakEngine();
// Starts listing the voices on a thread of its own, so that start-up goes on meanwhile;
// the engine's first listing takes the result.
void listVoicesAhead();

// Watches the engine's audio (integration tests, benchmark). Called on the worker thread,
// or on the main thread for a cut-off.
struct AudioTrace {
    std::function<void(std::size_t frames, int sampleRate)> onQueued;  // PCM handed to OpenAL
    std::function<void()> onSilent;                                     // the source has stopped
};
void setAudioTrace(std::shared_ptr<AudioTrace> trace);

}  // namespace orvela::tts
