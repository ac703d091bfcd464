#pragma once
// The speech engines' set-up once the windows exist, and their tear-down at the end:
// the windows show and edit the voice settings but own no engine.
namespace orvela::speech {

// Makes the notify sink, contacts the desktop speech service only when it is in use,
// and lists the direct engine's voices when the voice is allowed (into the voice
// dialog). Each step's failure is shown in the error box and skips no other step.
void setupspeech();
// Drops every engine object and the service's connection.
void teardownspeech();

}  // namespace orvela::speech
