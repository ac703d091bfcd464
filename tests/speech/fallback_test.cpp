// The desktop service fails (lost, stalled, refusing): the user gets one error box for
// that failure and hears that the direct voice takes over; the game's texts go on in the
// direct voice, and back to the service once it answers again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/resourcelocalizer.h"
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
using testing::RecordingDesktopSpeech;
using testing::SpeechRecorder;

class FallbackTest : public ::testing::Test {
protected:
    ~FallbackTest() override { time.onStall = nullptr; }
    const std::string switched = localized(47);
    testing::VirtualTime time;
    testing::RecordingMessageBoxes boxes;
    SpeechRecorder recorder{SpeechRecorder::Engine::service};
};

// The text handed over as the service fails is said by the direct voice; so is every
// later one, each asking the service to try again, and keys bring no box.
TEST_F(FallbackTest, OneBoxOneAnnouncementAndTheTextsGoOnInTheDirectVoice) {
    recorder.service.fail();
    speech::speakandwait("prvá");
    EXPECT_THAT(boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá"));
    speech::stopspeech();
    speech::speakandwait("druhá");
    speech::stopspeech();
    speech::speak("tretia");
    time.processPending();
    EXPECT_THAT(boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá", "druhá", "tretia"));
    EXPECT_THAT(recorder.service.calls(), ElementsAre("say prvá", "retry", "retry"));
    EXPECT_FALSE(speech::servicedriver().answering());
    EXPECT_FALSE(speech::speaking());
}

TEST_F(FallbackTest, TheServiceSpeaksAgainOnceItAnswersAndANewFailureBringsANewBox) {
    recorder.service.fail();
    speech::speakandwait("prvá");
    recorder.service.answer();
    time.processPending();
    speech::speakandwait("druhá");
    EXPECT_TRUE(speech::servicedriver().answering());
    EXPECT_EQ(recorder.service.spoken().back(), "druhá");
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá"));
    EXPECT_EQ(boxes.errors.size(), 1u);

    recorder.service.fail();
    speech::speakandwait("tretia");
    EXPECT_EQ(boxes.errors.size(), 2u);
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "prvá", switched, "tretia"));
}

// The service fails while it speaks (it stopped answering, and its client gave up): the
// wait goes on in the direct voice, which says the text, and the game goes on in it.
TEST_F(FallbackTest, AServiceThatFailsMidTextHasTheDirectVoiceSayTheTextAndTheGameGoesOn) {
    recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
    bool failed = false;
    time.onStall = [&] {
        if (!failed && recorder.service.speaking()) {
            failed = true;
            recorder.service.fail();
        }
    };
    speech::speakandwait("Hra sa pýta.");
    ASSERT_TRUE(failed);
    EXPECT_THAT(boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(recorder.direct.texts(), ElementsAre(switched, "Hra sa pýta."));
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
    recorder.service.fail();
    time.processPending();
    EXPECT_THAT(boxes.errors, IsEmpty());
    EXPECT_THAT(recorder.direct.texts(), IsEmpty());
}

}  // namespace
}  // namespace orvela
