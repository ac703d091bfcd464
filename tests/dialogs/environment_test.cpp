/*
 * Tests the language dialog Form3, which is opened through environmentsubmenuClick or its menu
 * item and driven from WhenShown callbacks while it is shown. A language is stored as
 * language=1000, 2000 or 3000, one value per radio button, and languagebase follows the selection
 * while the dialog is open, so the captions change at once. OK writes the shown language back and
 * brings a message only when it changed; every other way of closing restores the previous value,
 * even one outside the table. Tests that loop call stop() before the next startWithLanguage,
 * because each start creates the windows again over a fresh settings file.
 */
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/mainwindow.h"
#include "app/settingsmenu.h"
#include "platform/files/codec.h"
#include "dialogs/radiogroup.h"
#include "model/resourcelocalizer.h"
#include "dialogs/environmentdialog.h"
#include "dialogfixture.h"
#include "modal.h"

namespace orvela {
namespace {

using testing::press;
using testing::WhenShown;

class EnvironmentDialogTest : public testing::DialogFixture {
protected:
    void startWithLanguage(const std::string& language) {
        // A language outside the table names its key-name file ".oky"; give it one, so the
        // start shows no "File not found".
        writeFile(".oky", "");
        // The settings file holds only the voice setting and the language under test, so each
        // start reads exactly that language.
        start("[voice]\nvoiceallowed=0\n[environment]\nlanguage=" + language + "\n");
    }
    std::string storedLanguage() const {
        const std::string ini = readFile("orvela.ini");
        const auto at = ini.find("language=");
        // 9 is the length of "language=". For "language=3000\n" the result is "3000". With no
        // newline after the value, find returns npos and substr takes the rest of the file. With
        // no key at all, the result is "".
        return at == std::string::npos ? "" : ini.substr(at + 9, ini.find('\n', at) - at - 9);
    }
    // The order is title, group title, OK, Cancel, matching the lists the tests compare against.
    static QStringList captions() {
        return {Form3->windowTitle(), Form3->languagergroup->title(), Form3->okbitbtn->text(),
                Form3->cancelbitbtn->text()};
    }
    // Turns UTF-8 literals into QStrings, so captions such as "Zrušiť" compare as text and not as
    // raw bytes.
    static QStringList utf8(std::initializer_list<const char*> texts) {
        QStringList out;
        for (const char* t : texts) out << QString::fromUtf8(t);
        return out;
    }
};

TEST_F(EnvironmentDialogTest, CreationListsTheLanguagesAndKeepsTheStoredOne) {
    startWithLanguage("2000");
    TRadioGroup& group = *Form3->languagergroup;
    ASSERT_EQ(group.count(), 3);
    EXPECT_EQ(group.button(0)->text(), QString::fromUtf8("Čeština"));
    EXPECT_EQ(group.button(1)->text(), "English");
    EXPECT_EQ(group.button(2)->text(), QString::fromUtf8("Slovenčina"));
    // The buttons carry the stored codes: index i holds (i + 1) * 1000, which is why the walk test
    // below finds the index as code / 1000 - 1.
    EXPECT_EQ(group.value(2), 3000);
    // The first entry is selected, yet the language stays the stored one.
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_EQ(languagebase, 2000);
    EXPECT_EQ(captions(), utf8({"environment settings", "&Language", "&OK", "Cancel"}));
    EXPECT_EQ(Form3->size(), QSize(481, 315));
    EXPECT_EQ(group.geometry(), QRect(136, 40, 185, 105));
    EXPECT_EQ(Form3->okbitbtn->geometry(), QRect(136, 184, 75, 25));
    EXPECT_EQ(Form3->cancelbitbtn->geometry(), QRect(248, 184, 75, 25));
}

// Opening selects the stored language's entry; OK with no change writes it back
// (a language past the table becomes the last one) and says nothing.
TEST_F(EnvironmentDialogTest, OkWithoutChangeWritesTheShownLanguageSilently) {
    const struct {
        const char* stored;
        int selected;
        const char* written;
    } cases[] = {{"2000", 1, "2000"}, {"1000", 0, "1000"}, {"5000", 2, "3000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        startWithLanguage(c.stored);
        int selectedWhenShown = -1;
        WhenShown ok(Form3, [&] {
            selectedWhenShown = Form3->languagergroup->itemIndex();
            press(Qt::Key_Return);
        });
        environmentsubmenuClick();
        EXPECT_TRUE(ok.ran());
        EXPECT_EQ(selectedWhenShown, c.selected);
        EXPECT_EQ(storedLanguage(), c.written);
        // The live value agrees with the file: OK leaves languagebase on the written code.
        EXPECT_EQ(std::to_string(languagebase), c.written);
        EXPECT_TRUE(boxes.messages.empty());
        stop();
    }
}

TEST_F(EnvironmentDialogTest, ChoosingSlovakRecaptionsAtOnceAndOkStoresIt) {
    startWithLanguage("1000");
    QStringList whileOpen;
    WhenShown choose(Form3, [&] {
        // The dialog opens on Czech (index 0), so two Downs reach Slovak. The captions read next
        // are already Slovak while the dialog is still open.
        press(Qt::Key_Down);  // English
        press(Qt::Key_Down);  // Slovak
        whileOpen = captions();
        press(Qt::Key_Return);
    });
    environmentsubmenuClick();
    EXPECT_EQ(whileOpen, utf8({"Nastavenie prostredia", "&jazyk", "&Ok", "Zrušiť"}));
    EXPECT_EQ(storedLanguage(), "3000");
    EXPECT_EQ(languagebase, 3000);
    // Exactly one message, because the language changed. The earlier test shows that OK without a
    // change brings none.
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Vykonané zmeny sa prejavia až po najbližšom spustení programu."_cp);
    // Only this dialog follows at once; the menus keep their start-up language.
    EXPECT_EQ(Form1->environmentsubmenu->text(), QString::fromUtf8("Prostř&edí..."));
}

TEST_F(EnvironmentDialogTest, EveryOtherWayOfClosingKeepsTheOldLanguage) {
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"Escape", [] { press(Qt::Key_Escape); }},
        {"Cancel button", [] { Form3->cancelbitbtn->click(); }},
        {"close box", [] { Form3->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        startWithLanguage("2000");
        WhenShown cancel(Form3, [&] {
            press(Qt::Key_Up);  // Czech
            // The move to Czech takes effect at once, before any closing, and the closing must
            // then undo it.
            EXPECT_EQ(languagebase, 1000);
            way.close();
        });
        environmentsubmenuClick();
        EXPECT_EQ(languagebase, 2000);
        EXPECT_EQ(storedLanguage(), "2000");
        EXPECT_TRUE(boxes.messages.empty());
        // The English text of string 6 proves that the localized strings went back with
        // languagebase, not just the stored value.
        EXPECT_EQ(localized(6), "Your changes will be applied after you restart the program.");
        stop();
    }
}

TEST_F(EnvironmentDialogTest, CancelPutsBackALanguageOutsideTheTable) {
    startWithLanguage("5000");
    WhenShown cancel(Form3, [] {
        // While the dialog is open, 5000 shows as Slovak, the last entry. Escape must restore the
        // original 5000 and not the 3000 that was shown.
        EXPECT_EQ(languagebase, 3000);
        EXPECT_EQ(Form3->windowTitle(), "Nastavenie prostredia");
        press(Qt::Key_Escape);
    });
    environmentsubmenuClick();
    EXPECT_EQ(languagebase, 5000);
    EXPECT_EQ(storedLanguage(), "5000");
}

// After a cancelled choice the next opening selects the current language again.
TEST_F(EnvironmentDialogTest, ReopeningAfterCancelShowsTheCurrentLanguage) {
    startWithLanguage("2000");
    {
        WhenShown cancel(Form3, [] {
            press(Qt::Key_Down);
            press(Qt::Key_Escape);
        });
        environmentsubmenuClick();
    }
    // The group keeps Slovak (index 2), the button pressed before Escape, after the dialog has
    // closed.
    EXPECT_EQ(Form3->languagergroup->itemIndex(), 2);  // keeps the last click until reopened
    QString title;
    WhenShown look(Form3, [&] {
        title = Form3->windowTitle();
        press(Qt::Key_Escape);
    });
    environmentsubmenuClick();
    // Reopening selects the button of the current language again, English at index 1, and the
    // title is back in English.
    EXPECT_EQ(Form3->languagergroup->itemIndex(), 1);
    EXPECT_EQ(title, "environment settings");
}

// The language buttons are one tab stop: Tab goes on to OK and Cancel and comes back to
// the selected language, whichever it is; the arrows still move between the languages.
TEST_F(EnvironmentDialogTest, TabLeavesTheLanguagesForOkAndCancel) {
    for (const char* language : {"1000", "2000", "3000"}) {
        SCOPED_TRACE(language);
        startWithLanguage(language);
        TRadioGroup& group = *Form3->languagergroup;
        // For example, "3000" gives 2, the Slovak button.
        const int selected = std::stoi(language) / 1000 - 1;  // the dialog opens on the current language
        std::vector<QWidget*> visited;
        const auto focused = [&] { visited.push_back(QApplication::focusWidget()); };
        WhenShown walk(Form3, [&] {
            focused();
            for (const int key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab,
                                  selected == 0 ? Qt::Key_Down : Qt::Key_Up, Qt::Key_Tab}) {
                press(key);
                focused();
            }
            press(Qt::Key_Escape);
        });
        environmentsubmenuClick();
        ASSERT_TRUE(walk.ran());
        QWidget* const own = group.button(selected);
        QWidget* const other = group.button(selected == 0 ? 1 : selected - 1);
        // Tab from the start visits OK and Cancel and wraps to the selected language, Backtab from
        // there returns to Cancel, the arrow moves within the group, and Tab then leaves for OK.
        const std::vector<QWidget*> expected = {own,  Form3->okbitbtn, Form3->cancelbitbtn, own, Form3->cancelbitbtn,
                                                own,  other,           Form3->okbitbtn};
        EXPECT_EQ(visited, expected);
        stop();
    }
}

TEST_F(EnvironmentDialogTest, MenuItemOpensTheDialog) {
    startWithLanguage("2000");
    WhenShown ok(Form3, [] { press(Qt::Key_Escape); });
    // Triggering the menu action opens the same dialog that environmentsubmenuClick opens.
    Form1->environmentsubmenu->trigger();
    EXPECT_TRUE(ok.ran());
}

}  // namespace
}  // namespace orvela
