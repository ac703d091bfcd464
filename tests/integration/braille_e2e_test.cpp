// The real program with a Braille display: a private brltty with its virtual driver and
// a fake 40-cell display, a recording speech daemon, real key events under Xvfb.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/brailleserver.h"
#include "support/speechdaemon.h"
#include "support/waituntil.h"
#include "support/xsession.h"

namespace orvela {
namespace {

QString u(const char* text) { return QString::fromUtf8(text).simplified(); }

class BrailleDisplayGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(speechd.ready()) << "speech-dispatcher did not start";
        ASSERT_TRUE(x.ready());
        ASSERT_TRUE(braille.ready()) << "brltty did not start";
    }
    void TearDown() override {
        if (!other_) return;
        other_->kill();
        other_->waitForFinished(5000);
    }
    // Starts the program with these settings and the game in it.
    void startgame(const QByteArray& settings) {
        start(settings);
        x.xdotool({"key", "ctrl+s"});
    }
    void start(const QByteArray& settings, const QProcessEnvironment& extra = {}) {
        QFile ini(dir.filePath("orvela.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Voice]\nsapi5=1\n" + settings);
        ini.close();
        QProcessEnvironment env = braille.clientEnvironment();
        env.insert("SPEECHD_ADDRESS", speechd.address());
        env.insert(extra);
        orvela = std::make_unique<testing::OrvelaRun>(x, dir.path(), env);
        window = x.waitForWindow("Orvela Basicu");
        ASSERT_FALSE(window.isEmpty());
        x.xdotool({"windowactivate", "--sync", window});
    }
    // The X session as Xorg and logind leave it on virtual terminal 7, with xbrlapi
    // moving the display to the focused window.
    ::testing::AssertionResult desktopsession() {
        QProcess xprop;
        xprop.setProcessEnvironment(x.environment());
        xprop.start("xprop", {"-root", "-f", "XFree86_VT", "32c", "-set", "XFree86_VT", "7"});
        if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) return ::testing::AssertionFailure() << "xprop failed";
        if (!braille.startXbrlapi(x.environment())) return ::testing::AssertionFailure() << "xbrlapi did not start";
        return ::testing::AssertionSuccess();
    }
    // Waits until no window's name contains text.
    bool waitForNoWindow(const QString& text, int timeoutMs = 20000) {
        return testing::waitUntil([&] { return x.xdotool({"search", "--name", text}).isEmpty(); }, timeoutMs, 100);
    }
    // Waits until the window with this name has the focus.
    bool waitForActive(const QString& name, int timeoutMs = 20000) {
        return testing::waitUntil([&] { return x.xdotool({"getactivewindow", "getwindowname"}) == name; }, timeoutMs,
                                  100);
    }
    // A second window to take the focus away.
    QString otherwindow() {
        other_ = std::make_unique<QProcess>();
        other_->setProcessEnvironment(x.environment());
        other_->start("xmessage", {"-title", "Another window", "another window"});
        return x.waitForWindow("Another window");
    }
    ::testing::AssertionResult asked(const QString& question) {
        const qsizetype at = speechd.waitForSpoken(question, next_, 20000);
        if (at < 0) return ::testing::AssertionFailure() << "not asked: " << question.toStdString() << "; spoken: " << said();
        next_ = at + 1;
        return ::testing::AssertionSuccess();
    }
    std::string said() const { return speechd.spoken().join(" | ").toStdString(); }
    std::string shown() { return braille.shown().join(" | ").toStdString(); }

    testing::RecordingSpeechDaemon speechd;
    testing::XSession x;
    testing::BrailleServer braille;
    QTemporaryDir dir;
    std::unique_ptr<testing::OrvelaRun> orvela;
    QString window;
    qsizetype next_ = 0;
    std::unique_ptr<QProcess> other_;
};

TEST_F(BrailleDisplayGame, TheGameIsReadPannedAndAnsweredOnTheDisplayAndSurvivesARestartOfBrltty) {
    startgame("");
    const QString question = u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.");
    ASSERT_TRUE(asked(question));
    // The question's line from its first column, then its rest one display further right.
    qsizetype at = braille.waitForShown(question.left(40).trimmed());
    ASSERT_GE(at, 0) << shown();
    braille.send("FWinRt");
    ASSERT_GE(at = braille.waitForShown(question.mid(40, 18), at + 1), 0) << shown();

    // Dot 7 with dot 1 is no letter: nothing is typed, not the a that asks for the codes.
    // Then x (dots 1 3 4 6) typed on the display is "any other letter": no codes.
    QThread::msleep(300);
    braille.send("PassDots 65");
    QThread::msleep(300);
    braille.send("PassDots 45");
    const QString rules = u("keď chceš pravidlá napíš ,a,");
    ASSERT_TRUE(asked(rules));
    EXPECT_FALSE(speechd.spoken().contains(u("kódy."))) << said();
    ASSERT_GE(braille.waitForShown(rules), 0) << shown();

    // brltty dies and comes back: the program finds it again by itself.
    const qsizetype before = braille.shown().size();
    braille.kill();
    ASSERT_TRUE(braille.start());
    ASSERT_GE(at = braille.waitForShown(rules, before, 20000), 0) << shown();

    // The review shows its first line; a routing key moves the caret to the r of
    // "hra logik." and says its name. (The driver hands its number on as the offset from
    // the first cell.)
    x.xdotool({"key", "Up"});
    ASSERT_TRUE(asked(u("Obrazovka")));
    ASSERT_GE(at = braille.waitForShown("hra logik.", at + 1), 0) << shown();
    braille.send("Route 1");
    ASSERT_TRUE(asked("er")) << shown();
}

// With xbrlapi each window has the display while it has the focus; with brltty stopped every
// window still answers (each wait below would end unanswered otherwise: brltty stays
// stopped until the program has answered them all), and the line comes back after it.
TEST_F(BrailleDisplayGame, OnADesktopWithXbrlapiTheDisplayFollowsTheWindowsAndAStoppedBrlttyHoldsNothingUp) {
    ASSERT_TRUE(desktopsession());
    QProcessEnvironment vt;
    vt.insert("XDG_VTNR", "7");
    start("", vt);
    const QString other = otherwindow();
    ASSERT_FALSE(other.isEmpty()) << "xmessage did not show";
    x.xdotool({"windowactivate", "--sync", window});

    braille.stop();
    x.xdotool({"key", "ctrl+e"});
    ASSERT_FALSE(x.waitForWindow("prost", 20000).isEmpty()) << "the environment dialog did not open";
    x.xdotool({"key", "Escape"});
    ASSERT_TRUE(waitForNoWindow("prost")) << "the environment dialog did not close";
    x.xdotool({"windowactivate", "--sync", other});
    x.xdotool({"windowactivate", "--sync", window});
    x.xdotool({"key", "ctrl+s"});
    const QString question = u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.");
    ASSERT_TRUE(asked(question));
    x.xdotool({"key", "Up"});
    ASSERT_TRUE(asked(u("Obrazovka")));
    ASSERT_TRUE(waitForActive("Obrazovka"));
    x.xdotool({"key", "Escape"});
    ASSERT_TRUE(asked(u("konec obrazovky")));
    const qsizetype before = braille.shown().size();
    braille.resume();
    qsizetype at = braille.waitForShown(question.left(40).trimmed(), before);
    ASSERT_GE(at, 0) << shown();

    // The review has the display while it has the focus: its line, and its routing key.
    x.xdotool({"key", "Up"});
    ASSERT_TRUE(asked(u("Obrazovka")));
    ASSERT_GE(at = braille.waitForShown("hra logik.", at + 1), 0) << shown();
    braille.send("Route 1");
    ASSERT_TRUE(asked("er")) << shown();
    ASSERT_TRUE(waitForActive("Obrazovka"));

    // On 20 cells: from the first line's text right to the next line's in one press, and back.
    braille.send("cells 20");
    ASSERT_GE(at = braille.waitForShown("hra logik.", at + 1), 0) << shown();
    braille.send("FWinRt");
    ASSERT_GE(at = braille.waitForShown(u("hladaňie správnej kombinácie").left(20), at + 1), 0) << shown();
    braille.send("FWinLt");
    ASSERT_GE(at = braille.waitForShown("hra logik.", at + 1), 0) << shown();
    x.xdotool({"key", "Escape"});
    ASSERT_TRUE(asked(u("konec obrazovky")));

    // A stopped brltty does not keep the program from ending and saving at SIGTERM.
    braille.stop();
    QFile::remove(dir.filePath("ram.dat"));
    orvela->process().terminate();
    EXPECT_TRUE(orvela->waitForExit(20000));
    EXPECT_TRUE(QFile::exists(dir.filePath("ram.dat")));
    braille.resume();
}

TEST_F(BrailleDisplayGame, WithTheSettingOffNothingReachesTheDisplay) {
    startgame("[braille]\ndisplay=0\n");
    ASSERT_TRUE(asked(u("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.")));
    QThread::msleep(1000);
    for (const QString& text : braille.shown()) {
        EXPECT_FALSE(text.contains("hra logik")) << shown();
        EXPECT_FALSE(text.contains(u("keď chceš"))) << shown();
    }
}

}  // namespace
}  // namespace orvela
