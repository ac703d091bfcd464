// The voices and settings behind the driver interface, against the strict doubles of
// both engines: what each driver lists, opens and sets, and what reaches the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/recordingtts.h"
#include "speech/drivers.h"
#include "speech/speechdriver.h"
#include "speech/speechoutput.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using speech::SettingRange;
using speech::VoiceSetting;
using testing::RecordingTtsEngine;
using testing::SpeechRecorder;

struct Shown {
    VoiceSetting setting;
    SettingRange range;
    bool operator==(const Shown& other) const {
        return setting == other.setting && range.lo == other.range.lo && range.hi == other.range.hi &&
               range.current == other.range.current;
    }
};

std::vector<Shown> openSelected(speech::SpeechDriver& driver, bool& opened) {
    std::vector<Shown> shown;
    opened = driver.openvoice([&](VoiceSetting setting, const SettingRange& range) { shown.push_back({setting, range}); });
    return shown;
}

std::vector<std::string> names(const std::vector<speech::VoiceEntry>& voices) {
    std::vector<std::string> out;
    for (const auto& voice : voices) out.push_back(voice.name);
    return out;
}

TEST(VoiceDriver, ListsTheEnginesVoicesInItsOrderWithTheirIdentifiers) {
    SpeechRecorder recorder;
    recorder.direct.voiceList() = {{"id-eva", "Eva"}, {"id-jakub", "Jakub"}, {"id-zuzana", "Zuzana"}};
    speech::preparesapi4();
    EXPECT_THAT(names(speech::voicedriver().voices()), ElementsAre("Eva", "Jakub", "Zuzana"));
    speech::capturevoicemodeat(2);
    recorder.direct.clearCalls();
    speech::openvoice();
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("open id-zuzana"));
}

// Each setting the voice has is reported once, in the order rate, pitch, volume, with
// the engine's limits and value; one it lacks not at all.
TEST(VoiceDriver, OpensTheSelectedVoiceAndReportsItsSettings) {
    struct Case {
        bool pitchSupported;
        std::vector<Shown> shown;
    };
    const Case cases[] = {
        {true,
         {{VoiceSetting::rate, {80, 390, 175}}, {VoiceSetting::pitch, {50, 250, 150}},
          {VoiceSetting::volume, {0, 255, 128}}}},
        {false, {{VoiceSetting::rate, {80, 390, 175}}, {VoiceSetting::volume, {0, 255, 128}}}},
    };
    for (const auto& c : cases) {
        SpeechRecorder recorder;
        recorder.direct.setting(tts::Setting::rate) = {true, 80, 390, 175};
        recorder.direct.setting(tts::Setting::pitch).supported = c.pitchSupported;
        recorder.direct.setting(tts::Setting::volume).value = 128;
        speech::SpeechDriver& driver = speech::voicedriver();
        driver.selectvoice("sk");
        recorder.direct.clearCalls();
        bool opened = false;
        EXPECT_EQ(openSelected(driver, opened), c.shown) << c.pitchSupported;
        EXPECT_TRUE(opened);
        EXPECT_THAT(recorder.direct.calls(), ElementsAre("open sk"));
    }
}

// A new value reaches the open voice as a number at once, for the texts that follow.
TEST(VoiceDriver, SettingsReachTheOpenVoiceAsNumbers) {
    const std::tuple<VoiceSetting, std::int64_t, std::string> cases[] = {
        {VoiceSetting::rate, 120, "set rate 120"},
        {VoiceSetting::pitch, 60, "set pitch 60"},
        {VoiceSetting::volume, 255, "set volume 255"},
        {VoiceSetting::volume, 0, "set volume 0"},
    };
    SpeechRecorder recorder;
    for (const auto& [setting, value, call] : cases) {
        recorder.direct.clearCalls();
        speech::voicedriver().set(setting, value);
        EXPECT_THAT(recorder.direct.calls(), ElementsAre(call));
    }
    EXPECT_EQ(recorder.direct.setting(tts::Setting::rate).value, 120);
}

// Listed but not yet opened: nothing to set, cut or open without a chosen voice.
TEST(VoiceDriver, BeforeAVoiceIsOpenNothingReachesTheEngine) {
    RecordingTtsEngine engine;
    speech::freshspeech();
    speech::preparesapi4();
    engine.clearCalls();
    speech::SpeechDriver& driver = speech::voicedriver();
    driver.set(VoiceSetting::pitch, 60);
    driver.cutoff();
    bool opened = true;
    EXPECT_THAT(openSelected(driver, opened), IsEmpty());
    EXPECT_FALSE(opened);
    EXPECT_THAT(engine.calls(), IsEmpty());
    speech::freshspeech();
}

// The drivers without voices of their own: no engine at all, and the desktop service,
// whose voice and settings are the desktop's. Neither is asked anything.
TEST(VoiceDriver, DriversWithoutVoicesListNothingAndTakeNoSetting) {
    SpeechRecorder withService(SpeechRecorder::Engine::service);
    withService.direct.clearCalls();
    withService.service.clearCalls();
    speech::SpeechDriver* const drivers[] = {&speech::silentdriver(), &speech::servicedriver()};
    for (speech::SpeechDriver* driver : drivers) {
        EXPECT_THAT(driver->voices(), IsEmpty());
        bool opened = true;
        EXPECT_THAT(openSelected(*driver, opened), IsEmpty());
        EXPECT_FALSE(opened);
        driver->selectvoice("sk");
        driver->set(VoiceSetting::rate, 120);
    }
    EXPECT_THAT(withService.service.calls(), IsEmpty());
    EXPECT_THAT(withService.direct.calls(), IsEmpty());
}

// The dialog serves the direct engine: while the service speaks, the voices it lists and
// sets are still the direct engine's; without that engine it has none.
TEST(VoiceDriver, TheDialogsDriverIsTheDirectEnginesWhateverSpeaks) {
    {
        SpeechRecorder recorder(SpeechRecorder::Engine::service);
        EXPECT_TRUE(speech::serviceinuse());
        EXPECT_EQ(&speech::voicedriver(), &speech::directdriver());
        EXPECT_THAT(names(speech::voicedriver().voices()), ElementsAre("Czech", "Slovak"));
    }
    RecordingTtsEngine engine;
    engine.failWith("voices");
    speech::freshspeech();
    speech::preparesapi4();
    EXPECT_EQ(&speech::voicedriver(), &speech::silentdriver());
    speech::freshspeech();
}

}  // namespace
}  // namespace orvela
