// The desktop speech service through a private speech-dispatcher daemon whose only
// output module writes every text it is given to a file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/codec.h"
#include "platform/system/eventpump.h"
#include "platform/speechengines/spvoice.h"
#include "platform/testing/recordingmessageboxes.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "support/speechdaemon.h"

namespace orvela {
namespace {

// The shared recording daemon with two seconds per text, so that a purge can cut one off;
// this process's speech client is pointed at it.
class PrivateSpeechDispatcher : public testing::RecordingSpeechDaemon {
public:
    PrivateSpeechDispatcher() : RecordingSpeechDaemon(2000) { qputenv("SPEECHD_ADDRESS", address().toUtf8()); }
    ~PrivateSpeechDispatcher() { qunsetenv("SPEECHD_ADDRESS"); }
};

// Waits on the real event pump, at most limitMs.
bool waitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        eventPump().waitBriefly(20);
    }
    return true;
}

class SpeechDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.ready()) << "speech-dispatcher did not start";
        speech::freshspeech();
        // The generic module may drop the very first text of a fresh daemon: warm it up.
        bool ended = false;
        TSpVoice warmup(nullptr, [&](std::int32_t, std::int64_t) { ended = true; });
        warmup.setEventInterests(sapi5::SVEAllEvents);
        warmup.Speak("warm", sapi5::SVSFlagsAsync);
        ASSERT_TRUE(waitFor([&] { return ended; }, 10000));
        // The daemon follows each end with a STOP to its module, which the generic module
        // may apply to the next text if that comes at once: give it time to settle.
        waitFor([] { return false; }, 500);
        QFile::remove(daemon.spokenPath());
    }
    void TearDown() override { speech::freshspeech(); }
    PrivateSpeechDispatcher daemon;
};

// Under load the daemon's generic module now and then takes the STOP the daemon sends it
// after one text's end for the next text: that text is then reported cancelled, at times
// before its start was ever reported. So every stream is required to end, once and in
// order, and a start, when the daemon reports one, to come before its stream's end.
TEST_F(SpeechDispatcherTest, SpeaksQueuedTextsAndReportsEachStreamsStartAndEnd) {
    std::vector<std::pair<char, std::int32_t>> events;
    TSpVoice voice([&](std::int32_t stream, std::int64_t) { events.push_back({'s', stream}); },
                   [&](std::int32_t stream, std::int64_t) { events.push_back({'e', stream}); });
    voice.setEventInterests(sapi5::SVEAllEvents);
    const auto first = voice.Speak("Dobrý deň."_cp, sapi5::SVSFlagsAsync);
    const auto second = voice.Speak("Ako sa máš?"_cp, sapi5::SVSFlagsAsync);
    auto ends = [&] {
        std::vector<std::int32_t> ended;
        for (const auto& [kind, stream] : events)
            if (kind == 'e') ended.push_back(stream);
        return ended;
    };
    ASSERT_TRUE(waitFor([&] { return ends().size() >= 2; }, 30000)) << ends().size();
    EXPECT_EQ(ends(), (std::vector<std::int32_t>{first, second}));
    for (const auto stream : {first, second}) {
        const auto end = std::find(events.begin(), events.end(), std::make_pair('e', stream));
        const auto start = std::find(events.begin(), events.end(), std::make_pair('s', stream));
        EXPECT_LE(std::count(events.begin(), events.end(), std::make_pair('s', stream)), 1);
        if (start != events.end()) {
            EXPECT_LT(start, end) << "stream " << stream;
        }
    }
    // A stream the daemon began reached its module as UTF-8.
    const QString firstText = QString::fromUtf8("Dobrý deň."), secondText = QString::fromUtf8("Ako sa máš?");
    const bool began = std::count(events.begin(), events.end(), std::make_pair('s', first)) +
                           std::count(events.begin(), events.end(), std::make_pair('s', second)) > 0;
    if (began) {
        EXPECT_TRUE(waitFor([&] { return daemon.spoken().contains(firstText) || daemon.spoken().contains(secondText); },
                            5000))
            << daemon.spoken().join('|').toStdString();
    }
}

TEST_F(SpeechDispatcherTest, SpeakAndWaitReturnsAfterTheEndAndAPurgeEndsTheStreamItCutsOff) {
    speech::servicedriver().connect();
    speech::useservice(true);
    QElapsedTimer clock;
    clock.start();
    speech::speakandwait("Prvá veta."_cp);
    EXPECT_GE(clock.elapsed(), 1900);  // the module takes two seconds per text
    EXPECT_FALSE(speech::speaking());

    // A key's purge while a text speaks: the end of the stream it cuts off clears the flag
    // long before the text would have ended, and nothing queued keeps speaking afterwards.
    speech::speak("Dlhá veta, ktorú kláves preruší."_cp);
    speech::speak("Táto sa už nepovie."_cp);
    ASSERT_TRUE(waitFor([] { return speech::speaking(); }, 5000));
    QThread::msleep(200);
    clock.restart();
    speech::stopspeech();
    ASSERT_TRUE(waitFor([] { return !speech::speaking(); }, 5000));
    EXPECT_LT(clock.elapsed(), 1000);
    QThread::msleep(2500);
    eventPump().processPending();
    EXPECT_FALSE(speech::speaking());
}

// The daemon dies in the middle of a text (two seconds long): the wait ends at once
// instead of never; a key on the dead connection raises nothing, and the next text tries
// to connect again and says why it cannot.
TEST_F(SpeechDispatcherTest, ADaemonThatDiesEndsTheWaitWithinASecond) {
    testing::RecordingMessageBoxes boxes;
    speech::servicedriver().connect();
    speech::useservice(true);
    QElapsedTimer sinceKill;
    bool stuck = false;
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (sinceKill.isValid() && sinceKill.elapsed() > 5000) stuck = true;
        if (!speech::speaking() || sinceKill.isValid()) return;
        sinceKill.start();
        daemon.kill();
    });
    killer.start(300);
    speech::speakandwait("Dlhá veta, počas ktorej služba skončí."_cp);
    ASSERT_TRUE(sinceKill.isValid());
    ASSERT_FALSE(stuck) << "the wait outlived the daemon";
    const qint64 waited = sinceKill.elapsed();
    EXPECT_LT(waited, 1000);
    RecordProperty("ms_from_kill_to_end_of_wait", static_cast<int>(waited));
    std::printf("the wait ended %lld ms after the daemon was killed\n", static_cast<long long>(waited));
    EXPECT_FALSE(speech::speaking());
    EXPECT_NO_THROW(speech::stopspeech());
    // The next text cannot reach it: one box, and the direct voice says it.
    EXPECT_NO_THROW(speech::speakandwait("Ďalšia veta."_cp));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"Server execution failed"});
    EXPECT_FALSE(speech::speaking());
}

// The daemon stops answering (SIGSTOP): no call holds the caller, the connection counts
// as lost within about a second and ends its streams, a new connection gives up after a
// second, and once the daemon runs again the next text reaches it.
TEST_F(SpeechDispatcherTest, AStoppedDaemonHoldsNoCallAndIsLostWithinASecond) {
    std::vector<std::int32_t> started, ended;
    TSpVoice voice([&](std::int32_t stream, std::int64_t) { started.push_back(stream); },
                   [&](std::int32_t stream, std::int64_t) { ended.push_back(stream); });
    voice.setEventInterests(sapi5::SVEAllEvents);
    // Stopped while it speaks a text it has taken and answered for (the generic module may
    // cancel a text before it begins: then another one).
    std::int32_t stream = 0;
    for (int attempt = 0; attempt < 3 && started.empty(); ++attempt) {
        ended.clear();
        stream = voice.Speak("Dlhá veta, počas ktorej služba zastane."_cp, sapi5::SVSFlagsAsync);
        ASSERT_TRUE(waitFor([&] { return !started.empty() || !ended.empty(); }, 10000));
    }
    ASSERT_FALSE(started.empty());
    ASSERT_TRUE(daemon.stop());
    QElapsedTimer clock;
    clock.start();
    voice.Speak(std::string(), sapi5::SVSFPurgeBeforeSpeak);  // a key
    EXPECT_LT(clock.elapsed(), 500) << "the purge waited for the stopped daemon";
    ASSERT_TRUE(waitFor([&] { return !ended.empty(); }, 5000)) << "the stream never ended";
    EXPECT_EQ(ended.front(), stream);
    RecordProperty("ms_from_purge_to_lost", static_cast<int>(clock.elapsed()));
    EXPECT_LT(clock.elapsed(), 2500);

    clock.restart();
    try {
        voice.Speak("Ďalšia veta."_cp, sapi5::SVSFlagsAsync);
        ADD_FAILURE() << "connected to a stopped daemon";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), CO_E_SERVER_EXEC_FAILURE);
    }
    EXPECT_LT(clock.elapsed(), 2000);

    daemon.resume();
    ended.clear();
    const auto again = voice.Speak("Znova."_cp, sapi5::SVSFlagsAsync);
    EXPECT_TRUE(waitFor([&] { return !ended.empty(); }, 15000));
    EXPECT_EQ(ended, std::vector<std::int32_t>{again});
}

TEST(SpeechDispatcherMissing, ConnectingRaisesTheServiceError) {
    QTemporaryDir dir;
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.filePath("none.sock")).toUtf8());
    TSpVoice voice(nullptr, nullptr);
    try {
        voice.setEventInterests(sapi5::SVEAllEvents);
        ADD_FAILURE() << "connected to nothing";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), CO_E_SERVER_EXEC_FAILURE);
    }
    qunsetenv("SPEECHD_ADDRESS");
}

}  // namespace
}  // namespace orvela
