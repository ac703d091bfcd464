#include "speech/speechsetup.h"

#include "speech/drivers.h"
#include "speech/speechoutput.h"

namespace orvela::speech {

void setupspeech() {
    // Not in use: the service is contacted at its first text, should it come to that.
    if (serviceinuse())
        servicedriver().connect();
    else
        servicedriver().connectlater();
}

void teardownspeech() { freshspeech(); }

}  // namespace orvela::speech
