// The voices and settings behind the driver interface, against the strict doubles of
// both engines: what each driver lists, opens and sets, and what reaches the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/speechengines/comerror.h"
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

TEST(VoiceDriver, ListsTheEnginesVoicesInItsOrder) {
    SpeechRecorder recorder;
    recorder.direct.modes() = {{"id-eva", "Eva"}, {"id-jakub", "Jakub"}, {"id-zuzana", "Zuzana"}};
    recorder.direct.clearCalls();
    EXPECT_THAT(speech::voicedriver().voices(), ElementsAre("Eva", "Jakub", "Zuzana"));
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("Reset", "Next", "Next", "Next", "Next"));
}

// Each supported setting is reported once, in the order rate, pitch, volume; the volume
// as the left channel's level divided by 256; an unsupported one not at all.
TEST(VoiceDriver, OpensTheSelectedVoiceAndReportsItsSettings) {
    struct Case {
        bool pitchSupported;
        std::vector<Shown> shown;
    };
    const Case cases[] = {
        {true,
         {{VoiceSetting::rate, {80, 390, 175}}, {VoiceSetting::pitch, {50, 350, 100}},
          {VoiceSetting::volume, {0, 255, 128}}}},
        {false, {{VoiceSetting::rate, {80, 390, 175}}, {VoiceSetting::volume, {0, 255, 128}}}},
    };
    for (const auto& c : cases) {
        SpeechRecorder recorder;
        recorder.direct.speed() = {true, 80, 390, 175};
        recorder.direct.pitch().supported = c.pitchSupported;
        recorder.direct.volume().value = 0x000080FFu;
        speech::SpeechDriver& driver = speech::voicedriver();
        driver.selectvoice(1);
        recorder.direct.clearCalls();
        bool opened = false;
        EXPECT_EQ(openSelected(driver, opened), c.shown) << c.pitchSupported;
        EXPECT_TRUE(opened);
        EXPECT_EQ(recorder.direct.calls()[1], "Select sk");
        EXPECT_EQ(recorder.direct.calls().back(), "Register");
        EXPECT_EQ(recorder.direct.speed().value, 175u);  // the probe put the value back
    }
}

// A new value reaches the open voice as its control tag at once; the dialog's cut
// resets the audio even before the voice reported any (unlike the keys' stop).
TEST(VoiceDriver, SettingsReachTheOpenVoiceAsControlTags) {
    const std::tuple<VoiceSetting, std::int64_t, std::string> cases[] = {
        {VoiceSetting::rate, 120, "Inject \\Spd=120\\"},
        {VoiceSetting::pitch, 60, "Inject \\Pit=60\\"},
        {VoiceSetting::volume, 255, "Inject \\Vol=65280\\"},
        {VoiceSetting::volume, 0, "Inject \\Vol=0\\"},
    };
    SpeechRecorder recorder;
    for (const auto& [setting, value, call] : cases) {
        recorder.direct.clearCalls();
        speech::voicedriver().set(setting, value);
        EXPECT_THAT(recorder.direct.calls(), ElementsAre(call));
    }
    recorder.direct.clearCalls();
    speech::stopspeech();
    speech::voicedriver().cutoff();
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("AudioReset"));
    recorder.direct.failWith("Inject", E_FAIL);
    EXPECT_THROW(speech::voicedriver().set(VoiceSetting::rate, 100), ComError);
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
    speech::SpeechDriver* const drivers[] = {&speech::silentdriver(), &speech::servicedriver()};
    for (speech::SpeechDriver* driver : drivers) {
        EXPECT_THAT(driver->voices(), IsEmpty());
        bool opened = true;
        EXPECT_THAT(openSelected(*driver, opened), IsEmpty());
        EXPECT_FALSE(opened);
        driver->selectvoice(0);
        driver->set(VoiceSetting::rate, 120);
        driver->cutoff();
    }
    EXPECT_THAT(withService.service.calls(), IsEmpty());
    EXPECT_THAT(withService.direct.calls(), IsEmpty());
}

// The dialog serves the direct engine: while the service speaks, the voices it lists and
// sets are still the direct engine's; without that engine it has none.
TEST(VoiceDriver, TheDialogsDriverIsTheDirectEnginesWhateverSpeaks) {
    {
        SpeechRecorder recorder(SpeechRecorder::Engine::service);
        EXPECT_EQ(&speech::speechdriver(), &speech::servicedriver());
        EXPECT_EQ(&speech::voicedriver(), &speech::directdriver());
        EXPECT_THAT(speech::voicedriver().voices(), ElementsAre("Czech", "Slovak"));
    }
    RecordingTtsEngine engine;
    engine.failWith("CreateEnumerator", REGDB_E_CLASSNOTREG);
    speech::freshspeech();
    speech::preparesapi4();
    EXPECT_EQ(&speech::voicedriver(), &speech::silentdriver());
    speech::freshspeech();
}

}  // namespace
}  // namespace orvela
