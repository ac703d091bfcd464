// The engines' set-up at start-up: the desktop speech service only when it is in use,
// and the direct engine's voices whatever becomes of the service.
#include <QListWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/mainwindow.h"
#include "app/windows.h"
#include "model/resourcelocalizer.h"
#include "platform/system/eventpump.h"
#include "speech/speechoutput.h"
#include "dialogs/voicedialog.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SpeechSetupTest : public testing::AppFixture {
protected:
    ~SpeechSetupTest() override { destroywindows(); }
    QStringList voices() const {
        QStringList names;
        for (int i = 0; i < Form4->voicelist->count(); ++i) names << Form4->voicelist->item(i)->text();
        return names;
    }
};

// Not in use: an unreachable service is never contacted, no box is shown, and the saved
// direct voice is found among the listed ones and speaks at Start.
TEST_F(SpeechSetupTest, AServiceNotInUseIsNotContactedAndCostsNothing) {
    writeFile("orvela.ini", "[voice]\nvoiceallowed=1\n[Voice]\nperson=Slovak\n");
    speechService.fail();
    createwindows();
    EXPECT_THAT(speechService.calls(), IsEmpty());
    EXPECT_THAT(boxes.errors, IsEmpty());
    EXPECT_EQ(voices(), (QStringList{"Czech", "Slovak"}));
    setprogram([] { speech::speakandwait("hra"); });
    Form1->StartsubmenuClick();
    EXPECT_THAT(boxes.errors, IsEmpty());
    EXPECT_THAT(boxes.messages, IsEmpty());
    EXPECT_EQ(speechEngine.texts().front(), "hra");
    EXPECT_THAT(speechService.calls(), IsEmpty());
}

// In use: it is contacted at start-up, and when it cannot be reached its error is shown
// once, the user hears that the direct voice speaks, and the game is heard in it; the
// direct engine's voices are listed all the same.
TEST_F(SpeechSetupTest, AServiceInUseThatCannotBeReachedShowsItsErrorOnceAndTheDirectVoiceSpeaks) {
    writeFile("orvela.ini", "[voice]\nvoiceallowed=1\n[Voice]\nsapi5=1\n");
    speechService.fail();
    createwindows();
    eventPump().processPending();
    EXPECT_THAT(speechService.calls(), ElementsAre("open"));
    EXPECT_THAT(boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_EQ(voices(), (QStringList{"Czech", "Slovak"}));
    setprogram([] { speech::speakandwait("hra"); });
    Form1->StartsubmenuClick();
    EXPECT_EQ(boxes.errors.size(), 1u);
    EXPECT_THAT(speechEngine.texts(), ElementsAre(localized(47), "hra", localized(25)));
    EXPECT_THAT(speechService.spoken(), IsEmpty());
}

// Switched on later, the service is opened at its first text.
TEST_F(SpeechSetupTest, AServiceSwitchedOnLaterIsOpenedAtItsFirstText) {
    writeFile("orvela.ini", "[voice]\nvoiceallowed=1\n");
    createwindows();
    speech::useservice(true);
    speech::speakandwait("ahoj");
    EXPECT_THAT(speechService.calls(), ElementsAre("open", "say ahoj"));
    EXPECT_FALSE(speech::speaking());
}

// espeak-ng whose data cannot speak: a first start does not allow the voice.
TEST_F(SpeechSetupTest, AFirstStartAllowsTheVoiceOnlyWhenTheEngineCanSpeak) {
    speechEngine.failWith("canSpeak");
    createwindows();
    EXPECT_EQ(readFile("orvela.ini"), "[voice]\nvoiceallowed=0\n");
    EXPECT_FALSE(Form1->Voicesubmenu->isEnabled());
    EXPECT_THAT(boxes.errors, IsEmpty());
}

}  // namespace
}  // namespace orvela
