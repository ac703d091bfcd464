// How long the waits for speech last, on virtual time: the direct voice's wait lasts as
// long as its text, however slow; only the desktop service's texts, whose end can be
// lost, have a limit, each its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/codec.h"
#include "platform/testing/recordingspeechservice.h"
#include "platform/testing/recordingtts.h"
#include "platform/testing/virtualtime.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using testing::RecordingSpeechService;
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

// The service began the text but its end never came: the wait ends once the text's own
// limit is over.
TEST_F(SpeechWaitTest, AServiceTextWhoseEndIsLostEndsAtItsOwnLimit) {
    const std::string text = codec::utf8ToCp1250("Dlhá veta bez konca.");
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setReports(RecordingSpeechService::Reports::startOnly);
    time.onStall = [&] { time.advance(100); };
    const std::int64_t waited = timedWait(text);
    EXPECT_GT(waited, speech::longestspeech(text));
    EXPECT_LE(waited, speech::longestspeech(text) + 100);
    EXPECT_FALSE(speech::speaking());
}

// The limit of an earlier text ends that text alone: the wait for the next goes on to
// its own limit.
TEST_F(SpeechWaitTest, AnEarlierTextsLimitDoesNotEndTheNextTextsWait) {
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setReports(RecordingSpeechService::Reports::none);
    speech::speak("a");
    time.onStall = [&] { time.advance(100); };
    const std::string longer = "Toto je dlhšia veta, ktorú služba nikdy neukončí.";
    EXPECT_GT(timedWait(longer), speech::longestspeech(longer));
}

// Numbers and times are read as words: each limit is well above what the slowest Slovak
// voice was measured to take.
TEST(SpeechLimit, NumbersAndTimesAreCountedAsTheWordsTheyAreReadAs) {
    const std::pair<const char*, std::int64_t> measured[] = {
        {"1234", 3700},
        {"12:34", 3150},
        {"riadok 12, stĺpec 45", 5200},
        {"1234567890 1234567890 1234567890", 10200},
    };
    for (const auto& [text, ms] : measured)
        EXPECT_GE(speech::longestspeech(codec::utf8ToCp1250(text)), ms * 3 / 2) << text;
    EXPECT_GT(speech::longestspeech("1234"), speech::longestspeech("abcd"));
}

}  // namespace
}  // namespace orvela
