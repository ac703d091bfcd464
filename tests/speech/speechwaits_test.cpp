// The waits for speech never outlast the voice: a lost end event, a stalled service and
// a service that cannot be reached again all end them within their limits, on virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "platform/speechengines/comerror.h"
#include "platform/testing/recordingspeechservice.h"
#include "platform/testing/recordingtts.h"
#include "platform/testing/virtualtime.h"
#include "speech/speechoutput.h"
#include "speech/speechwait.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using testing::RecordingSpeechService;
using testing::RecordingTtsEngine;
using testing::SpeechRecorder;

class SpeechWaitTest : public ::testing::Test {
protected:
    ~SpeechWaitTest() override { time.onStall = nullptr; }
    // Nothing else happens: the clock moves on in steps of 100 ms.
    void letTimePass() {
        time.onStall = [this] { time.advance(100); };
    }
    // How long speakandwait(text) took on the virtual clock.
    std::int64_t timedWait(const std::string& text) {
        const std::int64_t start = time.nowMs();
        speech::speakandwait(text);
        return time.nowMs() - start;
    }
    testing::VirtualTime time;
};

// The voice began the text but its end never came: the wait ends once the voice has said
// nothing for as long as the text could take at the slowest rate, on either engine.
TEST_F(SpeechWaitTest, ALostEndEventEndsTheWaitAfterTheLongestTheTextCouldTake) {
    const std::string text = "Dlhá veta bez konca.";
    const std::int64_t longest = speech::longestspeech(text);
    for (const auto engine : {SpeechRecorder::Engine::service, SpeechRecorder::Engine::direct}) {
        SCOPED_TRACE(engine == SpeechRecorder::Engine::service ? "service" : "direct");
        SpeechRecorder recorder(engine);
        recorder.service.setReports(RecordingSpeechService::Reports::startOnly);
        recorder.direct.setReports(RecordingTtsEngine::Reports::startOnly);
        letTimePass();
        const std::int64_t waited = timedWait(text);
        EXPECT_GT(waited, longest);
        EXPECT_LE(waited, longest + 100);
        EXPECT_FALSE(speech::sapi5speaking);
        EXPECT_FALSE(speech::sapi4speaking);
    }
}

// A long text is not cut short: the limit grows with the text, and counts from the last
// thing the voice reported (a service busy with what was queued before starts it late).
TEST_F(SpeechWaitTest, TheLimitGrowsWithTheTextAndCountsFromTheVoicesLastReport) {
    EXPECT_LT(speech::longestspeech("a"), speech::longestspeech(std::string(200, 'a')));
    EXPECT_GE(speech::longestspeech(std::string(200, 'a')), 200 * 125);  // 8 characters a second at most

    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setReports(RecordingSpeechService::Reports::none);
    const std::string text = "Neskoro začatá veta.";
    const std::int64_t startsAt = speech::longestspeech(text) - 500;
    time.onStall = [&] {
        time.advance(100);
        if (time.nowMs() >= startsAt && !recorder.service.speaking()) recorder.service.startStream();
    };
    const std::int64_t waited = timedWait(text);
    EXPECT_GT(waited, startsAt + speech::longestspeech(text));
    EXPECT_FALSE(speech::sapi5speaking);
}

// The daemon stops answering (SIGSTOP) while a text is spoken. A key's purge gets no
// answer: a second later the connection counts as lost and the wait ends. The next text
// connects again, which the stalled daemon holds for a second before it counts as not
// reachable: the service error, and no wait left behind.
TEST_F(SpeechWaitTest, AStalledServiceEndsTheWaitWithinASecondOfAKeyAndTheNextTextFailsWithinASecond) {
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setReports(RecordingSpeechService::Reports::startOnly);
    std::int64_t keyAt = -1;
    time.onStall = [&] {
        if (keyAt < 0 && recorder.service.speaking()) {
            recorder.service.stall();
            keyAt = time.nowMs();
            speech::stopspeech();  // the key returns at once, answered or not
        }
    };
    speech::speakandwait("Hra sa pýta.");
    ASSERT_GE(keyAt, 0);
    EXPECT_LE(time.nowMs() - keyAt, 1000);
    EXPECT_FALSE(speech::sapi5speaking);

    const std::int64_t before = time.nowMs();
    try {
        speech::speakandwait("Ďalšia otázka.");
        ADD_FAILURE() << "spoke to a stalled service";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), CO_E_SERVER_EXEC_FAILURE);
    }
    EXPECT_LE(time.nowMs() - before, 1000);
    EXPECT_FALSE(speech::sapi5speaking);
    EXPECT_NO_THROW(speech::stopspeech());
    EXPECT_THAT(recorder.service.calls(), ElementsAre("Speak 1 Hra sa pýta.", "Speak 2 ", "Connect"));

    // Answering again: the next text connects and is spoken.
    recorder.service.resume();
    recorder.service.setReports(RecordingSpeechService::Reports::automatic);
    speech::speakandwait("Znova.");
    EXPECT_EQ(recorder.spoken().back(), "Znova.");
}

}  // namespace
}  // namespace orvela
