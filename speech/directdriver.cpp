#include <optional>

#include "model/settings.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"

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

// Speaks while a voice is open (ttscentral held); lists and opens voices while the
// engine is available (ttsenum held).
class DirectDriver final : public SpeechDriver {
public:
    void speak(const std::string& text) override {
        if (voiceallowed && !text.empty()) checkResult(ttscentral->TextData(text));
    }

    void speakandwait(const std::string& text) override {
        if (voiceallowed && !text.empty()) say(text);
    }

    // Only audio that has started can be reset.
    void stop() override {
        if (voiceready && sapi4speaking) checkResult(ttscentral->AudioReset());
    }

    // The key name is said whether or not the voice is allowed, and waited for.
    void sayname(const std::string& name) override { say(name); }

    std::vector<std::string> voices() override {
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
    void selectvoice(int index) override {
        checkResult(ttsenum->Reset());
        tts::ModeInfo record;
        for (int i = 0; i <= index; ++i) {
            std::uint32_t fetched = 0;
            checkResult(ttsenum->Next(record, fetched));
        }
        voicemode = record;
    }

    bool openvoice(const SettingShown& shown) override {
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

    void set(VoiceSetting setting, std::int64_t value) override {
        if (!ttscentral) return;
        for (const Tag& tag : kTags)
            if (tag.setting == setting)
                checkResult(ttscentral->Inject(tag.prefix + std::to_string(value * tag.factor) + "\\"));
    }

    void cutoff() override {
        if (ttscentral) checkResult(ttscentral->AudioReset());
    }

private:
    static void say(const std::string& text) {
        checkResult(ttscentral->TextData(text));
        waitforend(sapi4speaking, text);
    }

    // Each setting is shown as soon as it is read: showing it may already reach the voice.
    static void readsettings(tts::Attributes& attributes, const SettingShown& shown) {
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
};

}  // namespace

SpeechDriver& directdriver() {
    static DirectDriver driver;
    return driver;
}

}  // namespace orvela::speech
