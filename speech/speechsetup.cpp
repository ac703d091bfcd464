#include "speech/speechsetup.h"

#include "platform/system/messagebox.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"

namespace orvela::speech {

void setupspeech() {
    createnotifysink();
    guarded([] {
        // Not in use: the service is contacted at its first text, should it come to that.
        if (&speechdriver() == &servicedriver())
            voice5.setEventInterests(sapi5::SVEAllEvents);
        else
            voice5.keepEventInterests(sapi5::SVEAllEvents);
    });
}

void teardownspeech() { resetspeech(); }

}  // namespace orvela::speech
