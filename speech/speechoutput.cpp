#include "speech/speechoutput.h"

#include <cctype>
#include <cmath>

#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "platform/system/errors.h"
#include "platform/system/messagebox.h"
#include "speech/drivers.h"
#include "speech/speechwait.h"

namespace orvela::speech {
namespace {

// The string that tells the user the direct voice speaks while the service does not answer.
constexpr std::int32_t kServiceNotAnswering = 47;

struct Owner {
    bool service = false;  // the desktop service is in use
    bool ready = false;    // a voice may speak
};
Owner owner;

bool samename(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The direct voice that stands in for the service: the open one, or else the saved
// voice with its saved settings, or else the first; silence when none can be opened.
SpeechDriver& standin() {
    DirectDriver& direct = directdriver();
    if (!direct.voiceopen() && direct.available()) {
        const StoredVoice saved = storedvoice();
        const auto voices = direct.voices();
        std::string id = voices.front().id;
        bool known = false;
        for (const VoiceEntry& voice : voices)
            if (!known && samename(voice.name, saved.person)) {
                id = voice.id;
                known = true;
            }
        direct.selectvoice(id);
        try {
            direct.openvoice({});
        } catch (const OrvelaError&) {
            return silentdriver();
        }
        if (known) {
            direct.set(VoiceSetting::rate, saved.speed);
            direct.set(VoiceSetting::pitch, saved.pitch);
            direct.set(VoiceSetting::volume, saved.volume);
        }
    }
    return direct.voiceopen() ? static_cast<SpeechDriver&>(direct) : silentdriver();
}

void send(SpeechDriver& driver, const std::string& text, bool name, TextDone done) {
    if (name)
        driver.sayname(text, std::move(done));
    else
        driver.say(text, std::move(done));
}

// The text goes to the driver that speaks now; a text the service failed on is said by
// the direct voice instead, and a service that does not answer is asked to try again.
void handover(const std::string& text, bool name, TextDone done) {
    if (!owner.service) {
        send(directdriver().voiceopen() ? static_cast<SpeechDriver&>(directdriver()) : silentdriver(), text, name,
             std::move(done));
        return;
    }
    if (!servicedriver().answering()) {
        servicedriver().retry();
        send(standin(), text, name, std::move(done));
        return;
    }
    send(servicedriver(), text, name, [text, name, done = std::move(done)](TextEnd end) {
        if (end == TextEnd::failed && owner.service && !servicedriver().answering()) {
            send(standin(), text, name, done);
            return;
        }
        if (done) done(end);
    });
}

}  // namespace

// One failure, one box; the user hears that the direct voice goes on.
void servicefailed(const std::string& message) {
    if (!owner.service) return;
    standin().say(localized(kServiceNotAnswering), {});
    messageBoxes().error(message);
}

void speak(const std::string& text) {
    if (owner.service) {
        // An empty text is handed to the service as well.
        if (!text.empty() || servicedriver().answering()) handover(text, false, {});
        return;
    }
    if (voiceallowed && !text.empty()) handover(text, false, {});
}

void speakandwait(const std::string& text) {
    if (text.empty() || (!owner.service && !voiceallowed)) return;
    waitfor([&](TextDone done) { handover(text, false, std::move(done)); });
}

void stopspeech() {
    if (owner.service && servicedriver().answering()) servicedriver().cutoff();
    if ((owner.service || owner.ready) && directdriver().speaking()) directdriver().cutoff();
}

void sayname(const std::string& name) {
    if (owner.service && servicedriver().answering()) {
        handover(name, true, {});
        return;
    }
    waitfor([&](TextDone done) { handover(name, true, std::move(done)); });
}

bool voiceready() { return owner.ready; }

bool speaking() { return directdriver().speaking() || servicedriver().speaking(); }

bool serviceinuse() { return owner.service; }

void useservice(bool on) { owner.service = owner.ready = on; }

void preparesapi4() { directdriver().prepare(); }

bool directavailable() { return directdriver().available(); }

bool directcanspeak() { return directdriver().canspeak(); }

SpeechDriver& voicedriver() {
    return directdriver().available() ? static_cast<SpeechDriver&>(directdriver()) : silentdriver();
}

void capturevoicemodeat(int index) {
    const auto voices = voicedriver().voices();
    if (index >= 0 && index < static_cast<int>(voices.size())) voicedriver().selectvoice(voices[index].id);
}

bool openvoice(const SettingShown& shown) {
    if (!voicedriver().openvoice(shown)) return false;
    owner.ready = true;
    return true;
}

int tickspacing(std::int64_t lo, std::int64_t hi) {
    return static_cast<int>(std::nearbyint(static_cast<double>(hi - lo) / 10.0));
}

void freshspeech() {
    owner = {};
    renewdrivers();
}

}  // namespace orvela::speech
