// How long the waits for speech last, on virtual time: the direct voice's wait lasts as
// long as its text, however slow; a desktop service's text ends its own wait alone, also
// when its client gives it up at its time limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/codec.h"
#include "platform/testing/recordingdesktopspeech.h"
#include "platform/testing/recordingmessageboxes.h"
#include "platform/testing/recordingtts.h"
#include "platform/testing/virtualtime.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using desktopspeech::TextEnd;
using testing::RecordingDesktopSpeech;
using testing::RecordingTtsEngine;
using testing::SpeechRecorder;

class SpeechWaitTest : public ::testing::Test {
protected:
    ~SpeechWaitTest() override { time.onStall = nullptr; }
    // How long speakandwait(text) took on the virtual clock.
    std::int64_t timedWait(const std::string& text) {
        const std::int64_t start = time.nowMs();
        speech::speakandwait(text);
        return time.nowMs() - start;
    }
    testing::VirtualTime time;
};

// A text at the slowest speed takes as long as it takes: no limit ends its wait early,
// and the next text is not handed over while it is still heard.
TEST_F(SpeechWaitTest, TheDirectVoicesWaitLastsAsLongAsItsTextHoweverSlow) {
    SpeechRecorder recorder;
    recorder.direct.setReports(RecordingTtsEngine::Reports::held);
    constexpr std::int64_t kHeardMs = 120000;
    time.onStall = [&] {
        time.advance(1000);
        if (time.nowMs() >= kHeardMs) recorder.direct.finishText();
    };
    EXPECT_GE(timedWait(codec::utf8ToCp1250("riadok 12, stĺpec 45")), kHeardMs);
    EXPECT_EQ(recorder.direct.texts().size(), 1u);
    EXPECT_FALSE(speech::speaking());
}

// The client gives up an earlier text at its limit: that ends no other wait, the service
// still counts as answering, and nothing is said again in another voice.
TEST_F(SpeechWaitTest, AnEarlierTextGivenUpAtItsLimitEndsNoOtherWait) {
    testing::RecordingMessageBoxes boxes;
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
    speech::speak("a");
    int stalls = 0;
    bool endedEarly = false;
    time.onStall = [&] {
        recorder.service.endText(++stalls == 1 ? TextEnd::failed : TextEnd::spoken);
    };
    time.onPass = [&] { endedEarly = endedEarly || (stalls == 1 && !speech::speaking()); };
    speech::speakandwait("Toto je dlhšia veta, ktorú služba ukončí až potom.");
    time.onPass = nullptr;
    EXPECT_EQ(stalls, 2) << "the wait ended with the earlier text";
    EXPECT_FALSE(endedEarly);
    EXPECT_TRUE(speech::servicedriver().answering());
    EXPECT_THAT(recorder.direct.texts(), IsEmpty());
    EXPECT_THAT(boxes.errors, IsEmpty());
}

// The text's own limit, given up alone, ends its wait: the game goes on.
TEST_F(SpeechWaitTest, AServiceTextGivenUpAtItsLimitEndsItsWait) {
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
    time.onStall = [&] { recorder.service.endText(TextEnd::failed); };
    speech::speakandwait("Dlhá veta bez konca.");
    EXPECT_FALSE(speech::speaking());
    EXPECT_THAT(recorder.service.calls(), ElementsAre("say Dlhá veta bez konca."));
}

}  // namespace
}  // namespace orvela
