#include "braille/brailleoutput.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include "model/settings.h"
#include "braille/displaykeys.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "platform/audio/soundahead.h"

namespace orvela {

BrailleOutput* brailleoutput = nullptr;

namespace {

// Long enough not to wake an idle machine, short enough that a display plugged in is
// picked up before the user wonders.
constexpr int kRetryMs = 3000;
// The click of the screen review's edges.
constexpr double kEndClick = 16;

// The X window the display is claimed for: the server gives the display to the client of
// the focused window, as the desktop's xbrlapi tells it. 0 (the whole session) where
// windows have no X id.
std::uint64_t xwindow(QWidget* window) {
    if (!window || QGuiApplication::platformName() != "xcb") return 0;
    return static_cast<std::uint64_t>(window->winId());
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

BrailleOutput::BrailleOutput(std::unique_ptr<BrailleViews> views)
    : views_(std::move(views)), events_(std::make_shared<braille::DisplayEvents>()), retry_(eventPump().createTimer()) {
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
    for (QWidget* window : {views_->screenwindow(), views_->reviewwindow()})
        if (window) window->installEventFilter(activation_.get());
    views_->watchreviewcaret(&context_, [this] {
        if (view() != View::review) return;
        const ReviewPlace caret = views_->reviewcaret();
        window_ = windowat(caret.line, caret.column, display_ ? display_->cells() : 0);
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
    const QWidget* review = views_->reviewwindow();
    if (review && active == review && review->isVisible()) return View::review;
    const QWidget* screenwindow = views_->screenwindow();
    if (screenwindow && active == screenwindow) return View::screen;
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
    // Each window claims the display under its own id when it comes to the front.
    const std::uint64_t window = xwindow(now == View::review ? views_->reviewwindow() : views_->screenwindow());
    if (display_->claimed() && claimedfor_ != window) display_->release();
    if (!display_->claimed()) {
        if (!display_->claim(window)) return;
        claimedfor_ = window;
    }
    if (now != shown_) {
        // A window coming to the front shows its own place: the review its caret, the
        // main window the line last printed on.
        if (now == View::review) {
            const ReviewPlace caret = views_->reviewcaret();
            window_ = windowat(caret.line, caret.column, display_->cells());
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
    const std::string& line = shownlines()[static_cast<std::size_t>(window_.row)];
    std::optional<int> cursor;
    if (view() == View::review) {
        const ReviewPlace caret = views_->reviewcaret();
        if (caret.line == window_.row) cursor = caret.column;
    } else {
        if (scrcursor.getrow() == window_.row) cursor = scrcursor.getcol();
    }
    const BrailleCells cells = cellsof(line, window_, width, cursor);
    display_->write(cells.text, cells.cursor);
}

const std::array<std::string, kScreenRows>& BrailleOutput::shownlines() {
    if (view() != View::review) return screen().lines();
    for (int row = 0; row < kScreenRows; ++row) reviewlines_[static_cast<std::size_t>(row)] = views_->reviewline(row);
    return reviewlines_;
}

void BrailleOutput::key(braille::Key key) {
    if (!display_) return;
    soundahead();   // a click or the voice may answer
    const unsigned width = display_->cells();
    const View now = view();
    switch (key.command) {
    case braille::Command::panLeft:
    case braille::Command::panRight: {
        const auto to = pan(window_, key.command == braille::Command::panLeft ? Pan::left : Pan::right, width,
                            shownlines());
        if (!to) {
            click(kEndClick);  // the end of the screen: the display stays
            return;
        }
        window_ = *to;
        break;
    }
    case braille::Command::lineUp:
        window_ = lineup(window_);
        break;
    case braille::Command::lineDown:
        window_ = linedown(window_);
        break;
    case braille::Command::route:
        if (now == View::review && key.argument >= 1)
            views_->routereview({window_.row, window_.column + static_cast<int>(key.argument) - 1});
        return;  // the caret's move shows itself
    case braille::Command::dots:
        if (now == View::screen) typedisplaydots(key.argument);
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

void choosebrailledisplay(bool on) {
    storebrailledisplay(on);
    if (brailleoutput) brailleoutput->setenabled(on);
}

}  // namespace orvela
