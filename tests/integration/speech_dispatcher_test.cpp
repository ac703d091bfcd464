// The speech operations with the desktop speech service in use, through a private
// speech-dispatcher daemon whose only output module writes every text it is given to a
// file and takes two seconds over it. The direct voice that stands in is a double, so
// that what it says can be read.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/resourcelocalizer.h"
#include "platform/files/codec.h"
#include "platform/system/eventpump.h"
#include "platform/testing/recordingmessageboxes.h"
#include "platform/testing/recordingtts.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "support/speechdaemon.h"
#include "support/waituntil.h"

namespace orvela {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::pumpUntil;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The service in use, pointed at address.
class ServiceInUse {
public:
    explicit ServiceInUse(const QString& address) {
        qputenv("SPEECHD_ADDRESS", address.toUtf8());
        speech::freshspeech();
        speech::preparesapi4();
        speech::useservice(true);
        speech::servicedriver().connect();
        direct.clearCalls();
    }
    ~ServiceInUse() {
        speech::freshspeech();
        qunsetenv("SPEECHD_ADDRESS");
    }
    testing::RecordingTtsEngine direct;
    testing::RecordingMessageBoxes boxes;
};

class SpeechDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.ready()) << "speech-dispatcher did not start"; }
    // Waits until the module has begun to say text.
    bool begun(const char* utf8) {
        return pumpUntil([&] { return daemon.spoken().contains(u(utf8)); });
    }
    testing::RecordingSpeechDaemon daemon{2000};
    ServiceInUse service{daemon.address()};
};

// Texts nobody cuts off are spoken, each wait lasting as long as its text, in order.
TEST_F(SpeechDispatcherTest, TextsNobodyCutsOffAreSpokenAndEachWaitLastsItsText) {
    QElapsedTimer clock;
    clock.start();
    speech::speakandwait("Prvá veta."_cp);
    EXPECT_GE(clock.elapsed(), 1900);  // the module takes two seconds per text
    speech::speakandwait("Druhá veta."_cp);
    EXPECT_EQ(daemon.spoken(), (QStringList{u("Prvá veta."), u("Druhá veta.")}));
    EXPECT_FALSE(speech::speaking());
    EXPECT_TRUE(speech::servicedriver().answering());
    EXPECT_THAT(service.boxes.errors, IsEmpty());
    EXPECT_THAT(service.direct.texts(), IsEmpty());
}

// A key cuts the text off and drops the one queued behind it; the next text is spoken.
TEST_F(SpeechDispatcherTest, AKeyCutsTheTextOffAndDropsWhatIsQueued) {
    speech::speak("Dlhá veta, ktorú kláves preruší."_cp);
    speech::speak("Táto sa už nepovie."_cp);
    ASSERT_TRUE(begun("Dlhá veta, ktorú kláves preruší."));
    speech::stopspeech();
    ASSERT_TRUE(pumpUntil([] { return !speech::speaking(); }));
    speech::speakandwait("Ďalšia veta."_cp);
    EXPECT_EQ(daemon.spoken(), (QStringList{u("Dlhá veta, ktorú kláves preruší."), u("Ďalšia veta.")}));
    EXPECT_THAT(service.boxes.errors, IsEmpty());
}

// The daemon dies in the middle of a text: one box, and the direct voice says that text
// and the next; a key on the dead service raises nothing.
TEST_F(SpeechDispatcherTest, ADaemonThatDiesLeavesOneBoxAndTheDirectVoiceSpeaks) {
    speech::speak("Dlhá veta, počas ktorej služba skončí."_cp);
    ASSERT_TRUE(begun("Dlhá veta, počas ktorej služba skončí."));
    daemon.kill();
    ASSERT_TRUE(pumpUntil([] { return !speech::speaking(); }));
    EXPECT_NO_THROW(speech::stopspeech());
    speech::speakandwait("Ďalšia veta."_cp);
    EXPECT_THAT(service.boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(service.direct.texts(), ElementsAre(localized(47), "Dlhá veta, počas ktorej služba skončí."_cp,
                                                    "Ďalšia veta."_cp));
    EXPECT_FALSE(speech::speaking());
}

// The daemon stops answering (SIGSTOP) while it speaks: a key returns at once, the next
// text is said by the direct voice after one box, and once the daemon runs again the
// service answers and speaks the texts.
TEST_F(SpeechDispatcherTest, AStoppedDaemonHoldsNoKeyAndSpeaksAgainWhenItRuns) {
    speech::speak("Dlhá veta, počas ktorej služba zastane."_cp);
    ASSERT_TRUE(begun("Dlhá veta, počas ktorej služba zastane."));
    ASSERT_TRUE(daemon.stop());
    QElapsedTimer clock;
    clock.start();
    speech::stopspeech();
    EXPECT_LT(clock.elapsed(), 500) << "the key waited for the stopped daemon";
    speech::speakandwait("Ďalšia veta."_cp);
    EXPECT_THAT(service.boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(service.direct.texts(), Contains("Ďalšia veta."_cp));

    daemon.resume();
    ASSERT_TRUE(pumpUntil([] { return speech::servicedriver().answering(); }));
    speech::speakandwait("Znova."_cp);
    EXPECT_TRUE(daemon.spoken().contains(u("Znova."))) << daemon.spoken().join('|').toStdString();
    EXPECT_EQ(service.boxes.errors.size(), 1u);
}

// Nobody listens where the address points: one box, and the direct voice says the text.
TEST(SpeechDispatcherMissing, TheDirectVoiceSpeaksAfterOneBox) {
    QTemporaryDir dir;
    ServiceInUse service("unix_socket:" + dir.filePath("none.sock"));
    speech::speakandwait("ahoj");
    speech::speakandwait("znova");
    EXPECT_THAT(service.boxes.errors, ElementsAre("Server execution failed"));
    EXPECT_THAT(service.direct.texts(), ElementsAre(localized(47), "ahoj", "znova"));
}

}  // namespace
}  // namespace orvela
