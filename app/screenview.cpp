#include "app/screenview.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/files/codec.h"
#include "runtime/screen.h"

namespace orvela {

namespace {

QString shown(const std::string& line) {
    const std::size_t last = line.find_last_not_of(' ');
    return last == std::string::npos ? QString() : codec::toQString(line.substr(0, last + 1));
}

// The lines scrolled out at the top since the view was last shown: the shift that leaves
// the fewest lines to replace. Any shift gives the right text; the best one gives the
// smallest changes to report.
int scrolledlines(const QStringList& before, const QStringList& after) {
    int best = 0;
    int fewest = kScreenRows + 1;
    for (int shift = 0; shift < kScreenRows && shift < fewest; ++shift) {
        int changes = shift;
        for (int row = 0; row < kScreenRows; ++row) {
            const QString was = row + shift < kScreenRows ? before[row + shift] : QString();
            if (was != after[row]) ++changes;
        }
        if (changes < fewest) {
            fewest = changes;
            best = shift;
        }
    }
    return best;
}

QStringList viewlines(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) lines << block.text();
    return lines;
}

void replaceline(QTextDocument& document, int row, const QString& text) {
    QTextCursor edit(document.findBlockByNumber(row));
    edit.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit.insertText(text);  // one change: the old line out, the new one in
}

// Where a screen reader's say-all and where-am-I start: the print position while its
// line holds text (past the line's last character, at the line's end); on an empty line
// (the print ended with a new line) the start of the nearest line above that holds text,
// the most recent text printed.
QTextCursor caretfor(const QTextDocument& document, const tscrcursor& cursor) {
    const QTextBlock printline = document.findBlockByNumber(std::min<int>(cursor.getrow(), kScreenRows - 1));
    QTextCursor caret(printline);
    if (!printline.text().isEmpty()) {
        caret.setPosition(printline.position() + std::min(static_cast<int>(cursor.getcol()), printline.length() - 1));
        return caret;
    }
    for (QTextBlock line = printline.previous(); line.isValid(); line = line.previous()) {
        if (!line.text().isEmpty()) return QTextCursor(line);
    }
    return caret;
}

}  // namespace

void mirrorscreen(QPlainTextEdit& memo, const Screen& screen, const tscrcursor& cursor) {
    QTextDocument& document = *memo.document();
    // A view keeps no history of its own: the screen is the only record.
    document.setUndoRedoEnabled(false);
    QStringList after;
    for (const auto& line : screen.lines()) after << shown(line);

    QStringList before = viewlines(document);
    if (before.size() != kScreenRows) {
        memo.setPlainText(after.join('\n'));
        before = after;
    }
    const int shift = scrolledlines(before, after);
    for (int k = 0; k < shift; ++k) {
        QTextCursor top(document.begin());
        top.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        top.removeSelectedText();
        QTextCursor foot(&document);
        foot.movePosition(QTextCursor::End);
        foot.insertBlock();
    }
    before = viewlines(document);
    for (int row = 0; row < kScreenRows; ++row) {
        if (before[row] != after[row]) replaceline(document, row, after[row]);
    }

    memo.setTextCursor(caretfor(document, cursor));
}

}  // namespace orvela
