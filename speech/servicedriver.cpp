#include "platform/speechengines/spvoice.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"

namespace orvela::speech {

ServiceDriver::ServiceDriver() : voice5(voice5StartStream, voice5EndStream) {}

// An empty text is handed over as well.
void ServiceDriver::speak(const std::string& text) { voice5.Speak(text, sapi5::SVSFlagsAsync); }

void ServiceDriver::speakandwait(const std::string& text) {
    if (text.empty()) return;
    sapi5speaking = true;
    try {
        voice5.Speak(text, sapi5::SVSFlagsAsync);
    } catch (...) {
        // No stream will ever end: a wait further out must not wait for one.
        sapi5speaking = false;
        throw;
    }
    waitforend(sapi5speaking, text);
}

void ServiceDriver::stop() { voice5.Speak(std::string(), sapi5::SVSFPurgeBeforeSpeak); }

// Read as markup, and not waited for.
void ServiceDriver::sayname(const std::string& name) {
    voice5.Speak(name, sapi5::SVSFlagsAsync | sapi5::SVSFIsXML);
}

void ServiceDriver::askforevents() { voice5.setEventInterests(sapi5::SVEAllEvents); }

void ServiceDriver::keepevents() { voice5.keepEventInterests(sapi5::SVEAllEvents); }

}  // namespace orvela::speech
