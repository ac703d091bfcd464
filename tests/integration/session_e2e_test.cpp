// The real program on a virtual display when the session ends under it or its speech
// services are missing, come late, stall, die or are broken: nothing hangs, nothing
// crashes, the memory image is saved.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

#include "support/filebytes.h"
#include "support/speechdaemon.h"
#include "support/waituntil.h"
#include "support/xsession.h"

namespace orvela {
namespace {

constexpr const char* kTitle = "Orvela Basicu";
// The error box: a shown window that carries the application's name alone.
constexpr const char* kErrorBox = "^orvela$";

using testing::readFile;
using testing::waitUntil;
using testing::writeFile;

// A short image of the user's; every orderly end writes it back padded to 64 KB.
QByteArray userImage() {
    QByteArray bytes;
    for (int i = 0; i < 100; ++i) bytes.append(static_cast<char>(i * 7 + 3));
    return bytes;
}

QByteArray savedImage() { return userImage() + QByteArray(65536 - userImage().size(), '\0'); }

class SessionEndToEnd : public ::testing::Test {
protected:
    // The program speaking through `daemon`, with the user's image in its directory.
    std::unique_ptr<testing::OrvelaRun> launch(const testing::RecordingSpeechDaemon& daemon) {
        writeFile(dir.filePath("orvela.ini"), "[Voice]\nsapi5=1\n");
        writeFile(dir.filePath("ram.dat"), userImage());
        QProcessEnvironment env;
        env.insert("SPEECHD_ADDRESS", daemon.address());
        return std::make_unique<testing::OrvelaRun>(x, dir.path(), env);
    }

    QString errorBox() const { return x.xdotool({"search", "--onlyvisible", "--name", kErrorBox}); }

    ::testing::AssertionResult activate() {
        window_ = x.waitForWindow(kTitle);
        if (window_.isEmpty()) return ::testing::AssertionFailure() << "no main window";
        x.xdotool({"windowactivate", "--sync", window_});
        return ::testing::AssertionSuccess();
    }

    // Ctrl+S, then waits until the game has begun to speak.
    ::testing::AssertionResult startGame(const testing::RecordingSpeechDaemon& daemon) {
        x.xdotool({"key", "ctrl+s"});
        if (!waitUntil([&] { return daemon.spoken().contains("hra logik."); }, 15000))
            return ::testing::AssertionFailure() << "the game did not speak: " << daemon.spoken().join('|').toStdString();
        return ::testing::AssertionSuccess();
    }

    testing::XSession x;
    QTemporaryDir dir;
    QString window_;
};

TEST_F(SessionEndToEnd, LosingTheDisplayDuringAGameSavesTheImageAndEndsWithZero) {
    testing::RecordingSpeechDaemon speechd;
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    auto orvela = launch(speechd);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(startGame(speechd));
    x.endDisplay();
    ASSERT_TRUE(orvela->waitForExit(10000));
    EXPECT_EQ(orvela->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvela->process().exitCode(), 0);
    EXPECT_EQ(readFile(dir.filePath("ram.dat")), savedImage());
}

// A shutdown (SIGTERM), a lost terminal or logout (SIGHUP) and Ctrl+C (SIGINT), idle or in
// the middle of a game's wait: the image is saved and the process ends with exit code 0.
TEST_F(SessionEndToEnd, EndingSignalsSaveTheImageAndEndWithZero) {
    struct Case {
        int signal;
        bool duringGame;
    };
    const std::vector<Case> cases = {{SIGTERM, false}, {SIGTERM, true}, {SIGHUP, true}, {SIGINT, false}};
    testing::RecordingSpeechDaemon speechd;
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.duringGame ? " during a game" : " idle"));
        QFile::remove(speechd.spokenPath());
        auto orvela = launch(speechd);
        ASSERT_TRUE(activate());
        if (c.duringGame) {
            ASSERT_TRUE(startGame(speechd));
        }
        ::kill(static_cast<pid_t>(orvela->process().processId()), c.signal);
        ASSERT_TRUE(orvela->waitForExit(10000));
        EXPECT_EQ(orvela->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvela->process().exitCode(), 0);
        EXPECT_EQ(readFile(dir.filePath("ram.dat")), savedImage());
        QFile::remove(dir.filePath("ram.dat"));
    }
}

// A shutdown while the image cannot be saved (a read-only ram.dat): no box holds the
// process up, idle, during a game or when closing by hand has already shown one; it ends
// at once with a failure code and the file stays as it was.
TEST_F(SessionEndToEnd, ASignalWhoseSaveFailsEndsTheProcessWithAFailureCode) {
    enum class Before { nothing, game, handCloseBox };
    testing::RecordingSpeechDaemon speechd;
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    for (const Before before : {Before::nothing, Before::game, Before::handCloseBox}) {
        SCOPED_TRACE(::testing::Message() << "before the signal: " << static_cast<int>(before));
        QFile::remove(speechd.spokenPath());
        auto orvela = launch(speechd);
        const QString image = dir.filePath("ram.dat");
        // Read-only to everyone; root too is refused a file without write permission.
        ASSERT_TRUE(QFile::setPermissions(image, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ASSERT_TRUE(activate());
        if (before == Before::game) {
            ASSERT_TRUE(startGame(speechd));
        }
        if (before == Before::handCloseBox) {
            x.xdotool({"key", "alt+F4"});  // the window manager's close
            ASSERT_TRUE(waitUntil([&] { return !errorBox().isEmpty(); }, 10000)) << "no error box";
        }
        ::kill(static_cast<pid_t>(orvela->process().processId()), SIGTERM);
        ASSERT_TRUE(orvela->waitForExit(10000)) << "still running 10 s after SIGTERM";
        EXPECT_EQ(orvela->process().exitStatus(), QProcess::NormalExit);
        EXPECT_NE(orvela->process().exitCode(), 0);
        EXPECT_EQ(readFile(image), userImage());
        QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(image);
    }
}

// The daemon comes up only after the program (its first connection failed at start-up):
// Start speaks through it, and each text's wait ends, so the game goes on to its question.
TEST_F(SessionEndToEnd, ASpeechDaemonStartedLaterSpeaksAndTheWaitsEnd) {
    testing::RecordingSpeechDaemon speechd(100, false);
    ASSERT_TRUE(x.ready());
    auto orvela = launch(speechd);
    // The voice dialog's creation could not reach the service: its error box, once.
    ASSERT_TRUE(waitUntil([&] { return !errorBox().isEmpty(); }, 15000));
    x.xdotool({"key", "Return"});
    ASSERT_TRUE(speechd.start());
    ASSERT_TRUE(activate());
    ASSERT_TRUE(startGame(speechd));
    const QString question = QString::fromUtf8("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.").simplified();
    EXPECT_TRUE(waitUntil([&] { return speechd.spoken().contains(question); }, 15000))
        << speechd.spoken().join('|').toStdString();
    EXPECT_TRUE(errorBox().isEmpty());
}

// The daemon dies while the game speaks a long text: the wait ends at once, the next
// text cannot reach a daemon and says so in one error box; keys bring no more boxes and
// Exit ends the process.
TEST_F(SessionEndToEnd, ASpeechDaemonThatDiesDuringAGameNeitherHangsNorTrapsTheUser) {
    // Long enough that a wait for the text would show; the daemon's warm-up speaks one too.
    constexpr int kMsPerText = 3000;
    testing::RecordingSpeechDaemon speechd(kMsPerText);
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    auto orvela = launch(speechd);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(startGame(speechd));
    QThread::msleep(300);
    QElapsedTimer sinceKill;
    sinceKill.start();
    speechd.kill();
    QString box;
    ASSERT_TRUE(waitUntil([&] { return !(box = errorBox()).isEmpty(); }, 5000))
        << "no error box";
    const qint64 ms = sinceKill.elapsed();
    std::printf("the error box of the next text came %lld ms after the daemon was killed\n",
                static_cast<long long>(ms));
    RecordProperty("ms_from_kill_to_error_box", static_cast<int>(ms));
    // Sooner than the text being spoken would have ended.
    EXPECT_LT(ms, kMsPerText - 500);
    x.xdotool({"windowactivate", "--sync", box.split('\n').first()});
    x.xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return errorBox().isEmpty(); }, 5000));
    x.xdotool({"windowactivate", "--sync", window_});
    for (const char* key : {"x", "Return", "Escape", "1"}) x.xdotool({"key", key});
    QThread::msleep(700);
    EXPECT_TRUE(errorBox().isEmpty()) << "a key brought an error box";
    // Program > Exit (the Czech captions: "&Program", "Kon&ec").
    x.xdotool({"key", "alt+p"});
    QThread::msleep(300);
    x.xdotool({"key", "e"});
    ASSERT_TRUE(orvela->waitForExit(10000));
    EXPECT_EQ(orvela->process().exitCode(), 0);
    EXPECT_EQ(readFile(dir.filePath("ram.dat")), savedImage());
}

// Bytes of sound in a wave file OpenAL Soft wrote: silence is all zero bytes.
qsizetype soundBytes(const QString& path) {
    const QByteArray wave = readFile(path);
    qsizetype count = 0;
    for (qsizetype i = 128; i < wave.size(); ++i) count += wave[i] != 0;
    return count;
}

class SpeechServicesEndToEnd : public SessionEndToEnd {
protected:
    // Still running: the process has not ended within a tenth of a second.
    static bool running(testing::OrvelaRun& orvela) { return !orvela.waitForExit(100); }
};

// No speech daemon where SPEECHD_ADDRESS points, the Slovak espeak-ng voice saved and the
// device sounds off: no box at start or at Ctrl+S, and the game is heard at the output.
TEST_F(SpeechServicesEndToEnd, WithoutASpeechDaemonTheDirectVoiceSpeaksTheGame) {
    ASSERT_TRUE(x.ready());
    writeFile(dir.filePath("orvela.ini"),
              "[voice]\nvoiceallowed=1\n[sounds]\norvelasounds=0\n[Voice]\nperson=Slovak\n");
    const QString wave = dir.filePath("out.wav");
    writeFile(dir.filePath("alsoft.conf"), ("[general]\ndrivers=wave\n[wave]\nfile=" + wave + "\n").toUtf8());
    QProcessEnvironment env;
    env.insert("SPEECHD_ADDRESS", "unix_socket:" + dir.filePath("nobody.sock"));
    env.insert("ALSOFT_CONF", dir.filePath("alsoft.conf"));
    env.insert("ALSOFT_DRIVERS", "wave");
    testing::OrvelaRun orvela(x, dir.path(), env);
    ASSERT_TRUE(activate());
    QThread::msleep(1000);
    EXPECT_TRUE(errorBox().isEmpty()) << "a box at start-up";
    const qsizetype before = soundBytes(wave);
    x.xdotool({"key", "ctrl+s"});
    EXPECT_TRUE(waitUntil([&] { return soundBytes(wave) > before + 20000; }, 20000)) << "the game was not heard";
    EXPECT_TRUE(errorBox().isEmpty()) << "a box at Ctrl+S";
    EXPECT_TRUE(running(orvela));
}

// speech-dispatcher stops (SIGSTOP) in the middle of a game: the keys still reach the
// window (the failing next text's box can be closed with Enter) and SIGTERM saves the
// image and ends the process within ten seconds.
TEST_F(SpeechServicesEndToEnd, AStoppedSpeechDaemonNeitherFreezesTheWindowNorTheEnding) {
    testing::RecordingSpeechDaemon speechd(3000);
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    writeFile(dir.filePath("orvela.ini"), "[Voice]\nsapi5=1\n");
    writeFile(dir.filePath("ram.dat"), QByteArray(100, '\x07'));
    QProcessEnvironment env;
    env.insert("SPEECHD_ADDRESS", speechd.address());
    testing::OrvelaRun orvela(x, dir.path(), env);
    ASSERT_TRUE(activate());
    x.xdotool({"key", "ctrl+s"});
    ASSERT_TRUE(waitUntil([&] { return speechd.spoken().contains("hra logik."); }, 15000))
        << speechd.spoken().join('|').toStdString();
    ASSERT_TRUE(speechd.stop());
    // Keys cut the speech off: each hands a purge to the stopped daemon and goes on.
    for (const char* key : {"x", "Return", "Escape"}) x.xdotool({"key", key});
    QString box;
    ASSERT_TRUE(waitUntil([&] { return !(box = errorBox()).isEmpty(); }, 8000)) << "the run did not end";
    x.xdotool({"windowactivate", "--sync", box.split('\n').first()});
    x.xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return errorBox().isEmpty(); }, 5000)) << "the box did not answer its key";

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(orvela.process().processId()), SIGTERM);
    ASSERT_TRUE(orvela.waitForExit(10000)) << "SIGTERM did not end the program";
    EXPECT_LT(ending.elapsed(), 10000);
    EXPECT_EQ(orvela.process().exitCode(), 0);
    EXPECT_EQ(readFile(dir.filePath("ram.dat")), QByteArray(100, '\x07') + QByteArray(65536 - 100, '\0'));
    speechd.resume();
}

// espeak-ng's voices are there but its phoneme data are not: Ctrl+S shows the error box
// (or the game runs silently), and the program never vanishes.
TEST_F(SpeechServicesEndToEnd, BrokenEspeakDataBringAnErrorNotASilentExit) {
    ASSERT_TRUE(x.ready());
    const QDir installed("/usr/lib/x86_64-linux-gnu/espeak-ng-data");
    ASSERT_TRUE(installed.exists("phontab"));
    // A copy of the data without the phoneme tables, the voices left in place.
    const QString data = dir.filePath("data/espeak-ng-data");
    QDir().mkpath(data);
    ASSERT_EQ(QProcess::execute("cp", {"-r", installed.filePath("voices"), installed.filePath("lang"), data}), 0);
    for (const QString& name : installed.entryList({"*_dict"}, QDir::Files)) QFile::copy(installed.filePath(name), data + "/" + name);
    writeFile(dir.filePath("orvela.ini"), "[voice]\nvoiceallowed=1\n[Voice]\nperson=Slovak\n");
    QProcessEnvironment env;
    env.insert("ESPEAK_DATA_PATH", dir.filePath("data"));
    env.insert("SPEECHD_ADDRESS", "unix_socket:" + dir.filePath("nobody.sock"));
    testing::OrvelaRun orvela(x, dir.path(), env);
    ASSERT_TRUE(activate());
    x.xdotool({"key", "ctrl+s"});
    QThread::msleep(3000);
    ASSERT_TRUE(running(orvela)) << "the program vanished with exit code " << orvela.process().exitCode();
    if (!errorBox().isEmpty()) {
        x.xdotool({"windowactivate", "--sync", errorBox().split('\n').first()});
        x.xdotool({"key", "Return"});
        EXPECT_TRUE(waitUntil([&] { return errorBox().isEmpty(); }, 5000));
    }
    EXPECT_TRUE(running(orvela));
}

// espeak-ng's library is found but broken: a file that is no library, or a library without
// espeak-ng's functions. With no speech daemon either, the program starts all the same and
// Ctrl+S shows the error box, as when espeak-ng has no voices; after Enter it goes on or
// ends in order, never by a signal.
TEST_F(SpeechServicesEndToEnd, ABrokenEspeakLibraryBringsAnErrorNotACrash) {
    ASSERT_TRUE(x.ready());
    const QString library = dir.filePath("lib/libespeak-ng.so.1");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("lib")));
    const std::vector<std::function<bool()>> brokenLibraries = {
        [&] {
            writeFile(library, QByteArray("\x7f" "ELF but nothing more"));
            return true;
        },
        [&] { return QFile::copy("/usr/lib/x86_64-linux-gnu/libsonic.so.0", library); },
    };
    for (std::size_t which = 0; which < brokenLibraries.size(); ++which) {
        SCOPED_TRACE(which == 0 ? "no library" : "a library without espeak-ng's functions");
        QFile::remove(library);
        ASSERT_TRUE(brokenLibraries[which]());
        writeFile(dir.filePath("orvela.ini"), "[voice]\nvoiceallowed=1\n[Voice]\nperson=Slovak\n");
        QProcessEnvironment env;
        env.insert("LD_LIBRARY_PATH", dir.filePath("lib"));
        env.insert("SPEECHD_ADDRESS", "unix_socket:" + dir.filePath("nobody.sock"));
        testing::OrvelaRun orvela(x, dir.path(), env);
        ASSERT_TRUE(activate());
        x.xdotool({"key", "ctrl+s"});
        QString box;
        ASSERT_TRUE(waitUntil([&] { return !(box = errorBox()).isEmpty() || !running(orvela); }, 10000));
        ASSERT_TRUE(running(orvela)) << "the program vanished with exit code " << orvela.process().exitCode();
        x.xdotool({"windowactivate", "--sync", box.split('\n').first()});
        x.xdotool({"key", "Return"});
        EXPECT_TRUE(waitUntil([&] { return errorBox() != box; }, 5000)) << "the box did not answer its key";
        if (running(orvela)) {
            ::kill(static_cast<pid_t>(orvela.process().processId()), SIGTERM);
            ASSERT_TRUE(orvela.waitForExit(10000));
        }
        EXPECT_EQ(orvela.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvela.process().exitCode(), 0);
    }
}

}  // namespace
}  // namespace orvela
