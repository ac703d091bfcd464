// The speech operations against recording doubles of both engines, on virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/settings.h"
#include "platform/speechengines/speecherror.h"
#include "platform/testing/recordingmessageboxes.h"
#include "platform/testing/recordingdesktopspeech.h"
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
using testing::RecordingTtsEngine;
using testing::SpeechRecorder;
using Strings = std::vector<std::string>;

// TearDown clears both hooks of the virtual clock, whose lambdas capture locals of the test body
// by reference and must not outlive them.
class SpeechTest : public ::testing::Test {
protected:
    void TearDown() override {
        time.onPass = nullptr;
        time.onStall = nullptr;
    }
    testing::VirtualTime time;
};

// Each fault's message is the system's text for it, and fault() gives back the fault passed in.
TEST(SpeechErrorText, EachFaultHasTheSystemsText) {
    const std::pair<SpeechFault, std::string> cases[] = {
        {SpeechFault::unspecified, "Unspecified error"},
        {SpeechFault::notImplemented, "Not implemented"},
        {SpeechFault::badParameter, "The parameter is incorrect"},
    };
    for (const auto& [fault, text] : cases) {
        const SpeechError error(fault);
        EXPECT_EQ(error.what(), text);
        EXPECT_EQ(error.fault(), fault);
    }
}

// preparesapi4 asks for a sound output and then for voices. A failing output stops before voices
// are asked for, and either failure leaves the direct engine unavailable without raising.
TEST_F(SpeechTest, PrepareHoldsTheEngineOnlyWithASoundOutputAndVoices) {
    struct Case {
        const char* failing;
        bool available;
        Strings calls;
    };
    const Case cases[] = {
        {"", true, {"openOutput", "voices"}},
        {"openOutput", false, {"openOutput"}},
        {"voices", false, {"openOutput", "voices"}},
    };
    for (const auto& c : cases) {
        RecordingTtsEngine engine;
        // An empty failing name means every call succeeds.
        if (*c.failing) engine.failWith(c.failing);
        // freshspeech before each case drops what the last case left; the call after the loop
        // keeps the local engine's state out of later tests.
        speech::freshspeech();
        EXPECT_NO_THROW(speech::preparesapi4());
        EXPECT_EQ(speech::directavailable(), c.available) << c.failing;
        EXPECT_EQ(engine.calls(), c.calls) << c.failing;
    }
    speech::freshspeech();
}

TEST_F(SpeechTest, PrepareAgainDropsTheOpenVoice) {
    SpeechRecorder recorder;
    // The recorder starts with a direct voice open. Preparing again closes it and forgets the
    // chosen voice, while the engine stays available.
    ASSERT_TRUE(speech::directdriver().voiceopen());
    speech::preparesapi4();
    EXPECT_FALSE(speech::directdriver().voiceopen());
    EXPECT_FALSE(speech::directdriver().chosenvoice());
    EXPECT_TRUE(speech::directavailable());
}

// Which engine hears a text depends on the engine in use, voiceallowed and the text.
TEST_F(SpeechTest, SpeakAndSpeakAndWaitGates) {
    struct Case {
        SpeechRecorder::Engine engine;
        bool allowed;
        std::string text;
        Strings speakCalls;      // calls of speak(text)
        Strings speakWaitCalls;  // calls of speakandwait(text)
    };
    using E = SpeechRecorder::Engine;
    // The direct engine says nothing for an empty text or when voiceallowed is false. The service
    // ignores voiceallowed, and an empty text reaches it through speak as "say " but not through
    // speakandwait.
    const Case cases[] = {
        {E::direct, true, "ahoj", {"say ahoj"}, {"say ahoj"}},
        {E::direct, true, "", {}, {}},
        {E::direct, false, "ahoj", {}, {}},
        {E::service, true, "ahoj", {"say ahoj"}, {"say ahoj"}},
        {E::service, true, "", {"say "}, {}},
        {E::service, false, "ahoj", {"say ahoj"}, {"say ahoj"}},
    };
    for (const auto& c : cases) {
        SpeechRecorder recorder(c.engine);
        voiceallowed = c.allowed;
        // Gathers the direct engine's calls, then the service's, and clears both, so each check
        // sees only the calls of one operation.
        auto calls = [&] {
            Strings all = recorder.direct.calls();
            for (const auto& call : recorder.service.calls()) all.push_back(call);
            recorder.direct.clearCalls();
            recorder.service.clearCalls();
            return all;
        };
        speech::speak(c.text);
        EXPECT_EQ(calls(), c.speakCalls) << "speak '" << c.text << "' allowed " << c.allowed;
        // Lets the text of speak end first, so speakandwait does not start while that text is
        // still in hand.
        time.waitUntil([] { return !speech::speaking(); });
        speech::speakandwait(c.text);
        EXPECT_EQ(calls(), c.speakWaitCalls) << "speakandwait '" << c.text << "' allowed " << c.allowed;
        EXPECT_FALSE(speech::speaking());
    }
}

// The wait lasts exactly as long as its own text: the end of a text handed over before
// it (a late end) does not end it, on either engine.
TEST_F(SpeechTest, AWaitEndsAtItsOwnTextsEndNotAtAnEarlierTexts) {
    for (const auto engine : {SpeechRecorder::Engine::direct, SpeechRecorder::Engine::service}) {
        SCOPED_TRACE(engine == SpeechRecorder::Engine::direct ? "direct" : "service");
        SpeechRecorder recorder(engine);
        // Neither engine ends a text by itself here; each stall of the virtual clock ends one
        // text, counted in ends.
        recorder.direct.setReports(RecordingTtsEngine::Reports::held);
        recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
        speech::speak("prvý");
        int ends = 0;
        bool endedEarly = false;
        time.onStall = [&] {
            ++ends;
            if (engine == SpeechRecorder::Engine::direct) {
                recorder.direct.finishText();
            } else {
                recorder.service.endText();
            }
        };
        // After the first end only prvý has finished, so speaking() turning false at that point
        // would mean the wait ended early.
        time.onPass = [&] { endedEarly = endedEarly || (ends == 1 && !speech::speaking()); };
        speech::speakandwait("druhý");
        // onPass captures this loop body's locals, so it is cleared before they go. onStall is
        // replaced by the next engine's case and cleared in TearDown.
        time.onPass = nullptr;
        EXPECT_EQ(ends, 2) << "the wait ended with the first text";
        EXPECT_FALSE(endedEarly);
        EXPECT_THAT(recorder.spoken(), ElementsAre("prvý", "druhý"));
    }
}

TEST_F(SpeechTest, SpeakDoesNotWait) {
    SpeechRecorder recorder;
    speech::speak("raz");
    speech::speak("dva");
    EXPECT_THAT(recorder.spoken(), ElementsAre("raz", "dva"));
    EXPECT_TRUE(speech::speaking());  // nothing handled yet: no pass ran
    time.processPending();
    EXPECT_FALSE(speech::speaking());
}

// A key cuts the direct voice off whether or not its audio has begun; an idle voice is
// not called.
TEST_F(SpeechTest, StopSpeechCutsTheDirectVoiceOffOnlyWhileATextIsInHand) {
    SpeechRecorder recorder;
    recorder.direct.setReports(RecordingTtsEngine::Reports::held);
    // With nothing in hand, the direct voice gets no call.
    speech::stopspeech();
    EXPECT_THAT(recorder.direct.calls(), IsEmpty());
    speech::speak("dlhý text");
    speech::stopspeech();
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("say dlhý text", "cutoff"));
    EXPECT_TRUE(speech::speaking());  // the text ends at the next pass, cut off
    time.processPending();
    EXPECT_FALSE(speech::speaking());
}

TEST_F(SpeechTest, StopSpeechOfTheServiceAlwaysPurges) {
    // The service is sent cancel even with no text in hand.
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    speech::stopspeech();
    EXPECT_THAT(recorder.service.calls(), ElementsAre("cancel"));
}

TEST_F(SpeechTest, StopSpeechNeedsAVoiceReady) {
    SpeechRecorder recorder;
    recorder.direct.setReports(RecordingTtsEngine::Reports::held);
    speech::speak("text");
    speech::useservice(false);  // switched off: no voice ready until one is opened again
    // After useservice(false) no voice is ready, so no cutoff reaches the held text.
    speech::stopspeech();
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("say text"));
}

// A key's stopspeech ends the wait in progress; a handler that speaks nests a second wait.
TEST_F(SpeechTest, NestedWaitsEndWhenKeysCutTheSpeechOff) {
    SpeechRecorder recorder;
    recorder.direct.setReports(RecordingTtsEngine::Reports::held);
    bool firstKey = false;
    bool secondKey = false;
    // The keys come while the waits have nothing else to handle.
    time.onStall = [&] {
        // The first key cuts prvý off and speaks vnorený in a nested wait. The second key comes
        // once both texts are spoken and cuts vnorený off, after which both waits return.
        if (!firstKey) {
            firstKey = true;
            speech::stopspeech();
            speech::speakandwait("vnorený");
        } else if (!secondKey && recorder.spoken().size() == 2) {
            secondKey = true;
            speech::stopspeech();
        }
    };
    speech::speakandwait("prvý");
    EXPECT_TRUE(secondKey);
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("say prvý", "cutoff", "say vnorený", "cutoff"));
    EXPECT_FALSE(speech::speaking());
}

TEST_F(SpeechTest, ServiceWaitEndsWhenAKeyCutsTheTextOff) {
    SpeechRecorder recorder(SpeechRecorder::Engine::service);
    recorder.service.setEnds(RecordingDesktopSpeech::Ends::manual);
    bool keyPressed = false;
    // The key comes at the first stall; its cancel ends the service text and with it the wait.
    time.onStall = [&] {
        if (!keyPressed) {
            keyPressed = true;
            speech::stopspeech();
        }
    };
    speech::speakandwait("dlhá veta");
    EXPECT_TRUE(keyPressed);
    EXPECT_FALSE(speech::speaking());
    EXPECT_THAT(recorder.service.calls(), ElementsAre("say dlhá veta", "cancel"));
}

// A text the direct voice cannot say ends as failed: the wait ends, nothing is raised.
TEST_F(SpeechTest, ATextTheVoiceFailsOnEndsItsWait) {
    SpeechRecorder recorder;
    // The failed text ends its wait without raising.
    recorder.direct.failWith("say");
    EXPECT_NO_THROW(speech::speakandwait("text"));
    EXPECT_FALSE(speech::speaking());
}

TEST_F(SpeechTest, AVoiceThatCannotBeOpenedRaisesItsErrorAndLeavesNoVoice) {
    SpeechRecorder recorder;
    speech::useservice(false);
    // Opening fails with the unspecified fault: openvoice raises it as a SpeechError and leaves
    // neither an open voice nor a ready one.
    recorder.direct.failWith("open", SpeechFault::unspecified);
    try {
        speech::openvoice();
        FAIL() << "no error raised";
    } catch (const SpeechError& error) {
        EXPECT_STREQ(error.what(), "Unspecified error");
    }
    EXPECT_FALSE(speech::directdriver().voiceopen());
    EXPECT_FALSE(speech::voiceready());
}

TEST_F(SpeechTest, OpeningWithoutAnEngineOrAChosenVoiceCallsNothing) {
    RecordingTtsEngine engine;
    speech::freshspeech();
    // After freshspeech there is no engine, so openvoice does nothing.
    EXPECT_NO_THROW(speech::openvoice());
    speech::preparesapi4();
    engine.clearCalls();
    EXPECT_NO_THROW(speech::openvoice());  // no voice chosen yet
    EXPECT_THAT(engine.calls(), IsEmpty());
    EXPECT_FALSE(speech::voiceready());
    voiceallowed = true;
    EXPECT_NO_THROW(speech::speakandwait("nič"));
    EXPECT_NO_THROW(speech::stopspeech());
    EXPECT_THAT(engine.calls(), IsEmpty());
    // Resets the engine state and voiceallowed so they do not carry into later tests.
    speech::freshspeech();
    voiceallowed = false;
}

TEST_F(SpeechTest, CaptureChoosesTheVoiceAtTheIndexByItsIdentifier) {
    SpeechRecorder recorder;
    // Index 1 of the recorder's voices is chosen and kept by its identifier, sk, which openvoice
    // then opens.
    speech::capturevoicemodeat(1);
    ASSERT_TRUE(speech::directdriver().chosenvoice());
    EXPECT_EQ(*speech::directdriver().chosenvoice(), "sk");
    speech::openvoice();
    EXPECT_THAT(recorder.direct.calls(), ElementsAre("open sk"));
}

TEST(TickSpacing, TenthOfTheRangeWithHalvesToEven) {
    // The spacing is a tenth of hi - lo with halves rounded to even: 25 gives 2.5 → 2, 35 gives
    // 3.5 → 4, 255 gives 25.5 → 26, and 4 gives 0.4 → 0.
    const std::tuple<int, int, int> cases[] = {
        {50, 400, 35}, {0, 25, 2}, {0, 35, 4}, {0, 15, 2}, {0, 10, 1}, {0, 4, 0}, {-100, 100, 20}, {0, 255, 26},
    };
    for (const auto& [lo, hi, spacing] : cases) EXPECT_EQ(speech::tickspacing(lo, hi), spacing) << lo << ".." << hi;
}

}  // namespace
}  // namespace orvela
