// The desktop speech client against a real speech-dispatcher daemon whose only output
// module writes every text it is given to a file and takes two seconds over it.
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/codecbytes.h"
#include "platform/speechengines/desktopspeech.h"
#include "platform/system/eventpump.h"
#include "support/speechdaemon.h"
#include "support/waituntil.h"

namespace orvela::desktopspeech {
namespace {

using testing::pumpUntil;

using Ends = std::shared_ptr<std::vector<TextEnd>>;

class DesktopSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.ready()) << "speech-dispatcher did not start";
        qputenv("SPEECHD_ADDRESS", daemon.address().toUtf8());
        Listener listener;
        listener.failed = [this](const std::string&) { ++failures; };
        listener.answering = [this] { ++answerings; };
        service = open(std::move(listener));
    }
    void TearDown() override {
        service.reset();
        qunsetenv("SPEECHD_ADDRESS");
    }
    Ends say(const std::string& text, bool markup = false) {
        auto ends = std::make_shared<std::vector<TextEnd>>();
        service->say(text, markup, [ends](TextEnd end) { ends->push_back(end); });
        return ends;
    }
    // Waits until the module has begun to say text.
    bool begun(const char* utf8) {
        return pumpUntil([&] { return daemon.spoken().contains(QString::fromUtf8(utf8)); });
    }

    testing::RecordingSpeechDaemon daemon{2000};
    std::unique_ptr<Service> service;
    int failures = 0;
    int answerings = 0;
};

// Texts nobody cut off are all spoken, in order, each completing as spoken.
TEST_F(DesktopSpeechTest, QueuedTextsAreSpokenInOrderAndCompleteSpoken) {
    const Ends first = say("Dobrý deň."_cp);
    const Ends second = say("Ako sa máš?"_cp);
    ASSERT_TRUE(pumpUntil([&] { return !second->empty(); }));
    EXPECT_EQ(*first, std::vector{TextEnd::spoken});
    EXPECT_EQ(*second, std::vector{TextEnd::spoken});
    EXPECT_EQ(daemon.spoken(), (QStringList{QString::fromUtf8("Dobrý deň."), QString::fromUtf8("Ako sa máš?")}));
    EXPECT_TRUE(service->answering());
    EXPECT_EQ(failures, 0);
}

TEST_F(DesktopSpeechTest, ACutOffTextCompletesCutOffAndTheNextIsSpoken) {
    const Ends cut = say("Dlhá veta, ktorú kláves preruší."_cp);
    const Ends dropped = say("Táto sa už nepovie."_cp);
    ASSERT_TRUE(begun("Dlhá veta, ktorú kláves preruší."));
    service->cancel();
    ASSERT_TRUE(pumpUntil([&] { return !cut->empty() && !dropped->empty(); }));
    EXPECT_EQ(*cut, std::vector{TextEnd::cutoff});
    EXPECT_EQ(*dropped, std::vector{TextEnd::cutoff});

    const Ends next = say("Ďalšia veta."_cp);
    ASSERT_TRUE(pumpUntil([&] { return !next->empty(); }));
    EXPECT_EQ(*next, std::vector{TextEnd::spoken});
    EXPECT_FALSE(daemon.spoken().contains(QString::fromUtf8("Táto sa už nepovie.")));
    EXPECT_EQ(failures, 0);
}

// Another client cancelling everything cuts this client's text off through the daemon's event.
TEST_F(DesktopSpeechTest, ATextTheDaemonCancelsCompletesCutOff) {
    const Ends cut = say("Veta, ktorú zruší iný klient."_cp);
    ASSERT_TRUE(begun("Veta, ktorú zruší iný klient."));
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SPEECHD_ADDRESS", daemon.address());
    other.setProcessEnvironment(environment);
    other.start("spd-say", {"-C"});
    ASSERT_TRUE(other.waitForFinished(15000));
    ASSERT_TRUE(pumpUntil([&] { return !cut->empty(); }));
    EXPECT_EQ(*cut, std::vector{TextEnd::cutoff});
    EXPECT_EQ(failures, 0);
}

// A daemon that stops answering (SIGSTOP) fails once, holds no call, and once it runs
// again the service answers and speaks.
TEST_F(DesktopSpeechTest, AStoppedDaemonFailsOnceAndSpeaksAgainWhenItRuns) {
    const Ends first = say("Prvá veta."_cp);
    ASSERT_TRUE(pumpUntil([&] { return !first->empty(); }));
    ASSERT_TRUE(daemon.stop());
    const Ends held = say("Veta pre zastavenú službu."_cp);
    service->cancel();
    const Ends more = say("Ešte jedna."_cp);
    ASSERT_TRUE(pumpUntil([&] { return !more->empty() && failures > 0; }));
    EXPECT_EQ(*held, std::vector{TextEnd::cutoff});
    EXPECT_EQ(*more, std::vector{TextEnd::failed});
    EXPECT_FALSE(service->answering());

    daemon.resume();
    const Ends again = say("Znova."_cp);
    ASSERT_TRUE(pumpUntil([&] { return !again->empty(); }));
    EXPECT_EQ(*again, std::vector{TextEnd::spoken});
    EXPECT_TRUE(service->answering());
    eventPump().processPending();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(answerings, 1);
}

}  // namespace
}  // namespace orvela::desktopspeech
