#include <optional>

#include "model/settings.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"
#include "speech/ttsnotifysink.h"

namespace orvela::speech {
namespace {

// Reads an attribute's limits by setting its extremes and reading them back. Only
// E_NOTIMPL of the first read or of the probing write counts; other failures are ignored.
template <typename T, typename Get, typename Set>
std::optional<SettingRange> probe(Get get, Set set, T minimum, T maximum) {
    T current{};
    if (get(current) == E_NOTIMPL) return std::nullopt;
    if (set(current) == E_NOTIMPL) return std::nullopt;
    T lo{}, hi{};
    set(minimum);
    get(lo);
    set(maximum);
    get(hi);
    set(current);
    return SettingRange{lo, hi, current};
}

// The volume is shown as the left channel's level divided by 256.
std::int64_t leftLevel(std::int64_t volume) { return (volume >> 8) & 0xFF; }

// The control tag that carries a setting's value to the open voice.
struct Tag {
    VoiceSetting setting;
    const char* prefix;
    std::int64_t factor;
};
constexpr Tag kTags[] = {
    {VoiceSetting::rate, "\\Spd=", 1},
    {VoiceSetting::pitch, "\\Pit=", 1},
    {VoiceSetting::volume, "\\Vol=", 256},
};

// Each setting is shown as soon as it is read: showing it may already reach the voice.
void readsettings(tts::Attributes& attributes, const SettingShown& shown) {
    const auto rate = probe<std::uint32_t>([&](std::uint32_t& v) { return attributes.SpeedGet(v); },
                                           [&](std::uint32_t v) { return attributes.SpeedSet(v); },
                                           tts::TTSATTR_MINSPEED, tts::TTSATTR_MAXSPEED);
    if (rate) shown(VoiceSetting::rate, *rate);
    const auto pitch = probe<std::uint16_t>([&](std::uint16_t& v) { return attributes.PitchGet(v); },
                                            [&](std::uint16_t v) { return attributes.PitchSet(v); },
                                            tts::TTSATTR_MINPITCH, tts::TTSATTR_MAXPITCH);
    if (pitch) shown(VoiceSetting::pitch, *pitch);
    const auto volume = probe<std::uint32_t>([&](std::uint32_t& v) { return attributes.VolumeGet(v); },
                                             [&](std::uint32_t v) { return attributes.VolumeSet(v); },
                                             tts::TTSATTR_MINVOLUME, tts::TTSATTR_MAXVOLUME);
    if (volume)
        shown(VoiceSetting::volume,
              SettingRange{leftLevel(volume->lo), leftLevel(volume->hi), leftLevel(volume->current)});
}

}  // namespace

void DirectDriver::speak(const std::string& text) {
    if (voiceallowed && !text.empty()) checkResult(ttscentral->TextData(text));
}

void DirectDriver::speakandwait(const std::string& text) {
    if (voiceallowed && !text.empty()) say(text);
}

// Only audio that has started can be reset.
void DirectDriver::stop() {
    if (voiceready && sapi4speaking) checkResult(ttscentral->AudioReset());
}

// The key name is said whether or not the voice is allowed, and waited for.
void DirectDriver::sayname(const std::string& name) { say(name); }

std::vector<std::string> DirectDriver::voices() {
    std::vector<std::string> names;
    checkResult(ttsenum->Reset());
    for (;;) {
        tts::ModeInfo mode;
        std::uint32_t fetched = 0;
        checkResult(ttsenum->Next(mode, fetched));
        if (fetched == 0) return names;
        names.push_back(mode.szModeName);
    }
}

// The enumeration is walked again to the index, each mode into the same record.
void DirectDriver::selectvoice(int index) {
    checkResult(ttsenum->Reset());
    tts::ModeInfo record;
    for (int i = 0; i <= index; ++i) {
        std::uint32_t fetched = 0;
        checkResult(ttsenum->Next(record, fetched));
    }
    voicemode = record;
}

bool DirectDriver::openvoice(const SettingShown& shown) {
    if (voiceready && ttscentral && notifysink) checkResult(ttscentral->UnRegister(sinkkey));
    ttscentral.reset();
    ttsattributes.reset();
    // Without a chosen mode there is nothing to open.
    if (!ttsenum || !voicemode) return false;
    std::shared_ptr<tts::Central> central;
    checkResult(ttsenum->Select(voicemode->gModeID, central, audiodest));
    ttscentral = std::move(central);
    voiceready = true;
    std::shared_ptr<tts::Attributes> attributes;
    checkResult(ttscentral->QueryAttributes(attributes));
    ttsattributes = std::move(attributes);
    readsettings(*ttsattributes, shown);
    if (notifysink) checkResult(ttscentral->Register(notifysink, sinkkey));
    return true;
}

void DirectDriver::set(VoiceSetting setting, std::int64_t value) {
    if (!ttscentral) return;
    for (const Tag& tag : kTags)
        if (tag.setting == setting)
            checkResult(ttscentral->Inject(tag.prefix + std::to_string(value * tag.factor) + "\\"));
}

void DirectDriver::cutoff() {
    if (ttscentral) checkResult(ttscentral->AudioReset());
}

void DirectDriver::prepare() {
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

bool DirectDriver::canspeak() const { return ttsenum && !failed(tts::engine().CanSpeak()); }

void DirectDriver::createnotifysink() { notifysink = std::make_shared<TTTSNotifySink>(); }

void DirectDriver::say(const std::string& text) {
    checkResult(ttscentral->TextData(text));
    waitforend(sapi4speaking, text);
}

}  // namespace orvela::speech
