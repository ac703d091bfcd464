// The user's own program in the window: opened, run by Start from the disk as it is now,
// its errors and its stop said with their lines, remembered for the next start.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <filesystem>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/mainwindow.h"
#include "app/mainwindowkeys.h"
#include "app/userprogram.h"
#include "app/windows.h"
#include "model/settings.h"
#include "platform/files/codec.h"
#include "platform/keys/keys.h"
#include "platform/system/eventpump.h"
#include "runtime/screen.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

// Fixture for the user-program tests: the constructor writes the settings before any window is
// made, and the destructor goes back to the built-in game, clears the program and only then
// destroys the windows.
class UserProgramTest : public testing::AppFixture {
protected:
    UserProgramTest() {
        // English, with the voice not allowed: the screen shows what would be said.
        writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n[environment]\nlanguage=2000\n");
    }
    ~UserProgramTest() override {
        usebuiltingame();
        setprogram(nullptr);
        destroywindows();
    }
    // Creates the windows and returns the main form, so tests that need files or settings in place
    // first write them before calling this.
    TForm1& start() {
        createwindows();
        return *Form1;
    }
    // The screen's lines that hold text, without their padding.
    static std::vector<std::string> lines() {
        // Each screen line is converted from code page 1250 to UTF-8 and stripped of trailing
        // spaces only. Lines left empty are dropped, so a screen holding "hello" followed by blank
        // rows gives just {"hello"}.
        std::vector<std::string> out;
        for (const auto& line : screen().lines()) {
            std::string text = codec::cp1250ToUtf8(line);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (!text.empty()) out.push_back(text);
        }
        return out;
    }
};

// Start reads the file from disk at every run, so the rewrite after opening makes the second run
// print "edited". The load message stays at 2 lines because the lines were counted when the file
// was opened.
TEST_F(UserProgramTest, OpeningSaysNameAndLinesAndStartRunsTheFileAsItIsNow) {
    TForm1& form = start();
    writeFile("hello.bas", "10 PRINT \"hello\"\n20 END\n");
    ASSERT_TRUE(openuserprogram(path("hello.bas")));
    EXPECT_EQ(lines(), std::vector<std::string>{"Program hello.bas loaded, lines: 2."});
    EXPECT_TRUE(form.windowTitle().endsWith(" - hello.bas")) << form.windowTitle().toStdString();
    // Opening records the program's path under [program] last= in the settings file right away,
    // before any run.
    EXPECT_NE(readFile("orvela.ini").find("[program]\nlast=" + path("hello.bas")), std::string::npos);

    form.StartsubmenuClick();
    writeFile("hello.bas", "10 PRINT \"edited\"\n");
    form.StartsubmenuClick();
    EXPECT_EQ(lines(), (std::vector<std::string>{"Program hello.bas loaded, lines: 2.", "hello", "ready", "edited",
                                                 "ready"}));
    // Once the run ends, Start and Open are both enabled again.
    EXPECT_TRUE(form.Startsubmenu->isEnabled());
    EXPECT_TRUE(form.openprogramsubmenu->isEnabled());
}

TEST_F(UserProgramTest, ErrorsAreSaidWithTheirLinesAndTheRunEndsWithReady) {
    TForm1& form = start();
    writeFile("bad.bas", "10 PRINT (\n20 A$=1\n");
    openuserprogram(path("bad.bas"));
    writeFile("bad.bas", "10 PRINT 1\n20 PRINT 1/0\n30 PRINT 3\n");
    form.StartsubmenuClick();
    EXPECT_EQ(lines(), (std::vector<std::string>{"Syntax error in line 10", "Type mismatch in line 20", "1",
                                                 "Division by zero in line 20", "ready"}));
    // Program errors go to the screen only, never to an error box.
    EXPECT_TRUE(boxes.errors.empty());
}

// A missing file returns false, leaves no user program chosen and shows the system's reason on the
// screen.
TEST_F(UserProgramTest, AFileThatCannotBeReadKeepsTheProgramBefore) {
    start();
    EXPECT_FALSE(openuserprogram(path("missing.bas")));
    EXPECT_FALSE(userprogramchosen());
    EXPECT_EQ(lines(), std::vector<std::string>{"Cannot read missing.bas: No such file or directory"});
}

TEST_F(UserProgramTest, CtrlCAndCtrlBreakStopAComputingProgram) {
    TForm1& form = start();
    writeFile("loop.bas", "10 A=A+1\n20 GOTO 10\n");
    openuserprogram(path("loop.bas"));
    for (std::uint16_t key : {vk::C, vk::Cancel, vk::Pause}) {
        // The Ctrl key is posted before Start blocks, so it can only be handled while the endless
        // loop runs. The stop may land on either line of the loop, so both are accepted, and
        // "ready" must follow.
        eventPump().post([key] { FormKeyDown(key, ssCtrl); });
        form.StartsubmenuClick();
        const auto shown = lines();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 1], "ready");
        EXPECT_TRUE(shown[shown.size() - 2] == "Stopped in line 10" || shown[shown.size() - 2] == "Stopped in line 20")
            << shown[shown.size() - 2];
    }
}

TEST_F(UserProgramTest, TheBuiltInGameIsChosenAgainFromTheMenu) {
    TForm1& form = start();
    // Static so the captureless lambda given to setprogram can set it; it is reset so each run of
    // the test starts from false.
    static bool builtinran;
    builtinran = false;
    setprogram([] { builtinran = true; });
    writeFile("hello.bas", "10 PRINT \"hello\"\n");
    openuserprogram(path("hello.bas"));
    // Choosing the built-in game drops the user program, takes its name out of the title and
    // writes an empty last= to the settings.
    form.builtingamesubmenu->trigger();
    form.StartsubmenuClick();
    EXPECT_TRUE(builtinran);
    EXPECT_FALSE(form.windowTitle().contains("hello.bas"));
    EXPECT_NE(readFile("orvela.ini").find("[program]\nlast=\n"), std::string::npos);
}

TEST_F(UserProgramTest, TheLastProgramIsChosenAtTheNextStartWhileItExists) {
    writeFile("hello.bas", "10 PRINT \"hello\"\n");
    writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n[environment]\nlanguage=2000\n[program]\nlast=" +
                                path("hello.bas") + "\n");
    TForm1& form = start();
    // With an empty argument, the program named by last= is chosen. When that file no longer
    // exists, no user program is chosen.
    openstartprogram("");
    EXPECT_TRUE(userprogramchosen());
    EXPECT_TRUE(form.windowTitle().endsWith(" - hello.bas"));
    usebuiltingame();
    writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n[program]\nlast=" + path("gone.bas") + "\n");
    openstartprogram("");
    EXPECT_FALSE(userprogramchosen());
}

TEST(ProgramArgument, IsTheFirstArgumentThatIsNoOption) {
    // The first element is the program's own name and is never returned; "--quiet" is skipped as
    // an option, and only the first remaining argument counts.
    EXPECT_EQ(programargument({"orvela"}), "");
    EXPECT_EQ(programargument({"orvela", "--quiet", "/home/eva/hra.bas", "b.bas"}), "/home/eva/hra.bas");
}

// Qt's own dialog, in the folder of the program loaded last.
TEST_F(UserProgramTest, OpenProgramUsesQtsOwnFileDialog) {
    TForm1& form = start();
    writeFile("hello.bas", "10 PRINT \"hello\"\n");
    // Statics, so the timer's slot can report what it saw without capturing the test's locals.
    static QString seenFolder;
    static bool native;
    // Answers the dialog once it is open, as a user would.
    const auto choose = [](const std::string& folder, const std::string& name) {
        // The dialog blocks inside trigger(), so a 10 ms timer polls the top-level widgets for the
        // visible QFileDialog. It records whether the dialog is native and where it opened, then
        // picks the file and accepts.
        auto* look = new QTimer;
        look->setInterval(10);
        QObject::connect(look, &QTimer::timeout, [look, folder, name] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
                seenFolder = dialog->directory().absolutePath();
                dialog->setDirectory(QString::fromStdString(folder));
                dialog->selectFile(QString::fromStdString(name));
                QMetaObject::invokeMethod(dialog, "accept");
                // The timer deletes itself once the slot has returned, and stop keeps it from
                // firing again before then.
                look->deleteLater();
                look->stop();
                return;
            }
        });
        look->start();
    };
    choose(path(""), "hello.bas");
    form.openprogramsubmenu->trigger();
    EXPECT_FALSE(native);
    EXPECT_EQ(userprogrampath(), path("hello.bas"));
    EXPECT_EQ(form.openprogramsubmenu->shortcut(), QKeySequence("Ctrl+O"));

    std::filesystem::create_directory(path("more"));
    writeFile("more/two.bas", "10 END\n");
    choose(path("more"), "two.bas");
    form.openprogramsubmenu->trigger();
    // The second dialog opens in the folder of the program chosen before. Canonical paths are
    // compared so that links in the temporary path do not matter.
    EXPECT_EQ(QFileInfo(seenFolder).canonicalFilePath(), QFileInfo(QString::fromStdString(path(""))).canonicalFilePath());
    EXPECT_EQ(userprogrampath(), path("more/two.bas"));
}

}  // namespace
}  // namespace orvela
