// Saving "ram.dat" and the settings file where the desktop makes it hard: files that
// cannot be written, links, read-only folders and paths with letters outside ASCII.
#include <QAction>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include <sys/stat.h>

#include "model/datafiles.h"
#include "model/settings.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "platform/files/codec.h"
#include "support/appfixture.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace orvela {
namespace {

// Fixture for the saving tests; the destructor destroys the windows, and start() creates them and
// returns the main form.
class SavedFilesTest : public testing::AppFixture {
protected:
    ~SavedFilesTest() override { destroywindows(); }
    TForm1& start() {
        createwindows();
        return *Form1;
    }
};

// Each cause makes ram.dat impossible to write after the window is up. Each of the two ways out
// must then leave the window visible and show exactly one error box with that cause's message.
TEST_F(SavedFilesTest, AnImageThatCannotBeWrittenKeepsTheWindowOpenAndSaysWhy) {
    struct Cause {
        const char* what;
        std::function<void()> setUp;
        const char* message;
    } causes[] = {
        {"no write permission bit",
         [this] {
             writeFile("ram.dat", "x");
             // Only the owner's read bit is left, so opening the file for writing fails.
             fs::permissions(path("ram.dat"), fs::perms::owner_read);
         },
         "I/O error 13"},
        {"a folder in the way", [this] { fs::create_directory(path("ram.dat")); }, "I/O error 21"},
        {"a link into a missing folder", [this] { fs::create_symlink("gone/ram.dat", path("ram.dat")); },
         "File not found"},
        {"a full disk", [this] { fs::create_symlink("/dev/full", path("ram.dat")); }, "I/O error 28"},
    };
    const std::pair<const char*, std::function<void(TForm1&)>> waysOut[] = {
        {"closing the window", [](TForm1& form) { form.close(); }},
        {"Exit while idle", [](TForm1& form) { form.exitsubmenu->trigger(); }},
    };
    for (const auto& cause : causes) {
        for (const auto& [way, leave] : waysOut) {
            TForm1& form = start();  // before the cause, which could stop the image loading
            form.show();
            cause.setUp();
            // Cleared after loading, so only the error from leaving is compared.
            boxes.errors.clear();
            leave(form);
            EXPECT_TRUE(form.isVisible()) << cause.what << ", " << way;
            EXPECT_EQ(boxes.errors, std::vector<std::string>{cause.message}) << cause.what << ", " << way;
            // The windows go and ram.dat is removed, whether it is a file, an empty folder or a
            // link, so each pair starts fresh.
            destroywindows();
            fs::remove(path("ram.dat"));
        }
    }
}

// ram.dat links relatively and the settings file absolutely into shared/. After a settings change
// and Exit, both must still be links, with the data written into their targets.
TEST_F(SavedFilesTest, LinkedImageAndSettingsStayLinkedAfterASettingsChangeAndExit) {
    fs::create_directory(path("shared"));
    writeFile("shared/ram.dat", std::string(100, '\x07'));
    writeFile("shared/orvela.ini", "[voice]\nvoiceallowed=0\n");
    fs::create_symlink("shared/ram.dat", path("ram.dat"));           // relative to the working folder
    fs::create_symlink(path("shared/orvela.ini"), settingsPath());  // absolute

    TForm1& form = start();
    form.braillekeyboarditem->trigger();
    form.exitsubmenu->trigger();

    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_TRUE(fs::is_symlink(path("ram.dat")));
    EXPECT_TRUE(fs::is_symlink(settingsPath()));
    const std::string image = readFile("shared/ram.dat");
    ASSERT_EQ(image.size(), kRamSize);
    // The 100 bytes of 7 are kept and a zero follows, so the image was grown to kRamSize rather
    // than written from scratch.
    EXPECT_EQ(image.substr(0, 101), std::string(100, '\x07') + '\0');
    EXPECT_EQ(readFile("shared/orvela.ini"),
              "[voice]\nvoiceallowed=0\n[sounds]\norvelasounds=1\nsndvolume=0\n[keyboard]\nbraillekeys=1\n");
}

// What a crash, a copy or a backup tool left at the names "ram.dat.tmp" and "orvela.ini.tmp"
// is neither in the way of a save nor written through, and the window closes.
TEST_F(SavedFilesTest, LeftoversAtTheTemporaryNamesAreNeitherInTheWayNorWrittenThrough) {
    const std::string leftovers[] = {"ram.dat.tmp", "orvela.ini.tmp"};
    // make builds a leftover at a temporary name, and untouched checks afterwards that the save
    // neither used nor changed it.
    struct Kind {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<bool(const std::string&)> untouched;
    } kinds[] = {
        {"a folder", [this](const std::string& name) { fs::create_directory(path(name)); },
         [this](const std::string& name) { return fs::is_directory(path(name)) && fs::is_empty(path(name)); }},
        {"a link to another file",
         [this](const std::string& name) {
             writeFile("precious-" + name, "the user's own");
             fs::create_symlink("precious-" + name, path(name));
         },
         [this](const std::string& name) {
             return fs::is_symlink(path(name)) && readFile("precious-" + name) == "the user's own";
         }},
        {"a link to nowhere", [this](const std::string& name) { fs::create_symlink("nowhere-" + name, path(name)); },
         [this](const std::string& name) {
             // The link must still point at nothing: the save did not create its target.
             return fs::is_symlink(path(name)) && !fs::exists(path("nowhere-" + name));
         }},
        {"a plain file", [this](const std::string& name) { writeFile(name, "a copy"); },
         [this](const std::string& name) { return fs::is_regular_file(path(name)) && readFile(name) == "a copy"; }},
        {"a named pipe", [this](const std::string& name) { mkfifo(path(name).c_str(), 0666); },
         [this](const std::string& name) { return fs::is_fifo(path(name)); }},
    };
    // Lists the test folder by file name. Comparing the list before and after shows that no
    // temporary file stayed and no leftover went.
    const auto names = [this] {
        std::set<std::string> listed;
        for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
            listed.insert(entry.path().filename().string());
        return listed;
    };
    for (const auto& kind : kinds) {
        // Both files are written again each round because the previous Exit changed them.
        writeFile("ram.dat", std::string(100, '\x07'));
        writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n");
        for (const auto& leftover : leftovers) kind.make(leftover);
        const std::set<std::string> before = names();
        TForm1& form = start();
        form.show();
        form.braillekeyboarditem->trigger();
        form.exitsubmenu->trigger();

        EXPECT_TRUE(boxes.errors.empty()) << kind.what;
        EXPECT_FALSE(form.isVisible()) << kind.what;
        // The 100 bytes written are kept, and the rest up to kRamSize is zeros.
        EXPECT_EQ(readFile("ram.dat"), std::string(100, '\x07') + std::string(kRamSize - 100, '\0')) << kind.what;
        EXPECT_EQ(readFile("orvela.ini"),
                  "[voice]\nvoiceallowed=0\n[sounds]\norvelasounds=1\nsndvolume=0\n[keyboard]\nbraillekeys=1\n")
            << kind.what;
        for (const auto& leftover : leftovers) EXPECT_TRUE(kind.untouched(leftover)) << kind.what << ": " << leftover;
        EXPECT_EQ(names(), before) << kind.what << ": a temporary was left or a leftover taken away";

        destroywindows();
        boxes.errors.clear();
        // Removes the .tmp leftovers and the precious- targets; remove_all also takes folders. The
        // nowhere- targets were never created.
        for (const auto& name : names())
            if (name.find(".tmp") != std::string::npos || name.starts_with("precious-")) fs::remove_all(path(name));
    }
}

TEST_F(SavedFilesTest, ASettingsPathOutsideAsciiReadsRightInTheErrorBox) {
    // The settings path holds letters outside ASCII. The error box text, decoded by
    // codec::toQString, must match the path read as UTF-8.
    const std::string settings = path("Nastavenia jožo ľudí €.ini");  // UTF-8, as the file system holds it
    setsettingspath(settings);
    // writeFile takes a name inside the test folder, so only the file name part is passed.
    writeFile(fs::path(settings).filename().string(), "[voice]\nvoiceallowed=0\n");
    // Read-only, so toggling the Braille keyboard fails when the settings are written.
    fs::permissions(settings, fs::perms::owner_read);

    start().braillekeyboarditem->trigger();

    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(codec::toQString(boxes.errors[0]), "Unable to write to " + QString::fromStdString(settings));
}

// The folder is made 0555 while both files are writable by anyone. The unprivileged process cannot
// create entries in the folder, so both saves must write into the existing files.
TEST_F(SavedFilesTest, AnOrdinaryUserSavesWritableFilesInAReadOnlyFolder) {
    writeFile("ram.dat", std::string(100, '\x07'));
    writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n");
    start();
    const auto writable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    fs::permissions(path("ram.dat"), writable);
    fs::permissions(settingsPath(), writable);
    fs::permissions(dir.path().toStdString(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);  // 0555

    // The result is 0 when both saves return and 1 when either throws.
    const auto run = testing::runUnprivileged([] {
        try {
            braillekeys = true;
            writesettings();
            saveram();
            return 0;
        } catch (const std::exception&) {
            return 1;
        }
    });
    // Permissions are restored before anything else, including the skip, so the folder can be
    // cleaned up afterwards.
    fs::permissions(dir.path().toStdString(), fs::perms::owner_all);
    // With no unprivileged run possible, the test is skipped with the reason given.
    if (!run.result) GTEST_SKIP() << run.whyNot;

    EXPECT_EQ(*run.result, 0);
    const std::string image = readFile("ram.dat");
    ASSERT_EQ(image.size(), kRamSize);
    EXPECT_EQ(image.substr(0, 101), std::string(100, '\x07') + '\0');
    EXPECT_EQ(readFile("orvela.ini"),
              "[voice]\nvoiceallowed=0\n[sounds]\norvelasounds=1\nsndvolume=0\n[keyboard]\nbraillekeys=1\n");
}

}  // namespace
}  // namespace orvela
