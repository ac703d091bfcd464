/*
 * Replaces Qt's accessible form of a QPlainTextEdit with one that also offers
 * QAccessibleTextInterface: text, caret, selection, character boxes and text units, all measured
 * in document positions. cursorAt clamps every offset into 0..characterCount, which leaves out the
 * document's closing paragraph separator. The text before, at and after an offset all go through
 * Qt's boundary helper and the around method. Selections are set and read through the widget's own
 * text cursor.
 */
#include "app/screentext.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace orvela {

namespace {

class ScreenText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // The role is EditableText even while the view is read-only; state() reports readOnly.
    explicit ScreenText(QPlainTextEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? edit()->toPlainText() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        return state;
    }

    // The character's box in screen coordinates: from the caret before it to the caret
    // after it, the height of its line. A line's end and the text's end are a blank wide.
    QRect characterRect(int offset) const override {
        // An offset equal to characterCount is allowed, so the text's end still gets a box.
        if (offset < 0 || offset > characterCount()) return {};
        QTextCursor at = cursorAt(offset);
        const QRect before = edit()->cursorRect(at);
        int width = 0;
        // Width is the gap between this caret and the next. For example, carets at x=40 and x=48
        // give 8. At a line end, or when the next caret lies to the left, the width of a space is
        // used instead.
        if (!at.atBlockEnd()) width = edit()->cursorRect(cursorAt(offset + 1)).x() - before.x();
        if (width <= 0) width = QFontMetrics(edit()->font()).horizontalAdvance(QLatin1Char(' '));
        return {edit()->viewport()->mapToGlobal(before.topLeft()), QSize(width, before.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = edit()->viewport()->mapFromGlobal(point);
        // -1 means the point lies outside the visible text.
        if (!edit()->viewport()->rect().contains(inside)) return -1;
        const int nearest = edit()->cursorForPosition(inside).position();
        // The nearest caret may stand after the character hit.
        return nearest > 0 && characterRect(nearest - 1).contains(point) ? nearest - 1 : nearest;
    }

    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override { edit()->setTextCursor(cursorAt(position)); }
    // QTextDocument counts a final paragraph separator. For example, "ab" counts 3 in the
    // document, and 2 is returned here.
    int characterCount() const override { return edit()->document()->characterCount() - 1; }
    QString text(int start, int end) const override {
        QTextCursor range = cursorAt(start);
        range.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        // selectedText separates lines with U+2029; callers get '\n' instead.
        return range.selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return around(cursorAt(offset), type, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        // Takes the start of the unit around offset, steps one back, and returns the unit there.
        // For example, an offset in a line starting at 10 moves to 9 and gives the previous line.
        return around(cursorAt(QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), type).first - 1), type,
                      start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        // Takes the end of the unit around offset and returns the unit that starts there.
        return around(cursorAt(QAccessible::qAccessibleTextBoundaryHelper(cursorAt(offset), type).second), type,
                      start, end);
    }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor caret = edit()->textCursor();
        *start = *end = 0;
        // Only selection 0 exists. Any other index, or no selection, leaves both ends at 0.
        if (index != 0 || !caret.hasSelection()) return;
        *start = caret.selectionStart();
        *end = caret.selectionEnd();
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0) return;
        QTextCursor caret = edit()->textCursor();
        caret.clearSelection();
        edit()->setTextCursor(caret);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        QTextCursor range = cursorAt(start);
        range.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        edit()->setTextCursor(range);
    }
    // The text is plain: one run of no attributes per line.
    QString attributes(int offset, int* start, int* end) const override {
        const QTextBlock line = cursorAt(offset).block();
        *start = line.position();
        *end = std::min(line.position() + line.length(), characterCount());
        return {};
    }
    // As Qt's own: the text fits its window.
    void scrollToSubstring(int, int) override {}

private:
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(widget()); }
    QTextCursor cursorAt(int offset) const {
        QTextCursor at(edit()->document());
        at.setPosition(std::clamp(offset, 0, characterCount()));
        return at;
    }
    QString around(const QTextCursor& at, QAccessible::TextBoundaryType type, int* start, int* end) const {
        const auto [first, last] = QAccessible::qAccessibleTextBoundaryHelper(at, type);
        *start = first;
        *end = last;
        return text(first, last);
    }
};

QAccessibleInterface* screentextfactory(const QString& className, QObject* object) {
    // Answers only for the class name QPlainTextEdit. Any other name gets null, so Qt tries its
    // other factories.
    auto* edit = className == QLatin1String("QPlainTextEdit") ? qobject_cast<QPlainTextEdit*>(object) : nullptr;
    return edit ? new ScreenText(edit) : nullptr;
}

}  // namespace

void installscreentext() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(screentextfactory);
}

}  // namespace orvela
