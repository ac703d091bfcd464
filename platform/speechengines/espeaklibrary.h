#pragma once
// espeak-ng's functions, looked up in its library when first needed. Linked directly, the
// library and the dozen audio libraries it brings would be loaded and relocated before
// main() on every start, though most sessions speak through the speech daemon.
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace orvela::tts {

struct EspeakLibrary {
    decltype(&espeak_ng_InitializePath) initializePath;
    decltype(&espeak_Initialize) initialize;
    decltype(&espeak_ListVoices) listVoices;
    decltype(&espeak_SetSynthCallback) setSynthCallback;
    decltype(&espeak_SetVoiceByName) setVoiceByName;
    decltype(&espeak_SetParameter) setParameter;
    decltype(&espeak_Synth) synth;
};

// Opens the library of that file name and finds every function; false when it cannot be
// loaded or lacks one of them, and then nothing stays loaded.
bool loadEspeakLibrary(const char* file, EspeakLibrary& library);

// The installed espeak-ng, opened once for the process; null when it is missing or broken.
const EspeakLibrary* espeakLibrary();

}  // namespace orvela::tts
