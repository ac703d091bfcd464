#pragma once
// OpenAL Soft's functions, looked up in its library when the sound device is first opened.
// Linked directly, the library and the audio libraries it brings would be loaded and
// relocated before main() on every start; opened by the thread that opens the device
// ahead, they cost the start nothing.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace orvela {

struct OpenAlLibrary {
    decltype(&alcOpenDevice) openDevice;
    decltype(&alcCloseDevice) closeDevice;
    decltype(&alcCreateContext) createContext;
    decltype(&alcDestroyContext) destroyContext;
    decltype(&alcMakeContextCurrent) makeContextCurrent;
    decltype(&alcGetCurrentContext) getCurrentContext;
    decltype(&alcIsExtensionPresent) isExtensionPresent;
    decltype(&alcGetString) getString;
    decltype(&alcGetIntegerv) getIntegerv;
    LPALCDEVICEPAUSESOFT devicePause;
    LPALCDEVICERESUMESOFT deviceResume;
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpenDevice;
    LPALCRENDERSAMPLESSOFT renderSamples;
    PFNALCSETTHREADCONTEXTPROC setThreadContext;

    decltype(&alGetError) getError;
    decltype(&alGenBuffers) genBuffers;
    decltype(&alDeleteBuffers) deleteBuffers;
    decltype(&alBufferData) bufferData;
    decltype(&alGenSources) genSources;
    decltype(&alDeleteSources) deleteSources;
    decltype(&alSourcei) sourcei;
    decltype(&alSourcef) sourcef;
    decltype(&alGetSourcei) getSourcei;
    decltype(&alSourcePlay) sourcePlay;
    decltype(&alSourceStop) sourceStop;
    decltype(&alSourceQueueBuffers) sourceQueueBuffers;
    decltype(&alSourceUnqueueBuffers) sourceUnqueueBuffers;
};

// Opens the library of that file name and finds every function; false when it cannot be
// loaded or lacks one of them, and then nothing stays loaded.
bool loadOpenAlLibrary(const char* file, OpenAlLibrary& library);

// The installed OpenAL Soft, opened once for the process by whichever thread asks first;
// null when it is missing or broken.
const OpenAlLibrary* openAlLibrary();

// The installed library, for code that runs only once an output is open.
inline const OpenAlLibrary& openAl() { return *openAlLibrary(); }

}  // namespace orvela
