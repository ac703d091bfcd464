// The text screen as the desktop's accessibility layer sees it through printmemo: the
// lines without their padding, the caret where the most recent text is, each print
// reported as the change of the lines it changed, and each character where it is drawn. Qt's text control reports to the accessibility
// layer each change of its document, as the document announces it (contentsChange).
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/screentext.h"
#include "app/screenview.h"
#include "runtime/screen.h"

namespace orvela {
namespace {

// One text change as reported: where, how many characters went, what came in.
struct Change {
    int at;
    int removed;
    QString inserted;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << "{" << c.at << ", -" << c.removed << ", +\"" << c.inserted.toStdString() << "\"}";
}

class ScreenViewTest : public ::testing::Test {
protected:
    ScreenViewTest() {
        installscreentext();
        memo.setReadOnly(true);
        screen().onChanged = [this] { mirrorscreen(memo, screen(), scrcursor); };
        resetscreen();
        QObject::connect(memo.document(), &QTextDocument::contentsChange, [this](int at, int removed, int added) {
            changes.push_back({at, removed, seen().mid(at, added)});
        });
        changes.clear();
    }
    ~ScreenViewTest() override { screen().onChanged = nullptr; }
    void print(const std::string& text, std::uint8_t ending) {
        printend = ending;
        printtext(text);
    }
    // What a screen reader reads: the accessible text and its caret.
    QString seen() const { return text()->text(0, text()->characterCount()); }
    int caret() const { return text()->cursorPosition(); }
    QAccessibleTextInterface* text() const { return QAccessible::queryAccessibleInterface(&memo)->textInterface(); }
    // Offset of the start of a view line.
    int lineStart(int row) const {
        const QStringList lines = seen().split('\n');
        int at = 0;
        for (int k = 0; k < row; ++k) at += static_cast<int>(lines[k].size()) + 1;
        return at;
    }

    mutable QPlainTextEdit memo;
    std::vector<Change> changes;
};

TEST_F(ScreenViewTest, ShowsTheLinesWithoutPaddingAndTheCaretAtTheMostRecentText) {
    print("Hello", 0);
    print("Guess", 1);
    EXPECT_EQ(screen().lines()[0], "Hello" + std::string(75, ' '));  // the screen keeps its padding
    EXPECT_EQ(seen(), "Hello\nGuess" + QString(22, '\n'));
    // The print position's line holds text: the caret is at the print position.
    EXPECT_EQ(caret(), 11);
    EXPECT_EQ(memo.textCursor().position(), 11);
    // Past a line's last character the caret stands at its end: printend 2 moves on to column 16.
    print(" a number", 2);
    EXPECT_EQ(scrcursor.getcol(), 16);
    EXPECT_EQ(caret(), lineStart(1) + 14);
    // A new line leaves the print position on an empty line: the caret stays at the start
    // of the line just printed, also over empty lines printed after it.
    print("", 0);
    EXPECT_EQ(scrcursor.getrow(), 2);
    EXPECT_EQ(caret(), lineStart(1));
    print("", 0);
    print("", 0);
    EXPECT_EQ(caret(), lineStart(1));
    // What Orvela keeps is untouched: its print position and the padded lines.
    EXPECT_EQ(scrcursor.getrow(), 4);
    EXPECT_EQ(scrcursor.getcol(), 0);
    print("Next", 1);
    EXPECT_EQ(caret(), lineStart(4) + 4);
    // Nothing printed yet: the top left.
    resetscreen();
    EXPECT_EQ(caret(), 0);
}

// A screen reader's flat review and a magnifier see each character where it is drawn:
// lines one below the other, characters one after the other, and a point on the screen
// leads back to its character.
TEST_F(ScreenViewTest, EachCharacterReportsWhereItIsDrawn) {
    print("First line", 0);
    print("Second", 0);
    print("", 0);
    print("Fourth", 0);
    const QRect f = text()->characterRect(lineStart(0));
    const QRect i = text()->characterRect(lineStart(0) + 1);
    const QRect s = text()->characterRect(lineStart(1));
    const QRect empty = text()->characterRect(lineStart(2));
    const QRect fourth = text()->characterRect(lineStart(3));
    for (const QRect& box : {f, i, s, empty, fourth}) EXPECT_TRUE(box.isValid());
    EXPECT_LT(f.bottom(), s.top() + 1) << "line 2 begins below line 1";
    EXPECT_EQ(s.top() - f.top(), empty.top() - s.top());
    EXPECT_EQ(fourth.top() - f.top(), 3 * (s.top() - f.top()));
    EXPECT_EQ(i.top(), f.top());
    EXPECT_EQ(i.left(), f.right() + 1);
    EXPECT_EQ(s.left(), f.left());
    for (const int offset : {lineStart(0) + 3, lineStart(1) + 5, lineStart(3)}) {
        EXPECT_EQ(text()->offsetAtPoint(text()->characterRect(offset).center()), offset) << offset;
    }
    // A line read by a screen reader is the line the extents put there.
    int start = -1;
    int end = -1;
    EXPECT_EQ(text()->textAtOffset(lineStart(1) + 2, QAccessible::LineBoundary, &start, &end), "Second");
    EXPECT_EQ(start, lineStart(1));
}

// Every kind of print: the changes reported are the lines it changed, never the whole text.
TEST_F(ScreenViewTest, EachPrintReportsOnlyTheLinesItChanged) {
    print("0123456789", 0);
    print("second line", 0);
    changes.clear();

    scrcursor.setrow(0);
    scrcursor.setcol(5);
    print("AB", 1);
    EXPECT_EQ(changes, (std::vector<Change>{{0, 10, "01234AB789"}}));

    changes.clear();
    scrcursor.setrow(3);
    scrcursor.setcol(0);
    print(std::string(200, 'x'), 1);  // fills lines 3 and 4, its last 40 characters on line 5
    const int at = lineStart(3);
    EXPECT_EQ(changes, (std::vector<Change>{{at, 0, QString(80, 'x')},
                                            {at + 81, 0, QString(80, 'x')},
                                            {at + 162, 0, QString(40, 'x')}}));
    EXPECT_EQ(caret(), at + 162 + 40);
}

TEST_F(ScreenViewTest, AScrollTakesTheTopLineAwayAndChangesTheFoot) {
    for (int row = 0; row < kScreenRows; ++row) print("line " + std::to_string(row), 0);
    // The 24th new line scrolled once already: line 0 went, the foot is empty.
    ASSERT_EQ(seen().split('\n').first(), "line 1");
    changes.clear();
    print("last", 0);
    const int foot = lineStart(22);
    EXPECT_EQ(changes, (std::vector<Change>{{0, 7, {}}, {foot, 0, "\n"}, {foot, 0, "last"}}))
        << seen().toStdString();
    EXPECT_EQ(seen().split('\n').first(), "line 2");
    EXPECT_EQ(seen().split('\n')[22], "last");
    EXPECT_EQ(caret(), foot);
}

}  // namespace
}  // namespace orvela
