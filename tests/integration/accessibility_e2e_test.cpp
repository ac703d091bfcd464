// The real program as a screen reader sees it: on a virtual display, in a D-Bus session of
// its own with the accessibility bus, read through AT-SPI by atspi_probe.py, which drives
// the program with real key events and reports what the bus showed.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

#include "support/speechdaemon.h"
#include "support/xsession.h"

namespace orvela {
namespace {

// A reported [role, name] as "role, name".
std::string pair(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& part : value.toArray()) out << part.toString();
    return out.join(", ").toStdString();
}

class AccessibilityEndToEnd : public ::testing::Test {
protected:
    // Runs the probe over the program copied into a folder of its own; its report.
    QJsonObject probe(const QByteArray& ini) {
        const QDir run(qEnvironmentVariable("ORVELA_RUN_DIR"));
        for (const QString& name : run.entryList(QDir::Files)) {
            if (name.endsWith(".ini") || name == "ram.dat") continue;
            QFile::copy(run.filePath(name), folder.filePath(name));
        }
        QFile::setPermissions(folder.filePath("orvela"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(folder.filePath("orvela.ini"));
        if (!settings.open(QIODevice::WriteOnly)) return {};
        settings.write(ini);
        settings.close();

        QProcessEnvironment env = x.environment();
        env.insert("ALSOFT_DRIVERS", "null");
        env.insert("SPEECHD_ADDRESS", speechd.address());
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        QProcess session;
        session.setProcessEnvironment(env);
        session.setProcessChannelMode(QProcess::SeparateChannels);
        session.start("dbus-run-session",
                      {"--", "/usr/bin/python3", QString(ORVELA_SOURCE_DIR) + "/tests/integration/atspi_probe.py",
                       folder.path()});
        if (!session.waitForFinished(240000)) {
            session.kill();
            session.waitForFinished();
        }
        const QByteArray errors = session.readAllStandardError();
        const QByteArray report = session.readAllStandardOutput().trimmed().split('\n').last();
        EXPECT_EQ(session.exitCode(), 0) << errors.toStdString();
        return QJsonDocument::fromJson(report).object();
    }

    QTemporaryDir folder;
    testing::XSession x;
    testing::RecordingSpeechDaemon speechd;
};

TEST_F(AccessibilityEndToEnd, NamesCaretTabAndFocusAsAScreenReaderSeesThem) {
    ASSERT_TRUE(x.ready());
    ASSERT_TRUE(speechd.ready());
    const QJsonObject seen = probe("[voice]\nvoiceallowed=1\n[environment]\nlanguage=2000\n");
    ASSERT_FALSE(seen.isEmpty());

    EXPECT_EQ(seen["screenName"].toString(), "Screen");
    EXPECT_EQ(seen["voiceListName"].toString(), "Voices");

    // Tab leaves the language buttons for OK, then Cancel.
    EXPECT_EQ(pair(seen["environmentFirst"]).rfind("radio button, ", 0), 0u) << pair(seen["environmentFirst"]);
    const QJsonArray tabs = seen["environmentTabs"].toArray();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(pair(tabs[0]), "push button, OK");
    EXPECT_EQ(pair(tabs[1]), "push button, Cancel");

    // As the voice dialog opens, the selected voice's item gets the focus after the list.
    const QJsonArray selected = seen["voiceSelected"].toArray();
    ASSERT_EQ(selected.size(), 1) << QJsonDocument(selected).toJson().toStdString();
    const QJsonArray opening = seen["voiceOpenFocus"].toArray();
    ASSERT_FALSE(opening.isEmpty());
    EXPECT_EQ(pair(opening.last()), "list item, " + selected[0].toString().toStdString())
        << QJsonDocument(opening).toJson().toStdString();

    // Three quick Tabs in the voice dialog: each focus reaches the bus once, in order, at
    // once (the measured delays are printed); none comes late for a control already left.
    const QJsonArray order = seen["voiceTabFocus"].toArray();
    ASSERT_EQ(order.size(), 3) << QJsonDocument(order).toJson().toStdString();
    const char* const bars[] = {"Pitch", "Speed", "Volume"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pair(order[i]), std::string("slider, ") + bars[i]) << i;
    const QJsonArray latency = seen["voiceTabLatency"].toArray();
    std::cout << "focus on the bus after each Tab (s): "
              << QJsonDocument(latency).toJson(QJsonDocument::Compact).toStdString()
              << "\n";
    for (const QJsonValue& delay : latency) EXPECT_LT(delay.toDouble(), 2.0);

    // The closed dialog's list keeps quiet when the game starts.
    for (const QJsonValue& focus : seen["focusAfterClose"].toArray()) {
        EXPECT_NE(pair(focus).rfind("list", 0), 0u) << pair(focus);
    }

    // After the game's third line the print position is the start of the empty fourth
    // line; the caret waits at the start of the third, the most recent text, for a
    // screen reader's say-all and where-am-I. No line shows its padding, and no change
    // covers the whole screen.
    const QJsonArray lines = seen["screenLines"].toArray();
    ASSERT_GE(lines.size(), 4);
    int lastline = 0;
    for (int row = 0; row < 3; ++row) {
        const QString line = lines[row].toString();
        EXPECT_FALSE(line.isEmpty()) << row;
        if (row < 2) lastline += static_cast<int>(line.size()) + 1;
    }
    EXPECT_TRUE(lines[3].toString().isEmpty());
    EXPECT_EQ(seen["caret"].toInt(), lastline);
    for (const QJsonValue& line : lines) EXPECT_FALSE(line.toString().endsWith(' ')) << line.toString().toStdString();
    const QJsonArray changes = seen["textChanges"].toArray();
    EXPECT_FALSE(changes.isEmpty());
    for (const QJsonValue& change : changes) {
        EXPECT_LE(change.toArray()[2].toInt(), 81) << QJsonDocument(change.toArray()).toJson().toStdString();
    }
}

}  // namespace
}  // namespace orvela
