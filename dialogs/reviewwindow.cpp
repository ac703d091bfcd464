#include "dialogs/reviewwindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <memory>

#include "keyboard/echochar.h"
#include "platform/files/codec.h"
#include "platform/keys/keys.h"
#include "platform/system/messagebox.h"
#include "runtime/functions.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "model/resourcelocalizer.h"
#include "speech/besidescreenreader.h"
#include "speech/speechoutput.h"
#include "dialogs/voicedialog.h"

namespace orvela {

TForm6* Form6 = nullptr;
bool reviewedge = false;

namespace {

constexpr double kReviewAddress = 50730;
constexpr std::uint16_t kHome = 0x24, kEnd = 0x23;

// The two notes that open and close the review.
void reviewsignal() { sound({300, 450}, 100, 5); }

// One block per screen line: a line end inside a line would split the view's lines
// from the text's, so the view shows it as a blank.
QString viewtext(const std::string& text) {
    QString view;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        QString line = codec::toQString(text.substr(start, end - start));
        line.replace('\r', ' ').replace('\n', ' ');
        view += line + '\n';
    }
    return view + codec::toQString(text.substr(start));
}

// The review takes the keys from the moment it is asked for. Keys typed before it shows
// (its notes play first) wait and reach it once it is up; keys the desktop still sends to
// the window below until it moves the focus go to it too. The mouse and the close command
// do nothing in the other windows meanwhile, as under any modal window.
class ReviewTakesInput : public QObject {
public:
    ReviewTakesInput() { qApp->installEventFilter(this); }
    ~ReviewTakesInput() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override {
        // A key handed on is a key of the text, not a shortcut of the window still active.
        if (handing_ && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (receiver == Form6 && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { handwaiting(); });
        if (!receiver->isWidgetType() || !Form6) return false;
        // A message box over the review has the keys.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != Form6) return false;
        const QWidget* window = static_cast<QWidget*>(receiver)->window();
        if (window == Form6 || window->windowType() == Qt::Popup) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();  // a key, not a menu command of the window below
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!Form6->isVisible() || !waiting_.empty())
                waiting_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            else
                hand(event);
            event->accept();  // taken: not handed on to the window's other widgets
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    void hand(QEvent* event) {
        handing_ = true;
        QCoreApplication::sendEvent(Form6->virtualscrmemo, event);
        handing_ = false;
    }
    void handwaiting() {
        while (!waiting_.empty() && Form6 && Form6->isVisible()) {
            const std::unique_ptr<QKeyEvent> event = std::move(waiting_.front());
            waiting_.pop_front();
            hand(event.get());
        }
    }

    bool handing_ = false;
    std::deque<std::unique_ptr<QKeyEvent>> waiting_;
};

}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    Form6 = this;
    // Modal to no window in the toolkit's terms, which would drop the keys the window below
    // still gets: ReviewTakesInput keeps the rest of the program from the user instead.
    setWindowModality(Qt::WindowModal);

    virtualscrmemo = new QPlainTextEdit(this);
    virtualscrmemo->setReadOnly(true);
    // Read-only, yet the keys move a visible caret.
    virtualscrmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    virtualscrmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    virtualscrmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    virtualscrmemo->installEventFilter(new KeyEventFilter(
        {[this](std::uint16_t key, unsigned shift) { guarded([&] { virtualscrmemoKeyDown(key, shift); }); },
         nullptr,
         [this](std::uint16_t key, unsigned shift) { guarded([&] { virtualscrmemoKeyUp(key, shift); }); },
         nullptr},
        this));

    closebitbtn = new QPushButton(this);
    // Tab stays in the text; a click or a screen reader can still focus the button.
    closebitbtn->setFocusPolicy(Qt::ClickFocus);
    closebitbtn->setAutoDefault(false);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(virtualscrmemo);
    layout->addWidget(closebitbtn, 0, Qt::AlignHCenter);

    const QFontMetrics metrics(virtualscrmemo->font());
    resize(metrics.horizontalAdvance(QString(kScreenColumns + 4, 'M')),
           metrics.lineSpacing() * (kScreenRows + 2) + closebitbtn->sizeHint().height() + 24);

    FormCreate();
}

TForm6::~TForm6() {
    if (Form6 == this) Form6 = nullptr;
}

void TForm6::FormCreate() {
    setWindowTitle(codec::toQString(localized(26)));
    virtualscrmemo->setAccessibleName(windowTitle());
    closebitbtn->setText(codec::toQString(localized(17)));
}

// The text takes Enter and Escape itself (its key handler closes on Escape), so the dialog
// leaves them alone then; with the focus on the Close button, Escape closes as anywhere.
void TForm6::keyPressEvent(QKeyEvent* event) {
    const bool own = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (own && focusWidget() == virtualscrmemo) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm6::takescreen() {
    const std::string copy = orvela::screen().text();
    if (copy == text_) return;
    text_ = copy;
    virtualscrmemo->setPlainText(viewtext(text_));
    virtualscrmemo->moveCursor(QTextCursor::Start);
}

int TForm6::caret() const {
    const QTextCursor cursor = virtualscrmemo->textCursor();
    return cursor.position() + cursor.blockNumber();  // each line end above is one more character
}

int TForm6::caretline() const { return virtualscrmemo->textCursor().blockNumber(); }

int TForm6::linecount() const {
    int lines = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = text_.find("\r\n", start)) != std::string::npos; start = end + 2) ++lines;
    return start < text_.size() ? lines + 1 : lines;
}

std::string TForm6::line(int index) const {
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) {
        const std::size_t end = text_.find("\r\n", start);
        if (end == std::string::npos) return {};
        start = end + 2;
    }
    if (start > text_.size()) return {};
    return text_.substr(start, text_.find("\r\n", start) - start);
}

void TForm6::routeto(int line, int column) {
    const QTextBlock block = virtualscrmemo->document()->findBlockByNumber(line);
    if (!block.isValid() || column < 0) return;
    QTextCursor cursor = virtualscrmemo->textCursor();
    cursor.setPosition(block.position() + std::min(column, block.length() - 1));
    virtualscrmemo->setTextCursor(cursor);
    if (speech::screenreaderspeaks()) return;  // it reads the character the caret moved to
    if (!speech::voiceready()) return;
    speech::stopspeech();
    const auto at = static_cast<std::size_t>(caret());
    echochar(std::string(1, at < text_.size() ? text_[at] : '\0'));
}

void TForm6::virtualscrmemoKeyDown(std::uint16_t key, unsigned /*shift*/) {
    if (speech::voiceready()) {
        speech::stopspeech();
        if (key == vk::F2) {
            const int l = caretline();
            int c = caret() + 1;
            for (int k = 0; k < l; ++k) c -= static_cast<int>(line(k).size()) + 2;
            speech::speakandwait(localized(31) + " " + std::to_string(l + 1) + ", " + localized(32) + " " +
                                 std::to_string(c));
        }
    }
    if (key == vk::Escape) reject();
}

void TForm6::edge(bool atEdge) {
    if (!atEdge) {
        reviewedge = false;
    } else if (!reviewedge) {
        reviewedge = true;
    } else {
        click(16);
    }
}

void TForm6::virtualscrmemoKeyUp(std::uint16_t key, unsigned shift) {
    if (!speech::voiceready()) return;
    const int l = caretline();
    if (key == vk::Up || key == vk::Down) {
        edge(l == 0 || l >= linecount());
        if (speech::screenreaderspeaks()) return;  // it reads the line the caret moved to
        const std::string current = line(l);
        speech::speakandwait(current.empty() ? localized(29) : current);
        return;
    }
    if (key != vk::Left && key != vk::Right && key != kHome && key != kEnd) return;

    const auto at = static_cast<std::size_t>(caret());
    edge(at == 0 || at == text_.size());
    if (text_.empty() || speech::screenreaderspeaks()) return;  // it reads the word or character
    const char here = at < text_.size() ? text_[at] : '\0';
    if (shift & ssCtrl) {
        if (key != vk::Left && key != vk::Right) return;
        std::size_t end = at;
        while (end < text_.size() && !worddelimiters.test(static_cast<unsigned char>(text_[end]))) ++end;
        // An empty word (the caret on a delimiter) says nothing.
        if (end > at) speech::speakandwait(text_.substr(at, end - at));
        return;
    }
    echochar(std::string(1, here));
}

namespace {
// The screen line the next opening puts the caret on, and the screen's scrolls then.
int pendingcaretline = -1;
long pendingscrolls = 0;
}  // namespace

void setreviewcaretline(int row) {
    pendingcaretline = row;
    pendingscrolls = orvela::screen().scrolls();
}

void showvirtualscreen() {
    if (!Form6 || peek(kReviewAddress) == 1) return;
    int result;
    {
        const ReviewTakesInput input;
        inputline.clear();
        Form6->virtualscrmemo->setFocus();
        Form6->takescreen();
        if (pendingcaretline >= 0) {
            // Lines printed since then may have scrolled it up.
            const long row = std::max(0L, pendingcaretline - (orvela::screen().scrolls() - pendingscrolls));
            QTextCursor cursor(Form6->virtualscrmemo->document()->findBlockByNumber(static_cast<int>(row)));
            Form6->virtualscrmemo->setTextCursor(cursor);
            pendingcaretline = -1;
        }
        reviewsignal();
        // A screen reader names the window on opening and the main window on closing.
        if (!speech::screenreaderspeaks()) speech::speak(localized(26));
        result = Form6->exec();
    }
    if (result == QDialog::Rejected) {
        reviewsignal();
        if (!speech::screenreaderspeaks()) speech::speakandwait(localized(30));
    }
}

}  // namespace orvela
