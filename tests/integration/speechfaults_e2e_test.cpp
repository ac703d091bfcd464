// The real program on a virtual display with Use SAPI5 voice on, its speech service a
// stand-in daemon that misbehaves: the user gets at most one error box, the game goes on
// in the espeak-ng voice (heard at OpenAL Soft's wave output), the keys work, and SIGTERM
// saves the memory image and ends with 0.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "support/filebytes.h"
#include "support/fakespeechdaemon.h"
#include "support/waituntil.h"
#include "support/xsession.h"

namespace orvela {
namespace {

using testing::FakeSpeechDaemon;

constexpr const char* kTitle = "Orvela Basicu";
// The error box: a shown window that carries the application's name alone.
constexpr const char* kErrorBox = "^orvela$";
// The screen review, by its Czech title.
constexpr const char* kReview = "^Obrazovka$";

using testing::readFile;
using testing::waitUntil;
using testing::writeFile;

class SpeechFaultsEndToEnd : public ::testing::Test {
protected:
    // The program with the service in use and the Slovak espeak-ng voice saved, the device
    // sounds off, speaking through daemon.
    void launch(const FakeSpeechDaemon& daemon) {
        writeFile(dir.filePath("orvela.ini"),
                  "[voice]\nvoiceallowed=1\n[sounds]\norvelasounds=0\n[Voice]\nsapi5=1\nperson=Slovak\n");
        writeFile(dir.filePath("ram.dat"), QByteArray(100, '\x07'));
        writeFile(dir.filePath("alsoft.conf"), ("[general]\ndrivers=wave\n[wave]\nfile=" + wave() + "\n").toUtf8());
        QProcessEnvironment env;
        env.insert("SPEECHD_ADDRESS", QString::fromStdString(daemon.address()));
        env.insert("ALSOFT_CONF", dir.filePath("alsoft.conf"));
        env.insert("ALSOFT_DRIVERS", "wave");
        orvela = std::make_unique<testing::OrvelaRun>(x, dir.path(), env);
    }

    QString wave() const { return dir.filePath("out.wav"); }
    QString shown(const char* name) const { return x.xdotool({"search", "--onlyvisible", "--name", name}); }

    // Closes each error box that shows until the main window is there and no box is.
    ::testing::AssertionResult mainWindowAfterBoxes() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            const QString box = shown(kErrorBox);
            if (!box.isEmpty()) {
                closeBox(box);
                continue;
            }
            window_ = shown(kTitle);
            if (!window_.isEmpty()) {
                x.xdotool({"windowactivate", "--sync", window_.split('\n').first()});
                return ::testing::AssertionSuccess();
            }
            QThread::msleep(50);
        }
        return ::testing::AssertionFailure() << "no main window";
    }

    void closeBox(const QString& box) {
        ++boxes;
        x.xdotool({"windowactivate", "--sync", box.split('\n').first()});
        x.xdotool({"key", "Return"});
        waitUntil([&] { return shown(kErrorBox) != box; }, 5000);
    }

    // Bytes of sound OpenAL Soft has written: silence is all zero bytes.
    qsizetype soundBytes() const {
        const QByteArray bytes = readFile(wave());
        qsizetype count = 0;
        for (qsizetype i = 44; i < bytes.size(); ++i) count += bytes[i] != 0;
        return count;
    }
    // The output's bytes a second (from the wave header).
    qsizetype byteRate() const {
        const QByteArray header = readFile(wave()).left(32);
        if (header.size() < 32) return 0;
        qsizetype rate = 0;
        for (int i = 31; i >= 28; --i) rate = rate * 256 + static_cast<unsigned char>(header[i]);
        return rate;
    }
    // The last half second written was silent: whatever was being said is over.
    bool silent() const {
        const QByteArray bytes = readFile(wave());
        const qsizetype tail = byteRate() / 2;
        if (tail == 0 || bytes.size() < 44 + tail) return false;
        for (qsizetype i = bytes.size() - tail; i < bytes.size(); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
    // A fifth of a second of speech more than before (a word is longer).
    bool heardSince(qsizetype before) const { return soundBytes() > before + byteRate() / 5; }

    // Once the voice is quiet, the key, then what it made the voice say.
    ::testing::AssertionResult keyHeard(const char* key) {
        if (!waitUntil([&] { return silent(); }, 30000)) return ::testing::AssertionFailure() << "never quiet";
        const qsizetype before = soundBytes();
        x.xdotool({"key", key});
        if (!waitUntil([&] { return heardSince(before); }, 20000))
            return ::testing::AssertionFailure() << "nothing heard after " << key;
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult terminatedInOrder() {
        ::kill(static_cast<pid_t>(orvela->process().processId()), SIGTERM);
        if (!orvela->waitForExit(10000)) return ::testing::AssertionFailure() << "SIGTERM did not end the program";
        if (orvela->process().exitStatus() != QProcess::NormalExit || orvela->process().exitCode() != 0)
            return ::testing::AssertionFailure() << "ended with " << orvela->process().exitCode();
        if (readFile(dir.filePath("ram.dat")) != QByteArray(100, '\x07') + QByteArray(65536 - 100, '\0'))
            return ::testing::AssertionFailure() << "the memory image was not saved";
        return ::testing::AssertionSuccess();
    }

    testing::XSession x;
    QTemporaryDir dir;
    std::unique_ptr<testing::OrvelaRun> orvela;
    QString window_;
    int boxes = 0;
};

// A daemon that closes every connection as soon as it accepts it (dying, or restarting).
TEST_F(SpeechFaultsEndToEnd, AServiceThatClosesAtOnceLeavesOneBoxAndTheDirectVoiceSpeaksTheGame) {
    ASSERT_TRUE(x.ready());
    FakeSpeechDaemon daemon;
    daemon.misbehave(FakeSpeechDaemon::Step::accept, FakeSpeechDaemon::Fault::close, 1000);
    launch(daemon);
    // The service's failure at start is told once.
    ASSERT_TRUE(waitUntil([&] { return !shown(kErrorBox).isEmpty(); }, 15000)) << "the failure was not told";
    ASSERT_TRUE(mainWindowAfterBoxes());
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(keyHeard("ctrl+s")) << "the game was not heard";
    // Still there ten seconds later, the service tried again meanwhile, no further box.
    EXPECT_FALSE(orvela->waitForExit(10000)) << "the program ended with " << orvela->process().exitCode();
    EXPECT_GE(daemon.connections(), 2);
    EXPECT_TRUE(shown(kErrorBox).isEmpty()) << "a second box";
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(terminatedInOrder());
}

// A daemon that answers the game's first texts and then nothing more.
TEST_F(SpeechFaultsEndToEnd, AServiceThatStopsAnsweringMidGameLeavesOneBoxAndTheKeysWork) {
    ASSERT_TRUE(x.ready());
    FakeSpeechDaemon daemon;
    launch(daemon);
    ASSERT_TRUE(mainWindowAfterBoxes());
    EXPECT_EQ(boxes, 0);
    x.xdotool({"key", "ctrl+s"});
    // The game's first question, then the daemon stops answering.
    const std::string question = "chceš kódy napíš";
    ASSERT_TRUE(waitUntil([&] {
        for (const std::string& text : daemon.texts())
            if (text.find(question) != std::string::npos) return true;
        return false;
    }, 20000)) << "the game did not ask through the service";
    daemon.hold();
    // The answer: its key's cut-off and the next question find the service stalled.
    x.xdotool({"key", "x"});
    ASSERT_TRUE(waitUntil([&] { return !shown(kErrorBox).isEmpty(); }, 10000)) << "the stall was not told";
    closeBox(shown(kErrorBox));
    x.xdotool({"windowactivate", "--sync", window_.split('\n').first()});
    // Up opens the review, which says its name; Escape closes it; the game goes on.
    EXPECT_TRUE(keyHeard("Up"));
    EXPECT_FALSE(shown(kReview).isEmpty()) << "the review did not open";
    EXPECT_TRUE(keyHeard("Escape"));
    EXPECT_TRUE(waitUntil([&] { return shown(kReview).isEmpty(); }, 5000)) << "the review did not close";
    EXPECT_TRUE(keyHeard("x")) << "the game did not go on";
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(shown(kErrorBox).isEmpty()) << "a second box";
    EXPECT_TRUE(terminatedInOrder());
}

}  // namespace
}  // namespace orvela
