// The screen review's character echo: the key name through the voice in use, a tone
// before a capital, on virtual time.
#include "keyboard/echochar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "keyboard/echokeys.h"
#include "model/settings.h"
#include "platform/files/codec.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/recordingdesktopspeech.h"
#include "platform/testing/virtualtime.h"
#include "speech/speechoutput.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using testing::RecordingDesktopSpeech;
using testing::SpeechRecorder;
using Strings = std::vector<std::string>;

class EchoTest : public ::testing::Test {
protected:
    EchoTest() { loadechokeystext("65=veľké á\r\n97=á\r\n66=bé\r\n0=nula\r\n200=\r\n"_cp); }
    ~EchoTest() override {
        time.onPass = nullptr;
        time.onStall = nullptr;
    }
    testing::VirtualTime time;
    testing::RecordingSound sounds;
};

// What echochar says, and whether the tone came before it: note 2000 (played at 64
// times the note) for 20 ms in octave 1.
TEST_F(EchoTest, SaysTheFirstCharactersNameWithAToneBeforeASingleCapital) {
    const Strings capitalTone = {"0 play snd11 looped 128000 Hz 0 cB", "20 stop snd11"};
    struct Case {
        std::string text;
        Strings spoken;
        bool tone;
    };
    const Case cases[] = {
        {"A", {"veľké á"_cp}, true},
        {"a", {"á"_cp}, false},
        {"AB", {"veľké á"_cp}, false},
        {std::string(1, '\0'), {}, false},
        {"", {}, false},
        {"Č"_cp, {}, true},       // a capital without a name: the tone alone
        {"\xC8x", {}, false},    // no name for the code
        {"ě"_cp, {}, false},
    };
    for (const auto& c : cases) {
        SpeechRecorder recorder;
        sounds.events.clear();
        std::size_t soundsBeforeSpeech = 0;
        recorder.direct.state().onText = [&](const std::string&) { soundsBeforeSpeech = sounds.events.size(); };
        echochar(c.text);
        EXPECT_EQ(recorder.direct.texts(), c.spoken) << codec::cp1250ToUtf8(c.text);
        EXPECT_EQ(sounds.timeline(), c.tone ? capitalTone : Strings{}) << codec::cp1250ToUtf8(c.text);
        if (c.tone && !c.spoken.empty()) {
            EXPECT_GT(soundsBeforeSpeech, 0u);
        }
        EXPECT_FALSE(speech::speaking());  // the direct voice is waited for
    }
}

TEST_F(EchoTest, AsksOnlyWhetherAVoiceIsReady) {
    {
        SpeechRecorder recorder;
        voiceallowed = false;  // the direct engine still echoes
        echochar("a");
        EXPECT_THAT(recorder.direct.texts(), ElementsAre("á"_cp));
        speech::useservice(false);  // no voice ready until one is opened again
        echochar("a");
        EXPECT_EQ(recorder.direct.texts().size(), 1u);
    }
    {
        SpeechRecorder recorder(SpeechRecorder::Engine::service);
        recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
        echochar("a");  // returns without waiting for the service
        EXPECT_THAT(recorder.service.calls(), ElementsAre("say markup " + "á"_cp));
    }
}

}  // namespace
}  // namespace orvela
