#include "speech/speechoutput.h"

#include <cmath>

#include "speech/drivers.h"
#include "speech/speechdriver.h"
#include "speech/speechwait.h"

namespace orvela::speech {

bool usesapi5 = false;
bool voiceready = false;
bool sapi4speaking = false;
bool sapi5speaking = false;

int tickspacing(std::int64_t lo, std::int64_t hi) {
    return static_cast<int>(std::nearbyint(static_cast<double>(hi - lo) / 10.0));
}

void preparesapi4() { directdriver().prepare(); }

bool sapi4available() { return directdriver().available(); }

bool sapi4canspeak() { return directdriver().canspeak(); }

void capturevoicemodeat(int index) { voicedriver().selectvoice(index); }

bool openvoice(const SettingShown& shown) {
    return voicedriver().openvoice(shown ? shown : [](VoiceSetting, const SettingRange&) {});
}

void speak(const std::string& text) { speechdriver().speak(text); }

void speakandwait(const std::string& text) { speechdriver().speakandwait(text); }

void stopspeech() { speechdriver().stop(); }

void createnotifysink() { directdriver().createnotifysink(); }

void voice5StartStream(std::int32_t, std::int64_t) {
    heardvoice();
    sapi5speaking = true;
}

void voice5EndStream(std::int32_t, std::int64_t) {
    heardvoice();
    sapi5speaking = false;
}

}  // namespace orvela::speech
