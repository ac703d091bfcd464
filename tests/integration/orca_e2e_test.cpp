// The real program beside the real screen reader Orca, as a user meets them: on a virtual
// display, on a desktop bus of the test's own with the accessibility bus, the desktop's
// screen-reader setting on. Orvela's speech goes to one recording speech-dispatcher and
// Orca's to another; Orca's debug file names what it speaks. Orca's settings stay in
// memory and in a folder of the test. Orca is killed in the middle, as a crash would.
#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

#include "support/desktopbus.h"
#include "support/speechdaemon.h"
#include "support/xsession.h"

namespace orvela {
namespace {

const QString kGameFirst = QStringLiteral("hra logik.");
const QString kGameSecond = QStringLiteral("hladaňie správnej kombinácie čísiel 1 až ďeveť.");
const QString kGameThird = QStringLiteral("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.");

// Orca runs once per user: it will not start beside another Orca of the same user.
bool anotherOrca() {
    QProcess pgrep;
    pgrep.start("pgrep", {"-u", QString::number(getuid()), "-x", "orca"});
    pgrep.waitForFinished(10000);
    return !pgrep.readAllStandardOutput().trimmed().isEmpty();
}

class OrcaEndToEnd : public ::testing::Test {
protected:
    ~OrcaEndToEnd() override {
        if (orca.state() != QProcess::NotRunning) {
            orca.kill();
            orca.waitForFinished(5000);
        }
    }

    void startOrca() {
        QProcessEnvironment env = desktop.environment(x.environment());
        env.insert("SPEECHD_ADDRESS", orcaSpeech.address());
        env.insert("LC_ALL", "C.UTF-8");  // its own words in English
        orca.setProcessEnvironment(env);
        orca.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        orca.start("orca", {"--user-prefs", orcaHome.filePath("prefs"), "--debug-file", orcaHome.filePath("debug.out")});
    }

    // What Orca's debug file says it spoke, in order. Orca writes the file through a
    // buffer: its last lines come late, and are lost when it is killed.
    QStringList orcaSaid() const {
        static const QRegularExpression said(QStringLiteral(R"(SPEECH OUTPUT: '(.*)'\s*\[?\{[^{}]*\}\]?\s*$)"));
        QFile file(orcaHome.filePath("debug.out"));
        QStringList texts;
        if (!file.open(QIODevice::ReadOnly)) return texts;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QRegularExpressionMatch match = said.match(line);
            if (match.hasMatch()) texts << match.captured(1).simplified();
        }
        return texts;
    }

    // Waits until a text containing `part` is spoken after the first `after` texts.
    static bool heard(const std::function<QStringList()>& spoken, const QString& part, qsizetype after,
                      int timeoutMs = 60000) {
        QElapsedTimer waited;
        waited.start();
        do {
            const QStringList texts = spoken();
            for (qsizetype i = after; i < texts.size(); ++i)
                if (texts[i].contains(part)) return true;
            QThread::msleep(50);
        } while (waited.elapsed() < timeoutMs);
        return false;
    }
    bool orvelaSays(const QString& part, qsizetype after, int timeoutMs = 60000) const {
        return heard([this] { return orvelaSpeech.spoken(); }, part, after, timeoutMs);
    }
    bool orcaSays(const QString& part, qsizetype after, int timeoutMs = 60000) const {
        return heard([this] { return orcaSpeech.spoken(); }, part, after, timeoutMs);
    }
    QStringList orcaSpoke(qsizetype after = 0) const { return orcaSpeech.spoken().mid(after); }
    void key(const QString& name) const { x.xdotool({"key", name}); }

    testing::XSession x;
    testing::DesktopBus desktop;
    testing::RecordingSpeechDaemon orvelaSpeech;
    testing::RecordingSpeechDaemon orcaSpeech;
    QTemporaryDir folder;
    QTemporaryDir orcaHome;
    QProcess orca;
};

TEST_F(OrcaEndToEnd, EachSpeaksItsShareAndOrvelaTakesTheReviewBackWhenOrcaDies) {
    if (anotherOrca()) GTEST_SKIP() << "another Orca of this user is running; Orca runs once per user";
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(desktop.ready());
    ASSERT_TRUE(orvelaSpeech.ready());
    ASSERT_TRUE(orcaSpeech.ready());
    // The desktop's setting is on before any reader runs, and stays on when Orca dies.
    ASSERT_TRUE(desktop.setScreenReaderEnabled(true));

    // Slovak selected, not the list's first voice.
    QFile settings(folder.filePath("orvela.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[voice]\nvoiceallowed=1\n[Voice]\nperson=Slovak\n");
    settings.close();
    QProcessEnvironment env = desktop.environment(QProcessEnvironment());
    env.insert("SPEECHD_ADDRESS", orvelaSpeech.address());
    testing::OrvelaRun orvela(x, folder.path(), env);
    const QString window = x.waitForWindow("Orvela Basicu", 60000);
    ASSERT_FALSE(window.isEmpty());
    x.xdotool({"windowactivate", "--sync", window});

    startOrca();
    QElapsedTimer starting;
    starting.start();
    while (!orcaSays("Screen reader on", 0, 500) && !orca.waitForFinished(500) && starting.elapsed() < 120000) {
    }
    // Another Orca of this user started meanwhile (a second run of this test at once).
    if (orca.state() == QProcess::NotRunning && orca.readAllStandardOutput().contains("Another screen reader"))
        GTEST_SKIP() << "another Orca of this user is running; Orca runs once per user";
    ASSERT_TRUE(orcaSays("Screen reader on", 0, 1000)) << "Orca did not start";
    ASSERT_TRUE(orcaSays("Orvela Basicu", 0)) << orcaSpoke().join(" | ").toStdString();

    // The voice dialog: Orca names the selected voice as the dialog opens.
    qsizetype mark = orcaSpeech.spoken().size();
    key("ctrl+h");
    EXPECT_TRUE(orcaSays("Slovak", mark)) << orcaSpoke(mark).join(" | ").toStdString();
    mark = orcaSpeech.spoken().size();
    key("Escape");
    ASSERT_TRUE(orcaSays("Obrazovka", mark));

    // Orvela's voice through speech-dispatcher; the game then starts: Orvela speaks
    // everything printed, beside Orca as without it.
    key("ctrl+p");
    key("ctrl+s");
    ASSERT_TRUE(orvelaSays(kGameThird, 0)) << orvelaSpeech.spoken().join(" | ").toStdString();
    EXPECT_TRUE(orvelaSpeech.spoken().contains(kGameFirst));

    // Orca's flat review of the screen starts at the most recent text and moves line by line.
    const struct {
        const char* key;
        const QString& line;
    } flat[] = {{"KP_Up", kGameThird}, {"KP_Home", kGameSecond}, {"KP_Home", kGameFirst}, {"KP_Prior", kGameSecond}};
    for (const auto& step : flat) {
        mark = orcaSpeech.spoken().size();
        key(step.key);
        EXPECT_TRUE(orcaSays(step.line, mark)) << step.key << ": " << orcaSpoke(mark).join(" | ").toStdString();
    }

    // The screen review beside Orca: Orca reads it, Orvela says nothing.
    const qsizetype orvelaBefore = orvelaSpeech.spoken().size();
    mark = orcaSpeech.spoken().size();
    key("Up");
    EXPECT_TRUE(orcaSays(kGameFirst, mark)) << orcaSpoke(mark).join(" | ").toStdString();
    mark = orcaSpeech.spoken().size();
    key("Down");
    EXPECT_TRUE(orcaSays(kGameSecond, mark)) << orcaSpoke(mark).join(" | ").toStdString();
    mark = orcaSpeech.spoken().size();
    key("Escape");
    EXPECT_TRUE(orcaSays("Orvela Basicu", mark));
    EXPECT_EQ(orvelaSpeech.spoken().mid(orvelaBefore), QStringList())
        << orvelaSpeech.spoken().mid(orvelaBefore).join(" | ").toStdString();

    // Orca's own log names what it said as the voice dialog opened.
    EXPECT_TRUE(orcaSaid().contains(QStringLiteral("Slovak."))) << orcaSaid().join(" | ").toStdString();

    // Orca dies; the desktop's setting stays on. Orvela reads the review again: it is
    // expected to know within 2 s, and is given longer on a loaded machine.
    orca.kill();
    ASSERT_TRUE(orca.waitForFinished(10000));
    QElapsedTimer sinceDeath;
    sinceDeath.start();
    QThread::msleep(2000);
    bool spoke = false;
    while (!spoke && sinceDeath.elapsed() < 30000) {
        const qsizetype before = orvelaSpeech.spoken().size();
        key("Up");
        spoke = orvelaSays("Obrazovka", before, 3000);
        if (!spoke) key("Escape");  // opened in silence: not yet known
    }
    ASSERT_TRUE(spoke) << orvelaSpeech.spoken().join(" | ").toStdString();
    std::cout << "Orvela spoke the review again " << sinceDeath.elapsed() << " ms after Orca died\n";
    // The review left its caret on the second line: Down reads the third.
    const qsizetype before = orvelaSpeech.spoken().size();
    key("Down");
    EXPECT_TRUE(orvelaSays(kGameThird, before)) << orvelaSpeech.spoken().mid(before).join(" | ").toStdString();
    key("Escape");
    EXPECT_TRUE(orvelaSays(QStringLiteral("konec obrazovky"), before));
}

}  // namespace
}  // namespace orvela
