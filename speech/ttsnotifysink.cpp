/*
 * Answers every notification from the direct engine with success; only audio start and audio stop
 * do more, each calling heardvoice and then setting sapi4speaking to true at start and false at
 * stop.
 */
#include "speech/ttsnotifysink.h"

#include "speech/speechoutput.h"
#include "speech/speechwait.h"

namespace orvela::speech {

HResult TTTSNotifySink::AttribChanged(std::uint32_t) { return S_OK; }

HResult TTTSNotifySink::AudioStart(std::uint64_t) {
    heardvoice();
    sapi4speaking = true;
    return S_OK;
}

HResult TTTSNotifySink::AudioStop(std::uint64_t) {
    heardvoice();
    sapi4speaking = false;
    return S_OK;
}

HResult TTTSNotifySink::Visual(std::uint64_t, char, char, std::uint32_t, const void*) { return S_OK; }

}  // namespace orvela::speech
