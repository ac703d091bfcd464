#pragma once
// The owner of speech: everything the system says goes through these operations, and
// the windows ask it whether a voice may speak, whether anything is being spoken and
// whether the desktop service is in use. It decides which driver (speechdriver.h)
// speaks: the desktop service when it is in use and answering, the espeak-ng voice in
// the process while the service does not answer or is not in use, otherwise silence.
#include <cstdint>
#include <string>

#include "speech/speechdriver.h"

namespace orvela::speech {

void speak(const std::string& text);
// Returns once the text has ended (spoken, or cut off by a key); window events are
// handled meanwhile.
void speakandwait(const std::string& text);
void stopspeech();
// A character's key name: waited for, except when the desktop service says it.
void sayname(const std::string& name);

// A voice may speak: a voice of the direct engine has been opened, or the service is in
// use (then until it is switched off; the next openvoice makes it true again).
bool voiceready();
// A text handed to a voice has not ended yet.
bool speaking();
bool serviceinuse();
// The Use SAPI5 voice item: the service speaks from now on, or no longer.
void useservice(bool on);

// Drops the direct engine's open voice and chosen voice, opens its sound output and
// lists its voices anew.
void preparesapi4();
bool directavailable();
// Available, and its first voice loads and synthesises a short text.
bool directcanspeak();
// The voice at that index of the voice list becomes the one openvoice opens.
void capturevoicemodeat(int index);
// Opens the selected voice, reporting each of its settings' limits and value to shown;
// false when there was none to open.
bool openvoice(const SettingShown& shown = {});
// The driver whose voices the voice dialog lists and sets: the direct engine's when it
// is available (also while the service speaks), otherwise silence.
SpeechDriver& voicedriver();

// A tick mark every (hi - lo) / 10 units, halves to the even neighbour.
int tickspacing(std::int64_t lo, std::int64_t hi);

// New drivers in place of the old ones, nothing in use: the old drivers' engine objects
// are released and the service's connection closed. At the program's end and for tests.
void freshspeech();

}  // namespace orvela::speech
