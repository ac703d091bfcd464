#include "speech/speechsetup.h"

#include "speech/drivers.h"
#include "speech/speechoutput.h"

namespace orvela::speech {

void setupspeech() {
    // Not in use: the service is opened at its first text, should it come to that.
    if (serviceinuse()) servicedriver().connect();
}

void teardownspeech() { freshspeech(); }

}  // namespace orvela::speech
