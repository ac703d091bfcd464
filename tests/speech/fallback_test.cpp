// The desktop service fails (cannot be reached again, stalls): the user gets one error
// box for that failure and hears that the direct voice takes over; the game's texts go
// on in the direct voice, and back to the service once it answers again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/resourcelocalizer.h"
#include "platform/testing/recordingmessageboxes.h"
#include "platform/testing/recordingspeechservice.h"
#include "platform/testing/recordingtts.h"
#include "platform/testing/virtualtime.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "support/speechrecorder.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingSpeechService;
using testing::SpeechRecorder;

class FallbackTest : public ::testing::Test {
protected:
    ~FallbackTest() override { time.onStall = nullptr; }
    // The service goes away and cannot be reached again.
    void loseTheService() {
        recorder.service.goAway();
        recorder.service.setReachable(false);
        recorder.service.clearCalls();
    }
    const std::string switched = localized(47);
    testing::VirtualTime time;
    testing::RecordingMessageBoxes boxes;
    SpeechRecorder recorder{SpeechRecorder::Engine::service};
};

TEST_F(FallbackTest, OneBoxOneAnnouncementAndTheTextsGoOnInTheDirectVoice) {
    loseTheService();
    speech::speakandwait("prvá");
    EXPECT_THAT(boxes.errors, ElementsAre("Class not registered"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá"));
    // Further texts and keys: no box, no new try of the service, every text heard.
    speech::stopspeech();
    speech::speakandwait("druhá");
    speech::stopspeech();
    speech::speak("tretia");
    time.processPending();
    EXPECT_THAT(boxes.errors, ElementsAre("Class not registered"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá", "druhá", "tretia"));
    EXPECT_THAT(recorder.service.calls(), ElementsAre("Connect"));
    EXPECT_FALSE(speech::servicedriver().answering());
}

TEST_F(FallbackTest, TheServiceSpeaksAgainOnceItAnswersAndANewFailureBringsANewBox) {
    loseTheService();
    speech::speakandwait("prvá");
    recorder.service.setReachable(true);
    time.advance(10000);
    speech::speakandwait("druhá");
    EXPECT_TRUE(speech::servicedriver().answering());
    EXPECT_EQ(recorder.service.texts().back(), "druhá");
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá"));
    EXPECT_EQ(boxes.errors.size(), 1u);

    loseTheService();
    speech::speakandwait("tretia");
    EXPECT_EQ(boxes.errors.size(), 2u);
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá", switched, "tretia"));
}

// The daemon stops answering while it speaks: the key's purge gets no answer, a second
// later the connection counts as lost and the wait ends; the next text cannot connect,
// and the direct voice says it.
TEST_F(FallbackTest, AServiceThatStallsMidTextEndsTheWaitAndTheGameGoesOnInTheDirectVoice) {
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
    EXPECT_THAT(boxes.errors, IsEmpty());

    speech::speakandwait("Ďalšia otázka.");
    EXPECT_THAT(boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "Ďalšia otázka."));
    for (int key = 0; key < 3; ++key) {
        speech::stopspeech();
        speech::speakandwait("Znova.");
    }
    EXPECT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(recorder.direct.texts().size(), 5u);
    EXPECT_FALSE(speech::speaking());
}

// Not in use, the service's failure is nobody's business.
TEST_F(FallbackTest, AFailureOfTheServiceNotInUseShowsNothing) {
    speech::useservice(false);
    speech::servicefailed("Class not registered");
    EXPECT_THAT(boxes.errors, IsEmpty());
    EXPECT_THAT(recorder.direct.texts(), IsEmpty());
}

}  // namespace
}  // namespace orvela
