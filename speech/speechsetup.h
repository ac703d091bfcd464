#pragma once
// The speech engines' set-up once the windows exist, and their tear-down at the end:
// the windows show and edit the voice settings but own no engine.
namespace orvela::speech {

// Makes the notify sink and contacts the desktop speech service only when it is in use;
// the service's failure is shown in the error box.
void setupspeech();
// Drops every engine object and the service's connection.
void teardownspeech();

}  // namespace orvela::speech
