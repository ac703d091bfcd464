#include "platform/speechengines/espeaklibrary.h"

#include <dlfcn.h>

namespace orvela::tts {
namespace {

// The soname the headers belong to.
constexpr const char* kInstalled = "libespeak-ng.so.1";

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

bool loadEspeakLibrary(const char* file, EspeakLibrary& library) {
    library = {};
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    const bool complete = find(handle, "espeak_ng_InitializePath", library.initializePath) &&
                          find(handle, "espeak_Initialize", library.initialize) &&
                          find(handle, "espeak_ListVoices", library.listVoices) &&
                          find(handle, "espeak_SetSynthCallback", library.setSynthCallback) &&
                          find(handle, "espeak_SetVoiceByName", library.setVoiceByName) &&
                          find(handle, "espeak_SetParameter", library.setParameter) &&
                          find(handle, "espeak_Synth", library.synth);
    if (!complete) {
        library = {};
        dlclose(handle);
    }
    // A loaded library stays for the life of the process: its threads and callbacks may
    // still run when the last voice goes.
    return complete;
}

const EspeakLibrary* espeakLibrary() {
    static const EspeakLibrary* const installed = [] {
        static EspeakLibrary library{};
        return loadEspeakLibrary(kInstalled, library) ? &library : nullptr;
    }();
    return installed;
}

}  // namespace orvela::tts
