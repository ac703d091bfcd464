#include "braille/brailleoutput.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "model/settings.h"
#include "app/mainwindow.h"
#include "braille/displaykeys.h"
#include "runtime/screen.h"
#include "dialogs/reviewwindow.h"

namespace orvela {

BrailleOutput* brailleoutput = nullptr;

namespace {

// Long enough not to wake an idle machine, short enough that a display plugged in is
// picked up before the user wonders.
constexpr int kRetryMs = 3000;

// Orvela's own X window, which the display is claimed for; 0 (the whole session) where
// windows have no X id.
std::uint64_t xwindow() {
    if (!Form1 || QGuiApplication::platformName() != "xcb") return 0;
    return static_cast<std::uint64_t>(Form1->winId());
}

// Tells when one of Orvela's windows becomes active or stops being active.
class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(std::function<void()> changed) : changed_(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

}  // namespace

BrailleOutput::BrailleOutput() : events_(std::make_shared<braille::DisplayEvents>()), retry_(eventPump().createTimer()) {
    brailleoutput = this;
    events_->onKey = [this](braille::Key k) { key(k); };
    events_->onSizeChanged = [this] { show(); };
    events_->onLost = [this] { lost(); };
    retry_->setInterval(kRetryMs);
    retry_->onTimer = [this] {
        retry_->setEnabled(false);
        connect();
    };
    screen().onPrinted = [this] { followprint(); };
    // Looked at from the next pass, when the toolkit has settled which window is active.
    activation_ = std::make_unique<ActivationWatch>([alive = std::weak_ptr(events_), this] {
        eventPump().post([alive, this] {
            if (alive.lock()) refresh();
        });
    });
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form6)})
        if (window) window->installEventFilter(activation_.get());
    if (Form6)
        QObject::connect(Form6->virtualscrmemo, &QPlainTextEdit::cursorPositionChanged, &context_, [this] {
            if (view() != View::review) return;
            const QTextCursor caret = Form6->virtualscrmemo->textCursor();
            window_ = windowat(caret.blockNumber(), caret.positionInBlock(), display_ ? display_->cells() : 0);
            show();
        });
    window_ = windowat(screen().lastrow(), 0, 1);
}

BrailleOutput::~BrailleOutput() {
    screen().onPrinted = nullptr;
    if (brailleoutput == this) brailleoutput = nullptr;
}

void BrailleOutput::setenabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        connect();
        return;
    }
    retry_->setEnabled(false);
    if (display_ && display_->claimed()) display_->release();
    display_.reset();
    shown_ = View::none;
}

BrailleOutput::View BrailleOutput::view() const {
    const QWidget* active = QApplication::activeWindow();
    if (!active) return View::none;
    if (Form6 && active == Form6 && Form6->isVisible()) return View::review;
    if (Form1 && active == Form1) return View::screen;
    return View::none;
}

void BrailleOutput::connect() {
    if (!enabled_ || display_ || connecting_) return;
    connecting_ = true;
    braille::connect(events_, [alive = std::weak_ptr(events_), this](std::unique_ptr<braille::Display> display) {
        if (!alive.lock()) return;
        connected(std::move(display));
    });
}

void BrailleOutput::connected(std::unique_ptr<braille::Display> display) {
    connecting_ = false;
    if (!enabled_) return;
    if (!display || display->lost()) {
        retrylater();
        return;
    }
    display_ = std::move(display);
    refresh();
}

void BrailleOutput::lost() {
    display_.reset();
    shown_ = View::none;
    retrylater();
}

void BrailleOutput::retrylater() {
    if (enabled_) retry_->setEnabled(true);
}

void BrailleOutput::refresh() {
    if (!display_) return;
    const View now = view();
    if (now == View::none) {
        if (display_->claimed()) display_->release();
        shown_ = now;
        return;
    }
    if (!display_->claimed() && !display_->claim(xwindow())) return;
    if (now != shown_) {
        // A window coming to the front shows its own place: the review its caret, the
        // main window the line last printed on.
        if (now == View::review) {
            const QTextCursor caret = Form6->virtualscrmemo->textCursor();
            window_ = windowat(caret.blockNumber(), caret.positionInBlock(), display_->cells());
        } else {
            window_ = windowat(screen().lastrow(), 0, 1);
        }
        shown_ = now;
    }
    show();
}

void BrailleOutput::followprint() {
    window_ = windowat(screen().lastrow(), 0, 1);
    if (view() == View::screen) show();
}

void BrailleOutput::show() {
    if (!display_ || !display_->claimed()) return;
    const unsigned width = display_->cells();
    if (width == 0) return;  // the display has not announced itself yet
    window_ = windowat(window_.row, window_.column, width);
    std::string line;
    std::optional<int> cursor;
    if (view() == View::review) {
        line = Form6->line(window_.row);
        const QTextCursor caret = Form6->virtualscrmemo->textCursor();
        if (caret.blockNumber() == window_.row) cursor = caret.positionInBlock();
    } else {
        line = screen().lines()[static_cast<std::size_t>(window_.row)];
        if (scrcursor.getrow() == window_.row) cursor = scrcursor.getcol();
    }
    const BrailleCells cells = cellsof(line, window_, width, cursor);
    display_->write(cells.text, cells.cursor);
}

void BrailleOutput::key(braille::Key key) {
    if (!display_) return;
    const unsigned width = display_->cells();
    const View now = view();
    switch (key.command) {
    case braille::Command::panLeft:
        window_ = panleft(window_, width);
        break;
    case braille::Command::panRight:
        window_ = panright(window_, width);
        break;
    case braille::Command::lineUp:
        window_ = lineup(window_);
        break;
    case braille::Command::lineDown:
        window_ = linedown(window_);
        break;
    case braille::Command::route:
        if (now == View::review && key.argument >= 1)
            Form6->routeto(window_.row, window_.column + static_cast<int>(key.argument) - 1);
        return;  // the caret's move shows itself
    case braille::Command::dots:
        if (now == View::screen) typedisplaychord(dotschord(key.argument));
        return;
    case braille::Command::space:
        if (now == View::screen) typedisplaychord(" ");
        return;
    case braille::Command::enter:
        if (now == View::screen) typedisplayenter();
        return;
    }
    show();
}

bool brailledisplaysetting() { return storedbrailledisplay(); }

void brailledisplayitemClick() {
    QAction* item = Form1->brailledisplayitem;
    const bool on = !item->isChecked();
    item->setChecked(on);
    storebrailledisplay(on);
    if (brailleoutput) brailleoutput->setenabled(on);
}

}  // namespace orvela
