// The real program on a virtual display with its speech services missing, stalled or
// broken: the window stays usable, the game is heard or the failure is shown, and an
// ending signal still saves the memory image.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "support/speechdaemon.h"
#include "support/xsession.h"

namespace orvela {
namespace {

constexpr const char* kTitle = "Orvela Basicu";
// The error box: a shown window that carries the application's name alone.
constexpr const char* kErrorBox = "^orvela$";

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(50);
    }
    return true;
}

// Bytes of sound in a wave file OpenAL Soft wrote: silence is all zero bytes.
qsizetype soundBytes(const QString& path) {
    const QByteArray wave = readFile(path);
    qsizetype count = 0;
    for (qsizetype i = 128; i < wave.size(); ++i) count += wave[i] != 0;
    return count;
}

class SpeechServicesEndToEnd : public ::testing::Test {
protected:
    QString errorBox() const { return x.xdotool({"search", "--onlyvisible", "--name", kErrorBox}); }
    void activate() {
        window_ = x.waitForWindow(kTitle);
        ASSERT_FALSE(window_.isEmpty()) << "no main window";
        x.xdotool({"windowactivate", "--sync", window_});
    }
    // Still running: the process has not ended within a tenth of a second.
    static bool running(testing::OrvelaRun& orvela) { return !orvela.waitForExit(100); }

    testing::XSession x;
    QTemporaryDir dir;
    QString window_;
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
    activate();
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
    activate();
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
    activate();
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

}  // namespace
}  // namespace orvela
