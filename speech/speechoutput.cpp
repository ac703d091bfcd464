#include "speech/speechoutput.h"

#include <cmath>

#include "speech/speechdriver.h"
#include "speech/speechwait.h"
#include "speech/ttsnotifysink.h"

namespace orvela::speech {

bool usesapi5 = false;
bool voiceready = false;
bool sapi4speaking = false;
bool sapi5speaking = false;

std::shared_ptr<tts::AudioDestination> audiodest;
std::shared_ptr<tts::Enumerator> ttsenum;
std::shared_ptr<tts::Central> ttscentral;
std::shared_ptr<tts::Attributes> ttsattributes;
std::optional<tts::ModeInfo> voicemode;
std::shared_ptr<tts::NotifySink> notifysink;
std::uint32_t sinkkey = 0;

TSpVoice voice5(voice5StartStream, voice5EndStream);

int tickspacing(std::int64_t lo, std::int64_t hi) {
    return static_cast<int>(std::nearbyint(static_cast<double>(hi - lo) / 10.0));
}

void preparesapi4() {
    ttscentral.reset();
    ttsattributes.reset();
    ttsenum.reset();
    audiodest.reset();
    voicemode.reset();
    std::shared_ptr<tts::AudioDestination> destination;
    if (failed(tts::engine().CreateAudioDest(destination)) || !destination) return;
    audiodest = std::move(destination);
    std::shared_ptr<tts::Enumerator> enumerator;
    if (failed(tts::engine().CreateEnumerator(enumerator))) return;
    ttsenum = std::move(enumerator);
}

bool sapi4available() { return ttsenum != nullptr; }

bool sapi4canspeak() { return ttsenum && !failed(tts::engine().CanSpeak()); }

void capturevoicemodeat(int index) { voicedriver().selectvoice(index); }

bool openvoice(const SettingShown& shown) {
    return voicedriver().openvoice(shown ? shown : [](VoiceSetting, const SettingRange&) {});
}

void speak(const std::string& text) { speechdriver().speak(text); }

void speakandwait(const std::string& text) { speechdriver().speakandwait(text); }

void stopspeech() { speechdriver().stop(); }

void createnotifysink() { notifysink = std::make_shared<TTTSNotifySink>(); }

void voice5StartStream(std::int32_t, std::int64_t) {
    heardvoice();
    sapi5speaking = true;
}

void voice5EndStream(std::int32_t, std::int64_t) {
    heardvoice();
    sapi5speaking = false;
}

void resetspeech() {
    usesapi5 = voiceready = sapi4speaking = sapi5speaking = false;
    ttscentral.reset();
    ttsattributes.reset();
    ttsenum.reset();
    audiodest.reset();
    voicemode.reset();
    notifysink.reset();
    sinkkey = 0;
    voice5.disconnect();
}

}  // namespace orvela::speech
