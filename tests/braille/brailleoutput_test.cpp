// The Braille display with the windows, a recording Braille server and virtual time.
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/settings.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "braille/brailleoutput.h"
#include "keyboard/brailletable.h"
#include "keyboard/brailletablechoice.h"
#include "platform/files/codec.h"
#include "platform/testing/fixedscreenreader.h"
#include "platform/testing/virtualtime.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "speech/speechoutput.h"
#include "dialogs/reviewwindow.h"
#include "support/appfixture.h"

namespace orvela {
namespace {

using braille::Command;
using ::testing::Contains;
using ::testing::ElementsAre;

// Pads or cuts the text to exactly `cells` characters, the width of one display write;
// padded("ab", 4) gives "ab  " and padded("abcdef", 4) gives "abcd".
std::string padded(const std::string& text, unsigned cells = 40) { return (text + std::string(cells, ' ')).substr(0, cells); }

// Each test starts with the windows created, the main window active and the queued work done, so
// the display is already connected and claimed before the first assertion.
class BrailleOutputTest : public testing::AppFixture {
protected:
    BrailleOutputTest() {
        createwindows();
        QApplication::setActiveWindow(Form1);
        // Runs the work that creating and activating the windows queued, such as the claim and the
        // first write, so a test's clearCalls does not later miss or mix in those calls.
        time.processPending();
        // Each test starts with an empty input line, so the input checks see only what the test's
        // own keys typed.
        inputline.clear();
    }
    ~BrailleOutputTest() override { destroywindows(); }

    // printtext reads printend. In these tests 0 ends the line and moves the cursor below it,
    // while 1 leaves the cursor right after the text, so the next print continues that line.
    void print(const std::string& text, std::uint8_t ending) {
        printend = ending;
        printtext(text);
    }
    // Processing the queued work after each key means the display's answer (a write, a click, a
    // typed character) has already happened when the next line checks it.
    void press(Command command, unsigned argument = 0) {
        brailleDisplay.press({command, argument});
        time.processPending();
    }

    // Virtual time lets the reconnect delay and the queued reactions run through advance and
    // processPending, without real waiting.
    testing::VirtualTime time;
};

TEST_F(BrailleOutputTest, ShowsTheLineLastPrintedOnWithTheCursorCellAndFollowsEachPrint) {
    ASSERT_TRUE(brailleoutput->connected());
    EXPECT_THAT(brailleDisplay.calls(), Contains("Claim 0"));  // no X window: the whole session
    print("hra logik.", 0);
    // The ending moved the cursor to the empty line below; the display stays on the text.
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("hra logik."));
    print("kolko stlpcov? ", 1);
    // A write starts with the cursor cell, counted from 1. "kolko stlpcov? " is 15 characters, so
    // the cursor stands at column 15, which is cell 16.
    EXPECT_EQ(brailleDisplay.lastWrite(), "16 " + padded("kolko stlpcov? "));
    print("3", 0);
    // The ending 1 above kept the cursor on this line, so "3" joins it. This print's ending 0 then
    // moves the cursor below, so the cell is 0 while the text stays shown.
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("kolko stlpcov? 3"));
}

// A display key may bring a click or the voice: it wakes the sound output first.
TEST_F(BrailleOutputTest, AKeyOfTheDisplayWakesTheSoundOutput) {
    print("a", 1);
    ASSERT_TRUE(soundDevice.wakes.empty());
    press(Command::lineUp);
    // The wake comes from the key alone: the print before it woke nothing.
    EXPECT_EQ(soundDevice.wakes.size(), 1u);
}

TEST_F(BrailleOutputTest, PansAcrossTheScreenAndTheNextPrintBringsTheDisplayBack) {
    const std::string line = std::string(40, 'a') + std::string(40, 'b');
    print(line, 0);
    print("c", 1);
    // Up from the line of "c" reaches the 80-column line, whose first 40-cell window holds the
    // a's. The cursor is not on that line, so the cell is 0.
    press(Command::lineUp);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + std::string(40, 'a'));
    press(Command::panRight);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + std::string(40, 'b'));
    // Past the last window of a line, panning goes to the first window of the next line. There the
    // cursor after "c" is at column 1, which is cell 2.
    press(Command::panRight);  // onto the next line, where the cursor stands after "c"
    EXPECT_EQ(brailleDisplay.lastWrite(), "2 " + padded("c"));
    press(Command::panLeft);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + std::string(40, 'b'));
    // Line moves keep the column, so both windows start at column 40, where only blanks stand. The
    // cursor at column 1 of the "c" line lies outside the window, hence cell 0.
    press(Command::lineDown);
    press(Command::lineDown);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded(""));
    // A print brings the display back to the cursor's window at column 0. "d" joins "c" because
    // the ending 1 kept the cursor there, and the cursor at column 2 gives cell 3.
    print("d", 1);
    EXPECT_EQ(brailleDisplay.lastWrite(), "3 " + padded("cd"));
}

TEST_F(BrailleOutputTest, PansFromTheEndOfALinesTextToTheNextLinesTextAndClicksAtTheEndsOfTheScreen) {
    // The new width takes effect only once the queued work has run, so every later window is 20
    // cells wide.
    brailleDisplay.setCells(20);
    time.processPending();
    print("hra logik.", 0);
    print("ked chces kody napis ,a, inak napis", 0);
    press(Command::lineUp);
    press(Command::lineUp);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("hra logik.", 20));
    press(Command::panRight);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("ked chces kody napis", 20));
    press(Command::panLeft);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("hra logik.", 20));
    // The top of the screen: the display stays and a click says so.
    brailleDisplay.clearCalls();
    soundDevice.events.clear();
    press(Command::panLeft);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    ASSERT_EQ(soundDevice.texts().size(), 1u);
    // rfind with position 0 tests whether the text starts with this prefix; the played text
    // carries more after the sound's name.
    EXPECT_EQ(soundDevice.texts()[0].rfind("play click16", 0), 0u) << soundDevice.texts()[0];
    // Right over the empty lines, one window each, to the bottom, where it clicks.
    press(Command::panRight);
    press(Command::panRight);
    // The second line is 35 characters long, so its window at column 20 holds characters 20 to 34
    // and the rest of the cells are blank.
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded(" ,a, inak napis", 20));
    press(Command::panRight);  // the empty line the cursor stands on
    EXPECT_EQ(brailleDisplay.lastWrite(), "1 " + padded("", 20));
    // Twenty-one presses, one per empty line, go from row 2 to row 23, the last of the 24 lines.
    for (int row = 2; row < 23; ++row) press(Command::panRight);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("", 20));
    soundDevice.events.clear();
    brailleDisplay.clearCalls();
    press(Command::panRight);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    EXPECT_EQ(soundDevice.texts().size(), 1u);
    // The click at the bottom left the display on row 23, so panning left shows row 22, which is
    // also blank.
    press(Command::panLeft);
    EXPECT_EQ(brailleDisplay.lastWrite(), "0 " + padded("", 20));
}

TEST_F(BrailleOutputTest, ChordsOfTheDisplayGoThroughTheChosenTableIntoTheInput) {
    struct Case {
        const char* table;
        unsigned dots;
        const char* text;
    } cases[] = {
        {"czech.obt", 0x01, "a"}, {"czech.obt", 0x08, "'"},  {"czech.obt", 0x32, "+"},  {"czech.obt", 0x3A, "ř"},
        {"slovak.obt", 0x01, "a"}, {"slovak.obt", 0x08, "ä"}, {"slovak.obt", 0x32, "."}, {"slovak.obt", 0x3A, "w"},
    };
    for (const auto& c : cases) {
        choosebrailletable(c.table);
        press(Command::dots, c.dots);
        // The input line holds CP1250 bytes, so each expected UTF-8 text is converted before the
        // comparison. The dots value is a bit mask, with bit 0 for dot 1 through bit 7 for dot 8.
        EXPECT_EQ(inputline, codec::utf8ToCp1250(c.text)) << c.table << " dots " << c.dots;
    }
    // Under the number sign, as on the keyboard; the space ends it.
    press(Command::dots, 0x3C);
    EXPECT_EQ(inputline, "");
    press(Command::dots, 0x01);
    EXPECT_EQ(inputline, "1");
    press(Command::space);
    EXPECT_EQ(inputline, " ");
    press(Command::dots, 0x01);
    EXPECT_EQ(inputline, "a");
    press(Command::enter);
    EXPECT_EQ(inputline, "\r");
    // Dot 7 alone is Backspace, dot 8 alone Enter; with other dots they type nothing, and
    // never the letter of the other dots.
    struct Lower {
        unsigned dots;
        const char* text;
    } lower[] = {{0x40, "\x08"}, {0x80, "\r"}, {0x41, ""}, {0x81, ""}, {0xC0, ""}, {0x7F, ""}};
    for (const auto& c : lower) {
        inputline.clear();
        press(Command::dots, c.dots);
        EXPECT_EQ(inputline, c.text) << "dots " << c.dots;
    }
    // The choice of table is saved: the last one the loop chose is the one stored in the settings.
    EXPECT_EQ(settingsfile().readString("keyboard", "brailletable", ""), "slovak.obt");
}

TEST_F(BrailleOutputTest, ANewServerIsTriedEveryFewSecondsAndNeverWhileConnected) {
    print("otazka", 1);
    brailleDisplay.goAway();
    // The server is gone and any further attempt to connect fails until it is reachable again.
    brailleDisplay.setReachable(false);
    time.processPending();
    EXPECT_FALSE(brailleoutput->connected());
    brailleDisplay.clearCalls();
    time.advance(2900);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    // After 2900 ms there has been no attempt, and by 3100 ms there is one, so the first retry
    // falls between these two times after the loss.
    time.advance(200);
    time.processPending();
    EXPECT_THAT(brailleDisplay.calls(), ElementsAre("Connect"));
    brailleDisplay.setReachable(true);
    time.advance(3100);
    time.processPending();
    ASSERT_TRUE(brailleoutput->connected());
    // Once the connection is back, the display shows the current line at once. The cursor stands
    // after the six letters of "otazka", at cell 7.
    EXPECT_EQ(brailleDisplay.lastWrite(), "7 " + padded("otazka"));
    brailleDisplay.clearCalls();
    // After connecting, 30 seconds bring no calls at all: retries happen only while there is no
    // connection.
    time.advance(30000);
    EXPECT_TRUE(brailleDisplay.calls().empty());
}

TEST_F(BrailleOutputTest, ADisplayWithoutCellsIsNotWrittenUntilItAnnouncesItself) {
    brailleDisplay.setCells(0);
    time.processPending();
    brailleDisplay.clearCalls();
    print("otazka", 1);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    brailleDisplay.setCells(20);
    time.processPending();
    // Nothing written while the display reported no cells is replayed; the single write is the
    // current state, at the width the display has just reported.
    EXPECT_THAT(brailleDisplay.calls(), ElementsAre("Write 7 " + padded("otazka", 20)));
}

TEST_F(BrailleOutputTest, TheDisplayIsLetGoWhileOrvelaIsNotActive) {
    QApplication::setActiveWindow(nullptr);
    time.processPending();
    EXPECT_EQ(brailleDisplay.calls().back(), "Release");
    brailleDisplay.clearCalls();
    print("otazka", 1);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    QApplication::setActiveWindow(Form1);
    time.processPending();
    // On reactivation the claim comes before the write, as the ordered match checks, and the write
    // shows what was printed while the display was let go.
    EXPECT_THAT(brailleDisplay.calls(), ElementsAre("Claim 0", "Write 7 " + padded("otazka")));
}

TEST_F(BrailleOutputTest, WithTheSettingOffNothingReachesTheDisplay) {
    Form1->brailledisplayitem->trigger();
    EXPECT_FALSE(Form1->brailledisplayitem->isChecked());
    // The menu item both unchecks itself and stores the setting as false, so a default of true
    // here proves that the value was written.
    EXPECT_FALSE(settingsfile().readBool("braille", "display", true));
    brailleDisplay.clearCalls();
    print("otazka", 1);
    time.advance(10000);
    EXPECT_TRUE(brailleDisplay.calls().empty());
    EXPECT_FALSE(brailleDisplay.connected());
    Form1->brailledisplayitem->trigger();
    time.processPending();
    // Turning the setting back on connects at once, without the retry delay, then claims the
    // display and writes the current line.
    EXPECT_THAT(brailleDisplay.calls(), ElementsAre("Connect", "Claim 0", "Write 7 " + padded("otazka")));
}

TEST_F(BrailleOutputTest, TheReviewShowsItsLineAndARoutingKeyMovesTheCaretAndSaysTheCharacter) {
    print("prvy riadok", 0);
    print("druhy", 0);
    // With the service in use, the character the routing key speaks is recorded in speechService.
    speech::useservice(true);
    Form6->takescreen();
    Form6->show();
    QApplication::setActiveWindow(Form6);
    time.processPending();
    EXPECT_EQ(brailleDisplay.lastWrite(), "1 " + padded("prvy riadok"));
    QTextCursor caret = Form6->virtualscrmemo->textCursor();
    caret.movePosition(QTextCursor::Down);
    Form6->virtualscrmemo->setTextCursor(caret);
    // Moving the memo's caret updates the display at once, with no queued work processed in
    // between.
    EXPECT_EQ(brailleDisplay.lastWrite(), "1 " + padded("druhy"));
    const std::size_t spoken = speechService.spoken().size();
    press(Command::route, 3);
    // Routing key 3 puts the caret two characters past where routing key 1 puts it (82, checked
    // below). The third letter of "druhy" is "u", which is then spoken.
    EXPECT_EQ(Form6->caret(), 82 + 2);  // the third character of the second line
    EXPECT_EQ(brailleDisplay.lastWrite(), "3 " + padded("druhy"));
    ASSERT_EQ(speechService.spoken().size(), spoken + 1);
    EXPECT_EQ(speechService.spoken().back(), "u");
    // Typing on the display does not reach the program while the review is open.
    press(Command::dots, 0x01);
    EXPECT_EQ(inputline, "");
    // Beside a screen reader, which reads the caret's move, the routing key says nothing.
    {
        // The reader exists only inside this block; while it exists, the routing key still moves
        // the caret but adds nothing to the spoken list.
        testing::FixedScreenReader reader(true);
        const auto before = speechService.spoken();
        press(Command::route, 1);
        EXPECT_EQ(Form6->caret(), 82);
        EXPECT_EQ(speechService.spoken(), before);
    }
    Form6->hide();
    speech::useservice(false);
}

}  // namespace
}  // namespace orvela
