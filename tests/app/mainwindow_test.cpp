/*
 * Tests the main window that createwindows builds. They check what the first start writes to
 * orvela.ini, the captions in each language, each menu item's shortcut and check mark, and how
 * stored settings set the flags. They also cover the menu during and after a run, the data file,
 * the memory image written at exit, and the about box. Two more fixtures check how a missing sound
 * collection, a failing sound device and the keyboard files affect start-up. Each fixture's
 * destructor destroys the windows, so a test that starts again, or the next test, builds them
 * afresh.
 */
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>

#include "model/datafiles.h"
#include "model/settings.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "platform/files/codec.h"
#include "platform/system/errors.h"
#include "platform/system/process.h"
#include "runtime/screen.h"
#include "model/resourcelocalizer.h"
#include "dialogs/aboutbox.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

// Builds the windows only when a test asks, so a test can write orvela.ini or other files first;
// start returns the created Form1.
class MainWindowTest : public testing::AppFixture {
protected:
    ~MainWindowTest() override {
        // Resets the program body handed to setprogram before the windows go, so a later test
        // never runs an earlier test's lambda.
        setprogram(nullptr);
        destroywindows();
    }
    TForm1& start() {
        createwindows();
        return *Form1;
    }
};

TEST_F(MainWindowTest, FirstStartWritesOnlyWhetherTheVoiceIsAllowed) {
    speechEngine.failWith("voices");  // no direct engine installed
    TForm1& form = start();
    // The whole file is compared, so any other key written at the first start would fail this
    // check.
    EXPECT_EQ(readFile("orvela.ini"), "[voice]\nvoiceallowed=0\n");
    EXPECT_FALSE(form.Voicesubmenu->isEnabled());
    EXPECT_FALSE(form.usesapi5submenu->isChecked());
    EXPECT_FALSE(form.braillekeyboarditem->isChecked());
    EXPECT_TRUE(orvelasounds);
    // The screen control holds 24 lines, all blank.
    EXPECT_EQ(form.printmemo->document()->blockCount(), 24);
    EXPECT_TRUE(form.printmemo->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(boxes.errors.empty());
}

// Without failWith, the same first start writes voiceallowed=1 and enables the voice item.
TEST_F(MainWindowTest, FirstStartWithTheDirectEngineAllowsTheVoice) {
    TForm1& form = start();
    EXPECT_EQ(readFile("orvela.ini"), "[voice]\nvoiceallowed=1\n");
    EXPECT_TRUE(form.Voicesubmenu->isEnabled());
}

TEST_F(MainWindowTest, TitleAndMenuInEachLanguage) {
    // The expected title is the executable's file name up to its first dot, then " - " and the
    // localized title; a binary named mainwindow_test.exe with language 2000 gives
    // "mainwindow_test - Orvela Basic Interpreter".
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName().section('.', 0, 0);
    struct Case {
        int language;
        const char* title;
        const char* screen;  // the text screen's name for a screen reader
        std::vector<const char*> captions;  // program, start, exit, settings, braille, sounds, voice,
                                            // sapi5, environment, help, about
    } cases[] = {
        {1000, "Překladač Orvela Basicu", "Obrazovka",
         {"&Program", "&Spustit", "Kon&ec", "Na&stavení", "&Braillská klávesnice", "&Zvuky...", "&Hlas...",
          "Používat hlas SA&PI5", "Prostř&edí...", "Ná&pověda", "O progr&amu"}},
        {2000, "Orvela Basic Interpreter", "Screen",
         {"&Program", "&Start", "&Exit", "&Settings", "&Braille keyboard", "&Sounds...", "&Voice...",
          "Use SA&PI5 voice", "&Environment...", "Hel&p", "&About"}},
        {3000, "Prekladač Orvela Basicu", "Obrazovka",
         {"&Program", "&Spustiť", "Koni&ec", "Na&stavenia", "&Braillská klávesnica", "&Zvuky...", "&Hlas...",
          "Používať hlas SA&PI5", "Prostr&edie...", "&Pomoc", "O progr&ame"}},
    };
    for (const auto& c : cases) {
        // Rewriting orvela.ini before each start leaves the language key as the only setting, so
        // the cases differ in language alone.
        writeFile("orvela.ini", "[environment]\nlanguage=" + std::to_string(c.language) + "\n");
        TForm1& form = start();
        EXPECT_EQ(form.windowTitle(), exe + " - " + QString::fromUtf8(c.title));
        EXPECT_EQ(form.printmemo->accessibleName(), QString::fromUtf8(c.screen));
        const QStringList shown = {form.Programmenu->title(),     form.Startsubmenu->text(),
                                   form.exitsubmenu->text(),      form.settingsmenu->title(),
                                   form.braillekeyboarditem->text(), form.soundssubmenu->text(),
                                   form.Voicesubmenu->text(),     form.usesapi5submenu->text(),
                                   form.environmentsubmenu->text(), form.helpmenu->title(),
                                   form.aboutsubmenu->text()};
        // Compared one by one so a failure names the language code and the item's index in the
        // caption list.
        for (std::size_t i = 0; i < c.captions.size(); ++i)
            EXPECT_EQ(shown[static_cast<qsizetype>(i)], QString::fromUtf8(c.captions[i])) << c.language << " item " << i;
        // Destroyed inside the loop so the next case's start reads the new language.
        destroywindows();
    }
}

// Each item in its menu, in order, with its shortcut; only the check items take a mark.
TEST_F(MainWindowTest, MenuItemsShortcutsAndCheckItems) {
    TForm1& form = start();
    struct Item {
        // Pointers to members let one table name each action and its menu; form.*i.item and
        // form.*i.menu fetch the objects from the created window.
        QAction* TForm1::*item;
        QMenu* TForm1::*menu;
        const char* shortcut;
        bool checkItem;
    } items[] = {
        {&TForm1::Startsubmenu, &TForm1::Programmenu, "Ctrl+S", false},
        {&TForm1::openprogramsubmenu, &TForm1::Programmenu, "Ctrl+O", false},
        {&TForm1::builtingamesubmenu, &TForm1::Programmenu, "", false},
        {&TForm1::exitsubmenu, &TForm1::Programmenu, "", false},
        {&TForm1::braillekeyboarditem, &TForm1::settingsmenu, "Ctrl+B", true},
        {&TForm1::brailledisplayitem, &TForm1::settingsmenu, "", true},
        {&TForm1::slovakbrailleitem, &TForm1::settingsmenu, "", true},
        {&TForm1::soundssubmenu, &TForm1::settingsmenu, "Ctrl+D", false},
        {&TForm1::Voicesubmenu, &TForm1::settingsmenu, "Ctrl+H", false},
        {&TForm1::usesapi5submenu, &TForm1::settingsmenu, "Ctrl+P", true},
        {&TForm1::environmentsubmenu, &TForm1::settingsmenu, "Ctrl+E", false},
        {&TForm1::aboutsubmenu, &TForm1::helpmenu, "", false},
    };
    // Gathers each menu's actions in table order, to compare with the menu's own action list
    // afterwards.
    std::map<QMenu*, QList<QAction*>> menus;
    for (const Item& i : items) {
        QAction* action = form.*i.item;
        menus[form.*i.menu].push_back(action);
        // An empty expected shortcut means the action has none, since an empty QKeySequence prints
        // as an empty string.
        EXPECT_EQ(action->shortcut().toString().toStdString(), i.shortcut) << action->text().toStdString();
        EXPECT_EQ(action->isCheckable(), i.checkItem) << action->text().toStdString();
        // A screen reader hears a check item as one, checked or not.
        if (i.checkItem) {
            QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(action);
            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->role(), QAccessible::CheckBox);
            EXPECT_TRUE(seen->state().checkable);
            EXPECT_EQ(seen->state().checked, action->isChecked());
            // The name read out drops the & mnemonic marker.
            EXPECT_EQ(seen->text(QAccessible::Name), action->text().remove('&'));
            // Its parent must be the menu that holds it, so a screen reader places the item inside
            // that menu.
            EXPECT_EQ(seen->parent()->object(), static_cast<QObject*>(form.*i.menu));
        }
    }
    // Equal lists prove each menu holds exactly these actions, in this order; a separator is a
    // QAction too, so one between them would fail.
    for (const auto& [menu, actions] : menus) EXPECT_EQ(menu->actions(), actions) << menu->title().toStdString();
}

TEST_F(MainWindowTest, StoredSettingsSetFlagsAndMarks) {
    // Section and key names come in mixed case and sndvolume in hexadecimal, so the start must
    // match names without regard to case and read 0x10 as 16.
    writeFile("orvela.ini",
              "[VOICE]\nSAPI5=1\nvoiceallowed=1\n[sounds]\nsndvolume=0x10\norvelasounds=0\n"
              "[keyboard]\nbraillekeys=1\n");
    TForm1& form = start();
    EXPECT_TRUE(form.usesapi5submenu->isChecked());
    EXPECT_TRUE(form.braillekeyboarditem->isChecked());
    EXPECT_FALSE(form.Voicesubmenu->isEnabled());  // the desktop voice is in use
    EXPECT_TRUE(voiceallowed);
    EXPECT_FALSE(orvelasounds);
    EXPECT_EQ(sndvolume, 16);
    EXPECT_TRUE(braillekeys);

    destroywindows();
    // A sndvolume that is not a number leaves it at 0, and without SAPI5 the voice item is enabled
    // again.
    writeFile("orvela.ini", "[voice]\nvoiceallowed=1\n[sounds]\nsndvolume=loud\n");
    TForm1& again = start();
    EXPECT_EQ(sndvolume, 0);
    EXPECT_TRUE(again.Voicesubmenu->isEnabled());
}

TEST_F(MainWindowTest, StartDisablesTheMenuForTheRunAndPrintsReady) {
    writeFile("orvela.ini", "[voice]\nvoiceallowed=0\n");
    TForm1& form = start();
    // Static so the lambda, which captures nothing, can reach it; cleared because a static
    // outlives the test.
    static std::vector<bool> duringRun;
    duringRun.clear();
    setprogram([] {
        // Read from inside the run: the first six items must be disabled, while exit and the
        // braille keyboard item stay enabled.
        for (QAction* a : {Form1->Startsubmenu, Form1->soundssubmenu, Form1->environmentsubmenu, Form1->Voicesubmenu,
                           Form1->usesapi5submenu, Form1->helpmenu->menuAction(), Form1->exitsubmenu,
                           Form1->braillekeyboarditem})
            duringRun.push_back(a->isEnabled());
        printend = 1;
        printtext("hra");
    });
    form.StartsubmenuClick();
    EXPECT_EQ(duringRun, (std::vector<bool>{false, false, false, false, false, false, true, true}));
    EXPECT_TRUE(programstarted);
    EXPECT_TRUE(form.Voicesubmenu->isEnabled());  // enabled after a run even with the voice not allowed
    EXPECT_TRUE(form.helpmenu->menuAction()->isEnabled());

    // A second run prints on the line below the first run's output.
    form.StartsubmenuClick();
    const auto& lines = screen().lines();
    EXPECT_EQ(lines[0].substr(0, 10), "hrahotovo ");
    EXPECT_EQ(lines[1].substr(0, 9), "hrahotovo");  // the second run starts below the first "ready"
    // After two runs the cursor sits on row 2, just below both lines.
    EXPECT_EQ(scrcursor.getrow(), 2);
}

TEST_F(MainWindowTest, AnErrorInARunStillGivesTheMenuBack) {
    TForm1& form = start();
    // The run throws; the menu must still come back and the data file must be closed, so the
    // finishing steps of a start also run when the program throws.
    setprogram([] { throw OrvelaError("boom"); });
    EXPECT_THROW(form.StartsubmenuClick(), OrvelaError);
    EXPECT_TRUE(form.Startsubmenu->isEnabled());
    EXPECT_FALSE(datafileopen());
}

TEST_F(MainWindowTest, StartOpensTheDataFileOnlyWhenPresent) {
    TForm1& form = start();
    static bool openDuringRun;
    // Records, from inside the run, whether the data file is open at that moment.
    setprogram([] { openDuringRun = datafileopen(); });
    form.StartsubmenuClick();
    EXPECT_FALSE(openDuringRun);
    // A present data.dta is open during the run and closed again once the run returns.
    writeFile("data.dta", "1\n");
    form.StartsubmenuClick();
    EXPECT_TRUE(openDuringRun);
    EXPECT_FALSE(datafileopen());

    std::filesystem::remove(path("data.dta"));
    std::filesystem::create_directory(path("data.dta"));  // only a regular file is a data file
    form.StartsubmenuClick();
    EXPECT_FALSE(openDuringRun);
    // A directory named data.dta is neither opened nor reported in an error box.
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(MainWindowTest, ExitWhileIdleSavesTheImagePaddedAndCloses) {
    // A 100-byte image is shorter than kRamSize; at exit it is written back with those bytes kept
    // and the rest filled with zeros.
    writeFile("ram.dat", std::string(100, '\x07'));
    TForm1& form = start();
    form.show();
    form.exitsubmenuClick();
    const std::string saved = readFile("ram.dat");
    ASSERT_EQ(saved.size(), kRamSize);
    EXPECT_EQ(saved.substr(0, 100), std::string(100, '\x07'));
    EXPECT_EQ(saved.substr(100), std::string(kRamSize - 100, '\0'));
    // Exit while idle also closes the window.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, LongImageIsCutAndMissingImageIsZeros) {
    // An image 10 bytes longer than kRamSize is cut to kRamSize bytes when exit writes it back.
    std::string big(kRamSize + 10, '\x01');
    big[50730] = 1;
    writeFile("ram.dat", big);
    start().exitsubmenuClick();
    EXPECT_EQ(readFile("ram.dat"), std::string(kRamSize, '\x01'));
    destroywindows();

    // With no ram.dat at all, exit writes kRamSize zero bytes.
    std::filesystem::remove(path("ram.dat"));
    start().exitsubmenuClick();
    EXPECT_EQ(readFile("ram.dat"), std::string(kRamSize, '\0'));
}

TEST_F(MainWindowTest, ExitDuringARunEndsTheProcessAtOnce) {
    TForm1& form = start();
    // Exit during a run makes StartsubmenuClick throw ProcessEnded, and the image has still been
    // written at full size.
    setprogram([] { Form1->exitsubmenuClick(); });
    EXPECT_THROW(form.StartsubmenuClick(), ProcessEnded);
    EXPECT_EQ(readFile("ram.dat").size(), kRamSize);
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunEndsTheProcessAfterSaving) {
    TForm1& form = start();
    form.show();
    // Closing the window during a run takes the same way out: the image is saved, then
    // ProcessEnded is thrown.
    setprogram([] { Form1->close(); });
    EXPECT_THROW(form.StartsubmenuClick(), ProcessEnded);
    EXPECT_EQ(readFile("ram.dat").size(), kRamSize);
}

TEST_F(MainWindowTest, UnreadableImageSkipsTheRestOfCreation) {
    // A directory in place of ram.dat makes reading the image fail; exactly one error box reports
    // it, and the rest of creation is skipped.
    std::filesystem::create_directory(path("ram.dat"));
    TForm1& form = start();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0], "I/O error 21");
    EXPECT_EQ(form.printmemo->document()->blockCount(), 24);  // the window is there all the same
}

TEST_F(MainWindowTest, AboutBoxShowsProductAndVersion) {
    // Language 2000 selects the English captions checked below.
    writeFile("orvela.ini", "[environment]\nlanguage=2000\n");
    start();
    ASSERT_NE(Aboutbox, nullptr);
    EXPECT_EQ(Aboutbox->windowTitle(), "About");
    EXPECT_EQ(Aboutbox->ProductName->text(), "Orvela Basic Interpreter");
    EXPECT_EQ(Aboutbox->Version->text(), "version 1.7");
    EXPECT_EQ(Aboutbox->OKButton->text(), "&OK");
    EXPECT_EQ(Aboutbox->size(), QSize(298, 213));
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

// Has no start helper, because these tests call createwindows directly and expect it either to
// throw or to report an error.
class SoundStartTest : public testing::AppFixture {
protected:
    ~SoundStartTest() override { destroywindows(); }
};

TEST_F(SoundStartTest, MissingSoundCollectionEndsTheProcessWritingNothing) {
    writeFile("orvela.ini", "[environment]\nlanguage=2000\n");
    // Without sounds.dat the start shows one message and ends the process before writing anything:
    // orvela.ini keeps exactly the text written here and no ram.dat appears.
    std::filesystem::remove(path("sounds.dat"));
    EXPECT_THROW(createwindows(), ProcessEnded);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Can't find the file sounds.dat");
    EXPECT_EQ(readFile("orvela.ini"), "[environment]\nlanguage=2000\n");
    EXPECT_FALSE(std::filesystem::exists(path("ram.dat")));
}

TEST_F(SoundStartTest, SoundDeviceThatCannotOpenShowsTheErrorAndTheWindowOpens) {
    // A sound device that fails to open gives one error box and no message box, and the window is
    // still created.
    soundDevice.failOpen = true;
    createwindows();
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(boxes.errors.size(), 1u);
    EXPECT_TRUE(boxes.messages.empty());
}

}  // namespace
}  // namespace orvela

#include "keyboard/brailletable.h"
#include "keyboard/echokeys.h"

namespace orvela {
namespace {

class KeyboardFilesStartTest : public testing::AppFixture {
protected:
    ~KeyboardFilesStartTest() override { destroywindows(); }
};

TEST_F(KeyboardFilesStartTest, TableAndKeyNamesOfTheLanguageAreLoaded) {
    std::vector<std::string> names;
    for (const int language : {1000, 2000, 3000}) {
        writeFile("orvela.ini", "[environment]\nlanguage=" + std::to_string(language) + "\n");
        // Reset before each start so that start's language alone supplies the key names read
        // below.
        resetechokeys();
        createwindows();
        EXPECT_TRUE(boxes.errors.empty()) << language;
        // A count above zero shows the braille table was read.
        EXPECT_GT(brlcharcount, 0);
        ASSERT_TRUE(keyname(',').has_value()) << language;
        names.push_back(*keyname(','));
        destroywindows();
    }
    // The comma's name differs between the three languages, so this match shows that each start
    // loaded its own language's key names.
    EXPECT_EQ(names, (std::vector<std::string>{"\xE8\xE1rka", "comma", "\xE8iarka"}));
}

TEST_F(KeyboardFilesStartTest, MissingBrailleTableShowsFileNotFoundAndTheWindowOpens) {
    // With czech.obt removed, the start shows a single "File not found" error, the window still
    // opens, and no key name is loaded.
    std::filesystem::remove(path("czech.obt"));
    resetechokeys();
    createwindows();
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"File not found"});
    EXPECT_FALSE(keyname('a').has_value());
}

}  // namespace
}  // namespace orvela
