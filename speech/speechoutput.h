#pragma once
// Everything the system says goes through these operations. They speak through one
// driver (speechdriver.h): the directly driven engine with its notify sink, the desktop
// speech service (voice5), or silence. The drivers own their engines' objects.
#include <cstdint>
#include <string>

#include "speech/speechdriver.h"

namespace orvela::speech {

extern bool usesapi5;        // speech goes through the desktop speech service
extern bool voiceready;      // a voice of the direct engine is open, or the service is in use
extern bool sapi4speaking;   // the direct engine is playing audio
extern bool sapi5speaking;   // the speech service is speaking a text

void speak(const std::string& text);
void speakandwait(const std::string& text);
void stopspeech();

// Drops the direct engine's open voice and chosen mode, and creates its audio
// destination and voice enumeration (ttsenum) anew.
void preparesapi4();
bool sapi4available();
// Available, and the engine's data let it really speak (its first voice can be loaded).
bool sapi4canspeak();
// Mode index of the enumeration becomes voicemode (the voice list's item index).
void capturevoicemodeat(int index);
// Opens the selected voice, reporting each of its settings' limits and value to shown;
// false when there was none to open.
bool openvoice(const SettingShown& shown = {});

void createnotifysink();
void voice5StartStream(std::int32_t stream, std::int64_t position);
void voice5EndStream(std::int32_t stream, std::int64_t position);

// A tick mark every (hi - lo) / 10 units, halves to the even neighbour.
int tickspacing(std::int64_t lo, std::int64_t hi);

// New drivers in place of the old ones, with every flag false: the old drivers' engine
// objects are released and the service's connection closed. At the program's end and
// for tests.
void freshspeech();

}  // namespace orvela::speech
