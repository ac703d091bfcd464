#include "platform/audio/openallibrary.h"

#include <dlfcn.h>

namespace orvela {
namespace {

// The soname the headers belong to.
constexpr const char* kInstalled = "libopenal.so.1";

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

bool loadOpenAlLibrary(const char* file, OpenAlLibrary& library) {
    library = {};
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    OpenAlLibrary& l = library;
    const bool complete = find(handle, "alcOpenDevice", l.openDevice) &&
                          find(handle, "alcCloseDevice", l.closeDevice) &&
                          find(handle, "alcCreateContext", l.createContext) &&
                          find(handle, "alcDestroyContext", l.destroyContext) &&
                          find(handle, "alcMakeContextCurrent", l.makeContextCurrent) &&
                          find(handle, "alcGetCurrentContext", l.getCurrentContext) &&
                          find(handle, "alcIsExtensionPresent", l.isExtensionPresent) &&
                          find(handle, "alcGetString", l.getString) &&
                          find(handle, "alcGetIntegerv", l.getIntegerv) &&
                          find(handle, "alcDevicePauseSOFT", l.devicePause) &&
                          find(handle, "alcDeviceResumeSOFT", l.deviceResume) &&
                          find(handle, "alcLoopbackOpenDeviceSOFT", l.loopbackOpenDevice) &&
                          find(handle, "alcRenderSamplesSOFT", l.renderSamples) &&
                          find(handle, "alcSetThreadContext", l.setThreadContext) &&
                          find(handle, "alGetError", l.getError) &&
                          find(handle, "alGenBuffers", l.genBuffers) &&
                          find(handle, "alDeleteBuffers", l.deleteBuffers) &&
                          find(handle, "alBufferData", l.bufferData) &&
                          find(handle, "alGenSources", l.genSources) &&
                          find(handle, "alDeleteSources", l.deleteSources) &&
                          find(handle, "alSourcei", l.sourcei) &&
                          find(handle, "alSourcef", l.sourcef) &&
                          find(handle, "alGetSourcei", l.getSourcei) &&
                          find(handle, "alSourcePlay", l.sourcePlay) &&
                          find(handle, "alSourceStop", l.sourceStop) &&
                          find(handle, "alSourceQueueBuffers", l.sourceQueueBuffers) &&
                          find(handle, "alSourceUnqueueBuffers", l.sourceUnqueueBuffers);
    if (!complete) {
        library = {};
        dlclose(handle);
    }
    // A loaded library stays for the life of the process: OpenAL Soft keeps its state
    // until exit.
    return complete;
}

const OpenAlLibrary* openAlLibrary() {
    static const OpenAlLibrary* const installed = [] {
        static OpenAlLibrary library{};
        return loadOpenAlLibrary(kInstalled, library) ? &library : nullptr;
    }();
    return installed;
}

}  // namespace orvela
