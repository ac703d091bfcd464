// The desktop speech client against a stand-in daemon that misbehaves at every step of
// the conversation: no crash, no call held, one failure per failure, a completion for
// every text, and the next text connects again.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/codecbytes.h"
#include "platform/speechengines/desktopspeech.h"
#include "platform/speechengines/ssipclient.h"
#include "platform/system/eventpump.h"
#include "support/fakespeechdaemon.h"
#include "support/waituntil.h"

namespace orvela::desktopspeech {
namespace {

using testing::FakeSpeechDaemon;
using Step = FakeSpeechDaemon::Step;
using Fault = FakeSpeechDaemon::Fault;

using testing::pumpUntil;

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        before_ = qgetenv(name);
        if (value.empty())
            qunsetenv(name);
        else
            qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray before_;
};

// A client with its listener counted and every completion kept.
struct Client {
    Client() {
        Listener listener;
        listener.failed = [this](const std::string& message) {
            ++failures;
            failureMessage = message;
        };
        listener.answering = [this] { ++answerings; };
        service = open(std::move(listener));
    }
    std::shared_ptr<std::vector<TextEnd>> say(const std::string& text, bool markup = false) {
        auto ends = std::make_shared<std::vector<TextEnd>>();
        service->say(text, markup, [ends](TextEnd end) { ends->push_back(end); });
        return ends;
    }
    int failures = 0;
    int answerings = 0;
    std::string failureMessage;
    std::unique_ptr<Service> service;
};

bool completed(const std::shared_ptr<std::vector<TextEnd>>& ends) { return !ends->empty(); }

class SsipClientTest : public ::testing::Test {
protected:
    FakeSpeechDaemon daemon;
    ScopedEnvironment address{"SPEECHD_ADDRESS", daemon.address()};
};

TEST_F(SsipClientTest, SpeaksEachTextAndCompletesItWhenTheDaemonReportsItsEnd) {
    daemon.hold();
    Client client;
    const auto first = client.say("Dobrý deň."_cp);
    const auto key = client.say("Enter", true);
    const auto lines = client.say(".bodka\r\n..dve\nkoniec");
    // The calls returned while the daemon could not answer.
    eventPump().processPending();
    EXPECT_EQ(daemon.answers(), 0);
    EXPECT_FALSE(completed(first));
    EXPECT_FALSE(client.service->answering());
    daemon.release();

    ASSERT_TRUE(pumpUntil([&] { return completed(lines); }));
    EXPECT_EQ(*first, std::vector{TextEnd::spoken});
    EXPECT_EQ(*key, std::vector{TextEnd::spoken});
    EXPECT_EQ(*lines, std::vector{TextEnd::spoken});
    EXPECT_TRUE(client.service->answering());
    EXPECT_EQ(client.failures, 0);
    EXPECT_EQ(client.answerings, 0);
    EXPECT_EQ(daemon.texts(), (std::vector<std::string>{"Dobrý deň.", "<speak>Enter</speak>", ".bodka\n..dve\nkoniec"}));
    EXPECT_EQ(daemon.commands(),
              (std::vector<std::string>{"SET self CLIENT_NAME orvela:orvela:main", "SET self NOTIFICATION ALL on",
                                        "SET self PRIORITY message", "SPEAK", "SET self SSML_MODE on", "SPEAK",
                                        "SET self SSML_MODE off", "SPEAK"}));
}

TEST_F(SsipClientTest, ACutOffCompletesEveryTextItHasAndTheDaemonHearsIt) {
    daemon.setEnds(FakeSpeechDaemon::Ends::onCancel);
    Client client;
    const auto spoken = client.say("prvá");
    const auto queued = client.say("druhá");
    ASSERT_TRUE(pumpUntil([&] { return daemon.texts().size() == 2; }));
    client.service->cancel();
    const auto next = client.say("tretia");
    ASSERT_TRUE(pumpUntil([&] { return completed(spoken) && completed(queued); }));
    EXPECT_EQ(*spoken, std::vector{TextEnd::cutoff});
    EXPECT_EQ(*queued, std::vector{TextEnd::cutoff});
    // The daemon's cancel events for the first two belong to them, not to the next text.
    ASSERT_TRUE(pumpUntil([&] { return daemon.texts().size() == 3; }));
    client.service->cancel();
    ASSERT_TRUE(pumpUntil([&] { return completed(next); }));
    EXPECT_EQ(*next, std::vector{TextEnd::cutoff});
    eventPump().processPending();
    EXPECT_EQ(client.failures, 0);
    EXPECT_EQ(daemon.connections(), 1);
    EXPECT_TRUE(client.service->answering());
}

// The real daemon may report a message's start and end before the reply that names it.
TEST_F(SsipClientTest, EventsBeforeTheReplyNamingTheirMessageBelongToIt) {
    daemon.setEnds(FakeSpeechDaemon::Ends::beforeReply);
    Client client;
    const auto first = client.say("");
    const auto second = client.say("druhá");
    ASSERT_TRUE(pumpUntil([&] { return completed(second); }));
    EXPECT_EQ(*first, std::vector{TextEnd::spoken});
    EXPECT_EQ(*second, std::vector{TextEnd::spoken});
    EXPECT_EQ(client.failures, 0);
}

// A main thread held longer than a reply's limit (a long SOUND sleeps without handling
// events) finds the daemon's answers waiting: no stall.
TEST_F(SsipClientTest, AMainThreadBusyBeyondTheLimitsIsNoStall) {
    Client client;  // its greeting is on its way
    const auto text = client.say("a");
    QThread::msleep(kAnswerMs + 500);
    ASSERT_TRUE(pumpUntil([&] { return completed(text); }));
    EXPECT_EQ(*text, std::vector{TextEnd::spoken});
    EXPECT_EQ(client.failures, 0);
}

// A text whose end never comes fails alone at its limit; the connection stays, and the
// late cancel event of that text completes nothing else.
TEST_F(SsipClientTest, ATextWhoseEndIsLostFailsAloneAtItsLimit) {
    daemon.setEnds(FakeSpeechDaemon::Ends::onCancel);
    Client client;
    const auto lost = client.say("a");
    ASSERT_TRUE(pumpUntil([&] { return completed(lost); }));
    EXPECT_EQ(*lost, std::vector{TextEnd::failed});
    EXPECT_EQ(client.failures, 0);
    EXPECT_TRUE(client.service->answering());

    const auto next = client.say("b");
    ASSERT_TRUE(pumpUntil([&] { return daemon.texts().size() == 2; }));
    client.service->cancel();
    daemon.setEnds(FakeSpeechDaemon::Ends::automatic);
    const auto after = client.say("c");
    ASSERT_TRUE(pumpUntil([&] { return completed(after); }));
    EXPECT_EQ(*next, std::vector{TextEnd::cutoff});
    EXPECT_EQ(*after, std::vector{TextEnd::spoken});
    EXPECT_EQ(client.failures, 0);
    EXPECT_EQ(daemon.connections(), 1);
}

struct Misbehaviour {
    Step step;
    Fault fault;
};

std::string name(const Misbehaviour& m) {
    static const char* const steps[] = {"accept", "clientName", "notification", "priority", "ssmlMode",
                                        "speak",  "data",       "events",       "cancel"};
    static const char* const faults[] = {"close",     "closeMidLine", "silence", "garbage",
                                         "truncated", "wrongCode",    "refuse",  "strangerEvent"};
    return std::string(steps[static_cast<int>(m.step)]) + "_" + faults[static_cast<int>(m.fault)];
}

std::vector<Misbehaviour> everyMisbehaviour() {
    std::vector<Misbehaviour> cases{{Step::accept, Fault::close}};
    for (const Step step : {Step::clientName, Step::notification, Step::priority, Step::ssmlMode, Step::speak,
                            Step::data, Step::cancel})
        for (const Fault fault : {Fault::close, Fault::closeMidLine, Fault::silence, Fault::garbage, Fault::truncated,
                                  Fault::wrongCode, Fault::refuse})
            cases.push_back({step, fault});
    for (const Fault fault : {Fault::close, Fault::closeMidLine, Fault::garbage, Fault::wrongCode})
        cases.push_back({Step::events, fault});
    return cases;
}

class SsipClientMisbehaviourTest : public SsipClientTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(SsipClientMisbehaviourTest, FailsOnceCompletesTheTextAndConnectsAgainForTheNext) {
    const Misbehaviour m = GetParam();
    const bool cutOff = m.step == Step::cancel;
    daemon.misbehave(m.step, m.fault);
    daemon.hold();
    Client client;
    const auto first = client.say("Enter", true);
    if (cutOff) client.service->cancel();
    eventPump().processPending();
    EXPECT_EQ(daemon.answers(), 0);
    EXPECT_EQ(client.failures, 0);
    daemon.release();

    ASSERT_TRUE(pumpUntil([&] { return completed(first) && client.failures > 0; }));
    EXPECT_EQ(*first, std::vector{cutOff ? TextEnd::cutoff : TextEnd::failed});
    EXPECT_EQ(client.failureMessage, "Server execution failed");
    EXPECT_FALSE(client.service->answering());

    // More texts while it is down bring no second failure; the next connection behaves.
    const auto again = client.say("Znova.");
    ASSERT_TRUE(pumpUntil([&] { return completed(again); }));
    EXPECT_EQ(*again, std::vector{TextEnd::spoken});
    EXPECT_TRUE(client.service->answering());
    eventPump().processPending();
    EXPECT_EQ(client.failures, 1);
    EXPECT_EQ(client.answerings, 1);
    EXPECT_EQ(*first, std::vector{cutOff ? TextEnd::cutoff : TextEnd::failed});
    EXPECT_EQ(daemon.texts().back(), "Znova.");
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SsipClientMisbehaviourTest, ::testing::ValuesIn(everyMisbehaviour()),
                         [](const auto& info) { return name(info.param); });

// The daemon reports the messages of a connection that closed mid-text to the next
// connection that takes its place: an event for a message this client never had, at any
// step, is nobody's here, and the connection goes on.
TEST(SsipClientStrangerEvents, AnEventForAMessageTheClientNeverHadChangesNothing) {
    for (const Step step : {Step::clientName, Step::notification, Step::priority, Step::ssmlMode, Step::speak,
                            Step::data, Step::events, Step::cancel}) {
        SCOPED_TRACE(name({step, Fault::strangerEvent}));
        FakeSpeechDaemon daemon;
        ScopedEnvironment address("SPEECHD_ADDRESS", daemon.address());
        daemon.misbehave(step, Fault::strangerEvent);
        Client client;
        const bool cutOff = step == Step::cancel;
        const auto first = client.say("Enter", true);
        if (cutOff) client.service->cancel();
        const auto next = client.say("Znova.");
        ASSERT_TRUE(pumpUntil([&] { return completed(next); }));
        EXPECT_EQ(*first, std::vector{cutOff ? TextEnd::cutoff : TextEnd::spoken});
        EXPECT_EQ(*next, std::vector{TextEnd::spoken});
        eventPump().processPending();
        EXPECT_EQ(client.failures, 0);
        EXPECT_TRUE(client.service->answering());
        EXPECT_EQ(daemon.connections(), 1);
    }
}

TEST_F(SsipClientTest, TextsHandedWhileTheServiceIsDownFailWithOneFailureInAll) {
    daemon.misbehave(Step::accept, Fault::close, 50);
    Client client;
    std::vector<std::shared_ptr<std::vector<TextEnd>>> texts;
    for (int i = 0; i < 5; ++i) {
        texts.push_back(client.say("text " + std::to_string(i)));
        ASSERT_TRUE(pumpUntil([&] { return completed(texts.back()); }));
        EXPECT_EQ(*texts.back(), std::vector{TextEnd::failed});
    }
    eventPump().processPending();
    EXPECT_EQ(client.failures, 1);
    EXPECT_EQ(client.answerings, 0);
    EXPECT_GE(daemon.connections(), 5);
}

// A text said in another voice while the service is down asks it to try again: soon
// after a try that waits for the client's own schedule; two seconds after, it connects at
// once, long before the next scheduled try.
TEST_F(SsipClientTest, ARetryConnectsAtOnceUnlessATryBeganLessThanTwoSecondsAgo) {
    daemon.misbehave(Step::accept, Fault::close, 2);
    Client client;
    ASSERT_TRUE(pumpUntil([&] { return client.failures == 1; }));
    QElapsedTimer sinceFailure;
    sinceFailure.start();
    client.service->retry();
    ASSERT_TRUE(pumpUntil([&] { return daemon.connections() == 2; }));
    EXPECT_GE(sinceFailure.elapsed(), kRetryMs - 100) << "the retry did not wait for the scheduled try";
    QElapsedTimer sinceSecondTry;
    sinceSecondTry.start();
    ASSERT_TRUE(pumpUntil([&] { return sinceSecondTry.elapsed() >= kRetryMs && !client.service->answering(); }));
    QElapsedTimer sinceRetry;
    sinceRetry.start();
    client.service->retry();
    ASSERT_TRUE(pumpUntil([&] { return client.service->answering(); }));
    // The scheduled try would have come two seconds later still.
    EXPECT_LT(sinceRetry.elapsed(), kRetryMs);
    EXPECT_EQ(daemon.connections(), 3);
}

// Destroying the client completes what it still had, once.
TEST_F(SsipClientTest, DestroyingTheClientCutsOffItsTexts) {
    daemon.hold();
    auto client = std::make_unique<Client>();
    const auto pending = client->say("nikdy");
    client.reset();
    daemon.release();
    ASSERT_TRUE(pumpUntil([&] { return completed(pending); }));
    eventPump().processPending();
    EXPECT_EQ(*pending, std::vector{TextEnd::cutoff});
}

TEST(SsipClientAddress, AnAddressNobodyListensOnFailsTheTextOnce) {
    QTemporaryDir dir;
    ScopedEnvironment address("SPEECHD_ADDRESS", "unix_socket:" + dir.filePath("none.sock").toStdString());
    Client client;
    const auto text = client.say("ahoj");
    ASSERT_TRUE(pumpUntil([&] { return completed(text) && client.failures == 1; }));
    EXPECT_EQ(*text, std::vector{TextEnd::failed});
}

// Without SPEECHD_ADDRESS the user's own daemon is started the way its clients start it,
// and a start slower than a reply's limit neither fails nor loses the first text.
class SsipClientSpawnTest : public ::testing::Test {
protected:
    void writeStarter(int exitCode) {
        QFile script(dir.filePath("starter"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$@\" > '%1'\nexit %2\n").arg(argumentsPath()).arg(exitCode).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argumentsPath() const { return dir.filePath("arguments"); }
    std::string socketPath() const { return dir.filePath("speech-dispatcher/speechd.sock").toStdString(); }
    QTemporaryDir dir;
    ScopedEnvironment address{"SPEECHD_ADDRESS", ""};
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", dir.path().toStdString()};
    ScopedEnvironment command{"SPEECHD_CMD", dir.filePath("starter").toStdString()};
};

TEST_F(SsipClientSpawnTest, ASlowStartKeepsTheFirstText) {
    writeStarter(0);
    QDir(dir.path()).mkpath("speech-dispatcher");
    Client client;
    const auto first = client.say("Prvý text."_cp);
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(argumentsPath()); }));
    // The daemon comes up well after a reply's limit, yet within a start's.
    static_assert(kAnswerMs + 2000 < kStartMs);
    QElapsedTimer started;
    started.start();
    pumpUntil([&] { return started.elapsed() > (kAnswerMs + kStartMs) / 2; });
    EXPECT_FALSE(completed(first));
    FakeSpeechDaemon daemon(socketPath());
    ASSERT_TRUE(pumpUntil([&] { return completed(first); }));
    EXPECT_EQ(*first, std::vector{TextEnd::spoken});
    EXPECT_EQ(client.failures, 0);
    EXPECT_EQ(daemon.texts(), std::vector<std::string>{"Prvý text."});
    QFile arguments(argumentsPath());
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll().trimmed().toStdString(),
              "--spawn --communication-method unix_socket --socket-path " + socketPath());
}

TEST_F(SsipClientSpawnTest, ADaemonThatWillNotStartFailsTheFirstTextOnce) {
    writeStarter(1);
    Client client;
    const auto first = client.say("Prvý text."_cp);
    ASSERT_TRUE(pumpUntil([&] { return completed(first); }));
    EXPECT_EQ(*first, std::vector{TextEnd::failed});
    eventPump().processPending();
    EXPECT_EQ(client.failures, 1);
}

}  // namespace
}  // namespace orvela::desktopspeech
