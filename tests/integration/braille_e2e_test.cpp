// The real program with a Braille display: a private brltty with its virtual driver and
// a fake 40-cell display, a recording speech daemon, real key events under Xvfb.
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/brailleserver.h"
#include "support/speechdaemon.h"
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
    // Starts the program with these settings and the game in it.
    void startgame(const QByteArray& settings) {
        QFile ini(dir.filePath("orvela.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Voice]\nsapi5=1\n" + settings);
        ini.close();
        QProcessEnvironment env = braille.clientEnvironment();
        env.insert("SPEECHD_ADDRESS", speechd.address());
        orvela = std::make_unique<testing::OrvelaRun>(x, dir.path(), env);
        window = x.waitForWindow("Orvela Basicu");
        ASSERT_FALSE(window.isEmpty());
        x.xdotool({"windowactivate", "--sync", window});
        x.xdotool({"key", "ctrl+s"});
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

    // x (dots 1 3 4 6) typed on the display is "any other letter": no codes.
    QThread::msleep(300);
    braille.send("PassDots 45");
    const QString rules = u("keď chceš pravidlá napíš ,a,");
    ASSERT_TRUE(asked(rules));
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
