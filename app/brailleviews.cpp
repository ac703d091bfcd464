/*
 * Adapts the main window Form1 and the screen review Form6 to BrailleViews. Every review method
 * looks Form6 up when it is called. With no review window open, it returns an empty line or a
 * default place, or does nothing.
 */
#include "app/brailleviews.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/mainwindow.h"
#include "dialogs/reviewwindow.h"

namespace orvela {
namespace {

class WindowBrailleViews final : public BrailleViews {
public:
    QWidget* screenwindow() const override { return Form1; }
    QWidget* reviewwindow() const override { return Form6; }

    std::string reviewline(int line) const override { return Form6 ? Form6->line(line) : std::string(); }
    ReviewPlace reviewcaret() const override {
        if (!Form6) return {};
        const QTextCursor caret = Form6->virtualscrmemo->textCursor();
        // The block number and the position in the block give the line and the column, so the
        // review's first character is {0, 0}.
        return {caret.blockNumber(), caret.positionInBlock()};
    }
    void routereview(ReviewPlace place) override {
        if (Form6) Form6->routeto(place.line, place.column);
    }
    void watchreviewcaret(QObject* context, std::function<void()> moved) override {
        // Without a review window no connection is made, and a window opened later is not watched
        // by this call.
        if (!Form6) return;
        QObject::connect(Form6->virtualscrmemo, &QPlainTextEdit::cursorPositionChanged, context, std::move(moved));
    }
};

}  // namespace

std::unique_ptr<BrailleViews> windowbrailleviews() { return std::make_unique<WindowBrailleViews>(); }

}  // namespace orvela
