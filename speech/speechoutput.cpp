#include "speech/speechoutput.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <climits>
#include <cmath>

#include "model/settings.h"
#include "platform/files/codec.h"
#include "speech/speechdriver.h"
#include "speech/speechwait.h"
#include "speech/ttsnotifysink.h"
#include "dialogs/voicedialog.h"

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

namespace {

int toBar(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// The bar that shows each setting; the volume bar has no tick spacing.
struct SettingBar {
    VoiceSetting setting;
    QSlider* TForm4::*bar;
    bool withTicks;
};
constexpr SettingBar kSettingBars[] = {
    {VoiceSetting::rate, &TForm4::speedtb, true},
    {VoiceSetting::pitch, &TForm4::pitchtb, true},
    {VoiceSetting::volume, &TForm4::volumetb, false},
};

// Range first, then position: each change of position runs the bar's change handler.
void showsetting(VoiceSetting setting, const SettingRange& range) {
    if (!Form4) return;
    for (const SettingBar& shown : kSettingBars) {
        if (shown.setting != setting) continue;
        QSlider* bar = Form4->*shown.bar;
        Form4->setbarrange(bar, toBar(range.lo), toBar(range.hi));
        Form4->setbarposition(bar, toBar(range.current));
        if (shown.withTicks) bar->setTickInterval(tickspacing(range.lo, range.hi));
    }
}

}  // namespace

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

void listvoices() {
    if (!Form4) return;
    QListWidget* list = Form4->voicelist;
    list->clear();
    for (const std::string& name : voicedriver().voices()) list->addItem(codec::toQString(name));
    if (list->count() == 0) return;
    int chosen = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == QStringLiteral("Jakub")) {
            chosen = i;
            break;
        }
    }
    {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(chosen);
    }
    Form4->voicelistClick();
}

void capturevoicemodeat(int index) { voicedriver().selectvoice(index); }

void capturevoicemode() {
    if (!sapi4available() || !Form4 || Form4->voicelist->currentRow() < 0) return;
    capturevoicemodeat(Form4->voicelist->currentRow());
}

void openvoice() {
    if (voicedriver().openvoice(showsetting) && Form4) Form4->enablebars();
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
