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
            servicedriver().askforevents();
        else
            servicedriver().keepevents();
    });
}

void teardownspeech() { freshspeech(); }

}  // namespace orvela::speech
