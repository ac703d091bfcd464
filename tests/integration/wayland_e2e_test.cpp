// The real program on a Wayland desktop (headless sway), natively and through XWayland:
// the game played by keys of the Czech layout from a virtual keyboard and heard through a
// private speech-dispatcher daemon, the screen review, Alt+F4, and the compositor going
// away under it, which saves the memory image and ends with exit code 0.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

#include "support/filebytes.h"
#include "support/gametranscript.h"
#include "support/speechdaemon.h"
#include "support/swaysession.h"
#include "support/xsession.h"

namespace orvela {
namespace testing {
void PrintTo(SwaySession::Client client, std::ostream* out) {
    *out << (client == SwaySession::Client::wayland ? "native Wayland" : "XWayland");
}
}  // namespace testing

namespace {

using Client = testing::SwaySession::Client;

constexpr const char* kTitle = "Orvela Basicu";

QString u(const char* text) { return QString::fromUtf8(text).simplified(); }

using testing::readFile;
using testing::writeFile;

// A short image of the user's; every orderly end writes it back padded to 64 KB.
QByteArray userImage() {
    QByteArray bytes;
    for (int i = 0; i < 100; ++i) bytes.append(static_cast<char>(i * 5 + 1));
    return bytes;
}

QByteArray savedImage() { return userImage() + QByteArray(65536 - userImage().size(), '\0'); }

class WaylandDesktop : public ::testing::TestWithParam<Client> {
protected:
    // The program on a new sway, speaking through the daemon, with the user's image; the
    // main window has the focus when it returns.
    ::testing::AssertionResult launch() {
        sway_ = std::make_unique<testing::SwaySession>("cz");
        if (!sway_->ready()) return ::testing::AssertionFailure() << sway_->whyNot().toStdString();
        if (!speechd.ready()) return ::testing::AssertionFailure() << "speech-dispatcher did not start";
        QFile::remove(speechd.spokenPath());
        next_ = 0;
        writeFile(dir.filePath("orvela.ini"), "[Voice]\nsapi5=1\n");
        writeFile(dir.filePath("ram.dat"), userImage());
        QProcessEnvironment env;
        env.insert("SPEECHD_ADDRESS", speechd.address());
        orvela_ = std::make_unique<testing::OrvelaRun>(sway_->environment(GetParam()), dir.path(), env);
        return settled(kTitle);
    }

    // The window whose title contains text has the focus, and the program has taken it in:
    // Qt on Wayland makes a window active only a round trip after the compositor focused it,
    // and keys before that miss its shortcuts. Its main thread idle for a while means it has
    // handled all that was sent to it.
    ::testing::AssertionResult settled(const QString& title) {
        if (!sway_->waitForFocus(title))
            return ::testing::AssertionFailure()
                   << "no focus on " << title.toStdString() << "; windows: " << sway_->windows().join(" | ").toStdString()
                   << "; the program " << (orvela_->process().state() == QProcess::Running ? "runs" : "has ended");
        QElapsedTimer waited;
        waited.start();
        qint64 before = -1;
        int idleSamples = 0;
        while (idleSamples < 3 && waited.elapsed() < 30000) {
            QThread::msleep(250);
            const qint64 now = mainThreadTicks();
            idleSamples = now == before ? idleSamples + 1 : 0;
            before = now;
        }
        return ::testing::AssertionSuccess();
    }

    // CPU time of the program's main thread, in clock ticks.
    qint64 mainThreadTicks() const {
        const qint64 pid = orvela_->process().processId();
        QFile stat(QString("/proc/%1/task/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After the name: state is field 3, utime 14 and stime 15.
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }

    // Ctrl+S, then waits until the game has begun to speak.
    ::testing::AssertionResult startGame() {
        if (!sway_->key("ctrl+s")) return ::testing::AssertionFailure() << "the keyboard did not type";
        return asked("hra logik.");
    }

    // Waits for text after what was heard before; then for the game to wait for a key, since
    // keys typed while it still speaks are thrown away.
    ::testing::AssertionResult asked(const QString& text) {
        const qsizetype at = speechd.waitForSpoken(text, next_, 30000);
        if (at < 0) return ::testing::AssertionFailure() << "not heard: " << text.toStdString() << "; heard: " << said();
        next_ = at + 1;
        QThread::msleep(1500);
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ended() {
        if (!orvela_->waitForExit(30000)) return ::testing::AssertionFailure() << "still running";
        if (orvela_->process().exitStatus() != QProcess::NormalExit)
            return ::testing::AssertionFailure() << "ended by a signal";
        if (orvela_->process().exitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << orvela_->process().exitCode();
        return ::testing::AssertionSuccess();
    }

    std::string said() const { return speechd.spoken().join(" | ").toStdString(); }

    testing::RecordingSpeechDaemon speechd;
    QTemporaryDir dir;
    std::unique_ptr<testing::SwaySession> sway_;
    std::unique_ptr<testing::OrvelaRun> orvela_;
    qsizetype next_ = 0;
};

// Digits come with Shift on the Czech number row; ó comes from the dead acute; 3 held down
// answers once, at its release; Up, Down and Escape review the screen in the middle of it.
TEST_P(WaylandDesktop, AWholeGameByKeysOnTheCzechLayoutIsHeardInOrder) {
    ASSERT_TRUE(launch());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(asked(u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.")));
    ASSERT_TRUE(sway_->key("dead_acute"));
    ASSERT_TRUE(sway_->key("o"));
    ASSERT_TRUE(asked(u("keď chceš pravidlá napíš ,a,")));
    ASSERT_TRUE(sway_->key("x"));
    ASSERT_TRUE(asked(u("napíš s kolkými číslami chceš hrať:")));
    ASSERT_TRUE(sway_->keydown("3"));
    QThread::msleep(2000);
    EXPECT_FALSE(speechd.spoken().contains(u("zadaj  tri  čísla."))) << "answered before the key came up: " << said();
    ASSERT_TRUE(sway_->keyup("3"));
    ASSERT_TRUE(asked(u("vlož prvé číslo")));
    ASSERT_TRUE(sway_->key("1"));
    ASSERT_TRUE(asked(u("vlož druhé číslo")));
    ASSERT_TRUE(sway_->key("2"));
    ASSERT_TRUE(asked(u("vlož treťie číslo")));
    ASSERT_TRUE(sway_->key("3"));

    // The secret is random: the guess is scored, or (one time in 729) it wins and the time is said.
    const qsizetype scored = speechd.waitForSpoken(u("počet ňepresných zásahov"), next_, 30000);
    const bool won = scored < 0 && speechd.waitForSpoken(u("čas,"), next_, 1000) >= 0;
    ASSERT_TRUE(scored >= 0 || won) << said();
    if (!won) {
        next_ = scored + 1;
        QThread::msleep(1500);
        ASSERT_TRUE(sway_->key("Up"));
        ASSERT_TRUE(asked("Obrazovka"));
        ASSERT_TRUE(settled("Obrazovka"));
        ASSERT_TRUE(sway_->key("Down"));
        ASSERT_TRUE(asked(u("hladaňie správnej kombinácie čísiel 1 až ďeveť.")));
        ASSERT_TRUE(sway_->key("Escape"));
        ASSERT_TRUE(asked("konec obrazovky"));
        ASSERT_TRUE(settled(kTitle));
    } else {
        ASSERT_TRUE(asked(u("čas,")));
    }
    ASSERT_TRUE(sway_->key("e"));
    ASSERT_GE(speechd.waitForSpoken("hotovo", next_, 30000), 0) << said();

    const QStringList spoken = speechd.spoken();
    // After the loss the player looked at the screen review.
    const QStringList review = {"Obrazovka", u("hladaňie správnej kombinácie čísiel 1 až ďeveť."), "konec obrazovky"};
    ASSERT_TRUE(testing::spokenInOrder(spoken, testing::gameTranscript(won, review)));
    EXPECT_EQ(spoken.last(), "hotovo");
    // The codes and the rules were declined, and the column question was answered once.
    EXPECT_FALSE(spoken.contains(u("kódy.")));
    EXPECT_FALSE(spoken.contains(u("tak vela šťasťia!")));
    EXPECT_EQ(spoken.count(u("vlož prvé číslo")), 1) << said();
}

// Braille chords whose keys come up at one instant, in one report of the keyboard: the
// game takes each chord's letter ("b", then "z": neither the codes nor the rules).
TEST_P(WaylandDesktop, ChordsLetGoTogetherReachTheGame) {
    ASSERT_TRUE(launch());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(asked(u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.")));
    ASSERT_TRUE(sway_->key("ctrl+b"));
    ASSERT_TRUE(sway_->keydown("f+d"));
    ASSERT_TRUE(sway_->keyup("f+d"));
    ASSERT_TRUE(asked(u("keď chceš pravidlá napíš ,a,")));
    ASSERT_TRUE(sway_->keydown("f+s+k+l"));
    ASSERT_TRUE(sway_->keyup("f+s+k+l"));
    ASSERT_TRUE(asked(u("napíš s kolkými číslami chceš hrať:")));
}

// Up opens the review and its release reads the first line; Down typed at once, before
// the compositor has given the review the focus, reaches the review and reads the second.
TEST_P(WaylandDesktop, TheReviewTakesAKeyTypedAtOnce) {
    ASSERT_TRUE(launch());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(asked(u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.")));
    ASSERT_TRUE(sway_->key("Up"));
    ASSERT_TRUE(sway_->key("Down"));
    // Seen by its window: its spoken name goes through the speech service like the lines.
    ASSERT_TRUE(sway_->waitForFocus("Obrazovka"));
    ASSERT_TRUE(asked(u("hra logik.")));
    ASSERT_TRUE(asked(u("hladaňie správnej kombinácie čísiel 1 až ďeveť.")));
    ASSERT_TRUE(sway_->key("Escape"));
    ASSERT_TRUE(asked("konec obrazovky"));
}

TEST_P(WaylandDesktop, AltF4DuringAGameSavesTheImageAndEndsWithZero) {
    ASSERT_TRUE(launch());
    ASSERT_TRUE(startGame());
    ASSERT_TRUE(sway_->key("alt+F4"));
    EXPECT_TRUE(ended());
    EXPECT_EQ(readFile(dir.filePath("ram.dat")), savedImage());
}

// The compositor ends (a logout) or crashes in the middle of a game: the image is saved.
TEST_P(WaylandDesktop, TheCompositorGoingAwaySavesTheImageAndEndsWithZero) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "sway terminated" : "sway killed");
        ASSERT_TRUE(launch());
        ASSERT_TRUE(startGame());
        sway_->endCompositor(signal);
        EXPECT_TRUE(ended());
        EXPECT_EQ(readFile(dir.filePath("ram.dat")), savedImage());
        orvela_.reset();
        sway_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Sway, WaylandDesktop, ::testing::Values(Client::wayland, Client::xwayland),
                         [](const ::testing::TestParamInfo<Client>& info) {
                             return info.param == Client::wayland ? "Native" : "XWayland";
                         });

}  // namespace
}  // namespace orvela
