#include "dialogs/voicedialog.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "model/settings.h"
#include "platform/files/codec.h"
#include "platform/system/messagebox.h"
#include "model/resourcelocalizer.h"
#include "speech/besidescreenreader.h"
#include "speech/speechdriver.h"
#include "speech/speechoutput.h"

namespace orvela {

TForm4* Form4 = nullptr;
bool voicedialogshown = false;
std::bitset<256> worddelimiters;

namespace {

QSlider* newBar(QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(0, 10);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(2);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setEnabled(false);
    return bar;
}

std::string caption(const QLabel* label) { return codec::fromQString(label->text()); }
std::string caption(const QPushButton* button) { return codec::fromQString(button->text()); }

int toBar(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// The bar that shows each setting; the volume bar has no tick spacing.
struct SettingBar {
    speech::VoiceSetting setting;
    QSlider* TForm4::*bar;
    bool withTicks;
};
constexpr SettingBar kSettingBars[] = {
    {speech::VoiceSetting::rate, &TForm4::speedtb, true},
    {speech::VoiceSetting::pitch, &TForm4::pitchtb, true},
    {speech::VoiceSetting::volume, &TForm4::volumetb, false},
};

// What the dialog says, unless a screen reader says it.
void announce(const std::string& text) {
    if (!speech::screenreaderspeaks()) speech::speakandwait(text);
}

// A label's caption as a name: the accelerator sign dropped ("&&" is a plain "&").
QString withoutaccelerator(QString caption) {
    static const QRegularExpression sign(QStringLiteral("&(.)"));
    return caption.replace(sign, QStringLiteral("\\1"));
}

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    Form4 = this;
    voicedialogshown = false;
    worddelimiters.reset();
    // Design texts, kept when the creation fails before the captions are set.
    setWindowTitle(QStringLiteral("Voice settings"));
    voicelist = new QListWidget(this);
    voicelist->setSelectionMode(QAbstractItemView::SingleSelection);
    voicestatic = new QLabel(QStringLiteral("&Voices"), this);
    pitchtb = newBar(this);
    pitchstatic = new QLabel(QStringLiteral("&Pitch"), this);
    speedtb = newBar(this);
    speedstatic = new QLabel(QStringLiteral("&Speed"), this);
    volumetb = newBar(this);
    volumestatic = new QLabel(QStringLiteral("Vo&lume"), this);
    vyberhlasbitbtn = new QPushButton(QStringLiteral("&Choose voice"), this);
    closebitbtn = new QPushButton(QStringLiteral("&Close"), this);
    vyberhlasbitbtn->setDefault(true);

    const std::pair<QLabel*, QWidget*> buddies[] = {
        {voicestatic, voicelist}, {pitchstatic, pitchtb}, {speedstatic, speedtb}, {volumestatic, volumetb}};
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const auto& [label, control] : buddies) {
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    pitchstatic->setEnabled(false);
    speedstatic->setEnabled(false);
    volumestatic->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(vyberhlasbitbtn);
    buttons->addWidget(closebitbtn);
    grid->addLayout(buttons, row, 0, 1, 2);

    QWidget* order[] = {voicelist, pitchtb, speedtb, volumetb, vyberhlasbitbtn, closebitbtn};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    for (QWidget* control : order) control->installEventFilter(this);

    connect(vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(voicelist, &QListWidget::currentRowChanged, this, [this] { guarded([this] { voicelistClick(); }); });
    connect(pitchtb, &QSlider::valueChanged, this, [this] { guarded([this] { pitchtbChange(); }); });
    connect(speedtb, &QSlider::valueChanged, this, [this] { guarded([this] { speedtbChange(); }); });
    connect(volumetb, &QSlider::valueChanged, this, [this] { guarded([this] { volumetbChange(); }); });

    guarded([this] { FormCreate(); });
    // A screen reader names each control after its label, as the label's accelerator leads to it.
    for (const auto& [label, control] : buddies) control->setAccessibleName(withoutaccelerator(label->text()));
}

TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

// The engines are set up by setupspeech() once the dialog exists.
void TForm4::FormCreate() {
    setWindowTitle(codec::toQString(localized(11)));
    voicestatic->setText(codec::toQString(localized(12)));
    pitchstatic->setText(codec::toQString(localized(13)));
    speedstatic->setText(codec::toQString(localized(14)));
    volumestatic->setText(codec::toQString(localized(15)));
    vyberhlasbitbtn->setText(codec::toQString(localized(16)));
    closebitbtn->setText(codec::toQString(localized(17)));
    worddelimiters.reset();
    for (const unsigned char delimiter : {13, 32, 44}) worddelimiters.set(delimiter);
}

void TForm4::FormActivate() {
    announce(localized(11));
    const std::string voice = selectedvoice();
    announce(voice.empty() ? caption(voicestatic) : caption(voicestatic) + " " + voice);
    voicedialogshown = true;
}

void TForm4::FormClose() { voicedialogshown = false; }

void TForm4::voicelistClick() {
    if (!speech::directavailable()) return;
    if (isActiveWindow()) speech::voicedriver().cutoff();
    if (voicelist->currentRow() >= 0) speech::capturevoicemodeat(voicelist->currentRow());
    if (isActiveWindow()) announce(selectedvoice());
}

void TForm4::voicelistEnter() {
    if (!voicedialogshown) return;
    if (isActiveWindow()) speech::voicedriver().cutoff();
    const std::string voice = selectedvoice();
    announce(voice.empty() ? caption(voicestatic) : caption(voicestatic) + " " + voice);
}

void TForm4::barEnter(QSlider* bar, QLabel* label) {
    if (isActiveWindow()) speech::voicedriver().cutoff();
    announce(caption(label) + " " + std::to_string(bar->value()));
}

void TForm4::pitchtbEnter() { barEnter(pitchtb, pitchstatic); }
void TForm4::speedtbEnter() { barEnter(speedtb, speedstatic); }
void TForm4::volumetbEnter() { barEnter(volumetb, volumestatic); }

void TForm4::vyberhlasbitbtnEnter() {
    if (isActiveWindow()) speech::voicedriver().cutoff();
    announce(caption(vyberhlasbitbtn));
}

void TForm4::closebitbtnEnter() {
    if (isActiveWindow()) speech::voicedriver().cutoff();
    announce(caption(closebitbtn));
}

void TForm4::barChange(QSlider* bar, speech::VoiceSetting setting) {
    speech::voicedriver().cutoff();
    speech::voicedriver().set(setting, bar->value());
    if (isActiveWindow()) announce(std::to_string(bar->value()));
}

void TForm4::pitchtbChange() { barChange(pitchtb, speech::VoiceSetting::pitch); }
void TForm4::speedtbChange() { barChange(speedtb, speech::VoiceSetting::rate); }
void TForm4::volumetbChange() { barChange(volumetb, speech::VoiceSetting::volume); }

void TForm4::listvoices() {
    voicelist->clear();
    for (const speech::VoiceEntry& voice : speech::voicedriver().voices()) voicelist->addItem(codec::toQString(voice.name));
    if (voicelist->count() == 0) return;
    int chosen = 0;
    for (int i = 0; i < voicelist->count(); ++i) {
        if (voicelist->item(i)->text() == QStringLiteral("Jakub")) {
            chosen = i;
            break;
        }
    }
    selectvoice(chosen);
}

int TForm4::findvoice(const std::string& name) const {
    const QString wanted = codec::toQString(name);
    for (int i = 0; i < voicelist->count(); ++i)
        if (voicelist->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TForm4::selectvoice(int row) {
    {
        const QSignalBlocker quiet(voicelist);
        voicelist->setCurrentRow(row);
    }
    voicelistClick();
}

// Range first, then position: each change of position runs the bar's change handler.
void TForm4::showsetting(speech::VoiceSetting setting, const speech::SettingRange& range) {
    for (const SettingBar& shown : kSettingBars) {
        if (shown.setting != setting) continue;
        QSlider* bar = this->*shown.bar;
        setbarrange(bar, toBar(range.lo), toBar(range.hi));
        setbarposition(bar, toBar(range.current));
        if (shown.withTicks) bar->setTickInterval(speech::tickspacing(range.lo, range.hi));
    }
}

void TForm4::showbarpositions(const StoredVoice& voice) {
    setbarposition(pitchtb, voice.pitch);
    setbarposition(speedtb, voice.speed);
    setbarposition(volumetb, voice.volume);
}

StoredVoice TForm4::chosenvoice() const {
    return {selectedvoice(), pitchtb->value(), speedtb->value(), volumetb->value()};
}

void TForm4::enablebars() {
    for (QWidget* control : {static_cast<QWidget*>(speedtb), static_cast<QWidget*>(speedstatic),
                             static_cast<QWidget*>(pitchtb), static_cast<QWidget*>(pitchstatic),
                             static_cast<QWidget*>(volumetb), static_cast<QWidget*>(volumestatic)})
        control->setEnabled(true);
}

void TForm4::runChange(QSlider* bar) {
    if (bar == pitchtb)
        pitchtbChange();
    else if (bar == speedtb)
        speedtbChange();
    else
        volumetbChange();
}

void TForm4::setbarrange(QSlider* bar, int lo, int hi) {
    const int before = bar->value();
    {
        const QSignalBlocker quiet(bar);
        bar->setRange(lo, hi);
    }
    if (bar->value() != before) runChange(bar);
}

void TForm4::setbarposition(QSlider* bar, int position) {
    const int before = bar->value();
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
    if (bar->value() != before) runChange(bar);
}

std::string TForm4::selectedvoice() const {
    const auto* item = voicelist->currentItem();
    return item && voicelist->currentRow() >= 0 ? codec::fromQString(item->text()) : std::string();
}

void TForm4::done(int result) {
    FormClose();
    QDialog::done(result);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // A control is entered when the focus moves to it, not when the window comes back.
    // The announcement runs once the focus change is complete: the desktop's accessibility
    // layer hears of the new focus when the focus event returns, and an announcement
    // waiting for its speech inside the event would hold that back.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        QMetaObject::invokeMethod(this, [this, watched] { entered(watched); }, Qt::QueuedConnection);
    }
    // Also when the dialog opens: once the list's own focus has reached the accessibility layer.
    if (event->type() == QEvent::FocusIn && watched == voicelist)
        QMetaObject::invokeMethod(this, [this] { focusselectedvoice(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// A screen reader says the list's selected voice (and its place in the list) from a focus
// event for its item. Qt sends one when the selection moves, none when the list gets the
// focus: the reader would say only the list.
void TForm4::focusselectedvoice() {
    if (!voicelist->hasFocus() || voicelist->currentRow() < 0) return;
    QAccessibleEvent focus(voicelist, QAccessible::Focus);
    focus.setChild(voicelist->currentRow());
    QAccessible::updateAccessibility(&focus);
}

void TForm4::entered(QObject* watched) {
    if (!isVisible()) return;  // closed meanwhile: nothing left to announce
    guarded([this, watched] {
        if (watched == voicelist)
            voicelistEnter();
        else if (watched == pitchtb)
            pitchtbEnter();
        else if (watched == speedtb)
            speedtbEnter();
        else if (watched == volumetb)
            volumetbEnter();
        else if (watched == vyberhlasbitbtn)
            vyberhlasbitbtnEnter();
        else if (watched == closebitbtn)
            closebitbtnEnter();
    });
}

void TForm4::showEvent(QShowEvent* event) {
    announced_ = false;
    QDialog::showEvent(event);
}

void TForm4::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The dialog announces itself when it is shown, not each time it becomes active again
    // (an error box closing over it, the user switching back to it).
    // It speaks once the activation is complete, so the focus it gives reaches the
    // accessibility layer first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !announced_) {
        announced_ = true;
        QMetaObject::invokeMethod(
            this, [this] { if (isVisible()) guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
    }
}

}  // namespace orvela
