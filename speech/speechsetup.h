#pragma once
// The speech engines' set-up once the windows exist, and their tear-down at the end:
// the windows show and edit the voice settings but own no engine.
namespace orvela::speech {

// Starts connecting to the desktop speech service, without waiting for it, only when it
// is in use; its failure is told to the user once, and the direct voice speaks meanwhile.
void setupspeech();
// Drops every engine object and the service's connection.
void teardownspeech();

}  // namespace orvela::speech
