// The desktop session ending the program: a signal, the session manager, the display.
#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "model/datafiles.h"
#include "app/sessionending.h"
#include "model/soundobjects.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "platform/system/process.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

// Each test starts with a 100-byte ram.dat of 5s and a shown main window, and it expects saved()
// after any save that succeeds.
class SessionEndingTest : public testing::AppFixture {
protected:
    SessionEndingTest() {
        // The file is only 100 bytes long, so a later save can be told apart from it by its
        // length: saved() holds the same bytes padded with zeros up to kRamSize.
        writeFile("ram.dat", std::string(100, '\x05'));
        createwindows();
        Form1->show();
    }
    // Clears any program a test set through setprogram, then destroys the windows that the
    // constructor or the test created.
    ~SessionEndingTest() override {
        setprogram(nullptr);
        destroywindows();
    }
    // With kRamSize bytes in all, bytes 0 to 99 are 5 and the remaining kRamSize - 100 bytes are
    // zero.
    std::string saved() const { return std::string(100, '\x05') + std::string(kRamSize - 100, '\0'); }
    // The session manager's last word to a client, as Qt hands it to the application.
    static void sessionManagerSaysDie() {
        // sendEvent delivers the event at once on this thread, so whatever the quit saves or
        // closes is done by the time the call returns.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
};

TEST_F(SessionEndingTest, ASignalSavesTheImageReleasesTheSoundsAndEndsTheProcess) {
    // orderly ends the process by throwing ProcessEnded, so the test can go on to check the file
    // and the sound objects.
    EXPECT_THROW(sessionendings().orderly(), ProcessEnded);
    EXPECT_EQ(readFile("ram.dat"), saved());
    EXPECT_FALSE(dxsound);
    EXPECT_FALSE(wavelist);
}

TEST_F(SessionEndingTest, ASignalDuringARunEndsItTheSameWay) {
    // The program that Start runs sends the signal itself, so the ending happens inside
    // StartsubmenuClick.
    setprogram([] { sessionendings().orderly(); });
    EXPECT_THROW(Form1->StartsubmenuClick(), ProcessEnded);
    EXPECT_EQ(readFile("ram.dat"), saved());
}

// No box the session would wait for: the cause on standard error and a failure code, idle
// and during a run; the file stays as it was.
TEST_F(SessionEndingTest, ASignalWhoseSaveFailsSaysWhyOnStandardErrorAndEndsWithAFailureCode) {
    const std::pair<const char*, std::function<void()>> moments[] = {
        {"idle", [] { sessionendings().orderly(); }},
        {"during a run",
         [] {
             setprogram([] { sessionendings().orderly(); });
             Form1->StartsubmenuClick();
         }},
    };
    // Read-only for everyone, so the save fails in both moments.
    std::filesystem::permissions(path("ram.dat"), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);  // 0444
    for (const auto& [moment, signal] : moments) {
        ::testing::internal::CaptureStderr();
        int exitCode = 0;
        try {
            signal();
            // This line is reached only if the signal returned instead of ending the process.
            ADD_FAILURE() << moment << ": the process went on";
        } catch (const ProcessEnded& ended) {
            exitCode = ended.exitCode;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 1) << moment;
        EXPECT_EQ(said, "orvela: ram.dat was not saved: I/O error 13 (Permission denied)\n") << moment;
        EXPECT_TRUE(boxes.errors.empty()) << moment;
        EXPECT_FALSE(dxsound) << moment;
        // The file is still the fixture's 100 bytes: the failed save left it as it was.
        EXPECT_EQ(readFile("ram.dat"), std::string(100, '\x05')) << moment;
        // Each moment gets a fresh, shown main window, while ram.dat stays read-only for the next
        // one.
        destroywindows();
        createwindows();
        Form1->show();
    }
}

TEST_F(SessionEndingTest, TheSessionManagersQuitClosesTheMainWindowThroughItsSaving) {
    sessionManagerSaysDie();
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(readFile("ram.dat"), saved());
    EXPECT_FALSE(dxsound);

    // Back to the fixture's starting state, with new windows and the short file, this time for a
    // quit that arrives during a run.
    destroywindows();
    writeFile("ram.dat", std::string(100, '\x05'));
    createwindows();
    Form1->show();
    setprogram(sessionManagerSaysDie);
    EXPECT_THROW(Form1->StartsubmenuClick(), ProcessEnded);
    EXPECT_EQ(readFile("ram.dat"), saved());
}

TEST_F(SessionEndingTest, TheSessionManagersCommitSavesTheImageAndGoesOn) {
    // commit saves and goes on: the window stays shown and dxsound is kept.
    sessionendings().commit();
    EXPECT_EQ(readFile("ram.dat"), saved());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(dxsound);
}

TEST_F(SessionEndingTest, ALostDisplaySavesWithoutAnyBox) {
    // Removed first, so the file checked afterwards can only come from this save.
    std::filesystem::remove(path("ram.dat"));
    sessionendings().displayLost();
    EXPECT_EQ(readFile("ram.dat"), saved());
    EXPECT_FALSE(dxsound);
    EXPECT_FALSE(wavelist);

    // Unwritable: the cause goes to the terminal, not to a box on a display that is gone.
    std::filesystem::remove(path("ram.dat"));
    // A directory in the file's place makes the save fail, and displayLost must neither throw nor
    // leave an error box.
    std::filesystem::create_directory(path("ram.dat"));
    EXPECT_NO_THROW(sessionendings().displayLost());
    EXPECT_TRUE(boxes.errors.empty());
}

}  // namespace
}  // namespace orvela
