/*
 * Drives the espeak-ng voice in the process through the tts engine. prepare opens the sound output
 * and lists the voices, and selectvoice records one. openvoice opens that voice on the output and
 * reports its rate, pitch and volume limits. say hands texts to the open voice and counts those
 * not yet ended. kSettings pairs each dialog setting with the engine's.
 */
#include "platform/system/eventpump.h"
#include "speech/drivers.h"

namespace orvela::speech {
namespace {

// The dialog's settings and the engine's, in the same order and units.
struct SettingPair {
    VoiceSetting shown;
    tts::Setting engine;
};
constexpr SettingPair kSettings[] = {
    {VoiceSetting::rate, tts::Setting::rate},
    {VoiceSetting::pitch, tts::Setting::pitch},
    {VoiceSetting::volume, tts::Setting::volume},
};

}  // namespace

void DirectDriver::say(const std::string& text, TextDone done) {
    if (!voice_) {
        // Without a voice, done is posted to run later with failed, so it does not run inside say.
        eventPump().post([done = std::move(done)] {
            if (done) done(TextEnd::failed);
        });
        return;
    }
    ++*inhand_;
    // The completion holds its own share of the counter, so decrementing it stays valid even after
    // this driver is gone.
    voice_->say(text, [inhand = inhand_, done = std::move(done)](TextEnd end) {
        --*inhand;
        if (done) done(end);
    });
}

void DirectDriver::cutoff() {
    if (voice_) voice_->cutoff();
}

bool DirectDriver::openvoice(const SettingShown& shown) {
    if (!available() || !chosen_) return false;
    // The old voice goes first, so if open throws, no voice is left open.
    voice_.reset();
    voice_ = tts::engine().open(*chosen_, output_);
    for (const SettingPair& setting : kSettings) {
        const auto range = voice_->range(setting.engine);
        // A setting without a range is not reported, and shown may be empty.
        if (range && shown) shown(setting.shown, {range->lo, range->hi, voice_->value(setting.engine)});
    }
    return true;
}

void DirectDriver::set(VoiceSetting setting, std::int64_t value) {
    if (!voice_) return;
    for (const SettingPair& pair : kSettings)
        if (pair.shown == setting) voice_->set(pair.engine, static_cast<int>(value));
}

void DirectDriver::prepare() {
    voice_.reset();
    chosen_.reset();
    listed_.clear();
    output_ = tts::engine().openOutput();
    // Without an output, listed_ stays empty, so available() is false and openvoice refuses.
    if (!output_) return;
    for (const tts::VoiceInfo& voice : tts::engine().voices()) listed_.push_back({voice.id, voice.name});
}

bool DirectDriver::canspeak() const { return available() && tts::engine().canSpeak(); }

}  // namespace orvela::speech
