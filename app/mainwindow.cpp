/*
 * Builds the main window: a read-only, fixed-width text view that mirrors the text screen, and the
 * Program, Settings and Help menus. Menus are created without text in buildMenu, and FormCreate
 * captions them with localized strings once the stored language is known. Start disables the run
 * items, runs the user's program or the built-in one, and a guard's destructor enables them again.
 * Every close saves the image first. closeUnattended saves it beforehand and sets imageSaved_, so
 * closeEvent skips a second save.
 */
#include "app/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "model/datafiles.h"
#include "model/executablepath.h"
#include "app/braillemenu.h"
#include "app/menucheckitems.h"
#include "app/screentext.h"
#include "app/screenview.h"
#include "app/settingsmenu.h"
#include "app/userprogram.h"
#include "model/programcaptions.h"
#include "model/settings.h"
#include "model/soundobjects.h"
#include "dialogs/aboutbox.h"
#include "platform/files/codec.h"
#include "platform/system/messagebox.h"
#include "platform/system/process.h"
#include "braille/brailleoutput.h"
#include "keyboard/brailletablechoice.h"
#include "keyboard/keyboardfiles.h"
#include "app/mainwindowkeys.h"
#include "platform/keys/keys.h"
#include "platform/audio/soundahead.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "model/braillecaptions.h"
#include "model/resourcelocalizer.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "speech/speechoutput.h"
#include "app/voicemenu.h"
#include "app/voicesettings.h"

namespace orvela {

// The constructor sets this before FormCreate runs, so code reached from FormCreate already finds
// the window. The destructor clears it only while it still points to that window.
TForm1* Form1 = nullptr;
bool programstarted = false;

namespace {

void noProgram() {}
// Never null: setprogram maps null to noProgram, so Start calls it without a check.
void (*builtinprogram)() = noProgram;

enum class Kind { command, checkItem };

// A menu command: its handler runs guarded, so an escaping error shows the error box.
// A check item's mark is set by its handler alone, never by the click itself.
template <typename Fn>
QAction* command(QMenu* menu, Fn handler, const QKeySequence& shortcut = {}, Kind kind = Kind::command) {
    // Added without text; captionMenu sets it in FormCreate once the language is read.
    QAction* action = menu->addAction(QString());
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    action->setCheckable(kind == Kind::checkItem);
    QObject::connect(action, &QAction::triggered, [action, handler, kind] {
        // Qt flips a checkable action before it emits triggered. Flipping it back here undoes
        // that, so the handler's own setChecked decides the mark.
        if (kind == Kind::checkItem) action->setChecked(!action->isChecked());
        guarded(handler);
    });
    return action;
}

// Example: caption(20, true) is the localized text at 20 with "..." appended, as for items that
// open a dialog.
QString caption(int offset, bool dots = false) {
    return codec::toQString(localized(offset) + (dots ? "..." : ""));
}

}  // namespace

void setprogram(void (*program)()) { builtinprogram = program ? program : noProgram; }

TForm1::TForm1() {
    Form1 = this;
    // Installed before the text view and the menu actions exist, so their accessible forms come
    // from these factories. Each installer acts only once per process.
    installmenucheckitems();
    installscreentext();
    resize(500, 350);
    printmemo = new QPlainTextEdit(this);
    printmemo->setReadOnly(true);
    printmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    printmemo->setObjectName("printmemo");
    printmemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    printmemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setCentralWidget(printmemo);
    // Focus given to the window goes to the text view, where the key filter sits.
    setFocusProxy(printmemo);
    // Every key and click of the program's windows resumes the sound output first.
    new InputWakesSound(this);
    // The window sees every key before the screen control, which still gets it.
    printmemo->installEventFilter(new KeyEventFilter(
        {[](std::uint16_t key, unsigned shift) { guarded([&] { FormKeyDown(key, shift); }); },
         [](unsigned char ch) { guarded([&] { FormKeyPress(ch); }); },
         [](std::uint16_t key, unsigned shift) { guarded([&] { FormKeyUp(key, shift); }); },
         [] { keyslost(); }},
        this));
    buildMenu();
    // Runs after buildMenu because the height it asks for includes the menu bar.
    fitScreen();
    // Each change to the text screen redraws the view. The hook is cleared in the destructor and
    // on a failed construction, so no change reaches a window that is gone.
    orvela::screen().onChanged = [this] { showScreen(); };
    try {
        guarded([this] { FormCreate(); });
    } catch (...) {  // only the test hook of an ended process gets here
        // Undoes what the constructor published before passing the error on.
        orvela::screen().onChanged = nullptr;
        Form1 = nullptr;
        throw;
    }
}

TForm1::~TForm1() {
    orvela::screen().onChanged = nullptr;
    if (Form1 == this) Form1 = nullptr;
}

// The whole 24 x 80 screen fits the window, so nothing scrolls out of sight.
void TForm1::fitScreen() {
    const QFontMetrics metrics(printmemo->font());
    // Twice the frame width plus the document margin, one of each per side, plus 4 spare pixels.
    // For example, a frame of 1 and a margin of 4 give 2 * (1 + 4) + 4 = 14.
    const int frame = 2 * (printmemo->frameWidth() + static_cast<int>(printmemo->document()->documentMargin())) + 4;
    // Measured with 'M', so the width covers the full row in the fixed-width font.
    const QSize text(metrics.horizontalAdvance(QString(kScreenColumns, 'M')) + frame,
                     metrics.lineSpacing() * kScreenRows + frame);
    // Never smaller than 500 x 350. The height adds the menu bar to the text rows.
    resize(std::max(500, text.width()), std::max(350, text.height() + menuBar()->sizeHint().height()));
}

void TForm1::buildMenu() {
    Programmenu = menuBar()->addMenu(QString());
    Startsubmenu = command(Programmenu, [this] { StartsubmenuClick(); }, QKeySequence("Ctrl+S"));
    openprogramsubmenu = command(Programmenu, [this] { openprogramsubmenuClick(); }, QKeySequence("Ctrl+O"));
    builtingamesubmenu = command(Programmenu, [this] { builtingamesubmenuClick(); });
    exitsubmenu = command(Programmenu, [this] { exitsubmenuClick(); });

    settingsmenu = menuBar()->addMenu(QString());
    braillekeyboarditem =
        command(settingsmenu, [] { braillekeyboarditemClick(); }, QKeySequence("Ctrl+B"), Kind::checkItem);
    brailledisplayitem = command(settingsmenu, [] { brailledisplayitemClick(); }, {}, Kind::checkItem);
    slovakbrailleitem = command(settingsmenu, [] { slovakbrailleitemClick(); }, {}, Kind::checkItem);
    soundssubmenu = command(settingsmenu, [] { soundssubmenuClick(); }, QKeySequence("Ctrl+D"));
    Voicesubmenu = command(settingsmenu, [] { VoicesubmenuClick(); }, QKeySequence("Ctrl+H"));
    usesapi5submenu =
        command(settingsmenu, [] { usesapi5submenuClick(); }, QKeySequence("Ctrl+P"), Kind::checkItem);
    environmentsubmenu = command(settingsmenu, [] { environmentsubmenuClick(); }, QKeySequence("Ctrl+E"));

    helpmenu = menuBar()->addMenu(QString());
    aboutsubmenu = command(helpmenu, [this] { aboutsubmenuClick(); });

    // Starts disabled; FormCreate enables it only when voices are allowed and the speech service
    // is not chosen.
    Voicesubmenu->setEnabled(false);
}

void TForm1::captionMenu() {
    Programmenu->setTitle(caption(2));
    Startsubmenu->setText(caption(3));
    // These items take their captions from the program caption table and the braille caption
    // table, not from the localized offsets.
    openprogramsubmenu->setText(codec::toQString(programcaption(ProgramCaption::openprogram)));
    builtingamesubmenu->setText(codec::toQString(programcaption(ProgramCaption::builtingame)));
    exitsubmenu->setText(caption(33));
    settingsmenu->setTitle(caption(4));
    braillekeyboarditem->setText(caption(46));
    brailledisplayitem->setText(codec::toQString(braillecaption(BrailleCaption::display)));
    slovakbrailleitem->setText(codec::toQString(braillecaption(BrailleCaption::slovaktable)));
    soundssubmenu->setText(caption(20, true));
    Voicesubmenu->setText(caption(38, true));
    usesapi5submenu->setText(caption(27));
    environmentsubmenu->setText(caption(5, true));
    helpmenu->setTitle(caption(34));
    aboutsubmenu->setText(caption(35));
}

void TForm1::FormCreate() {
    // Read before any caption is built, since every caption depends on it.
    languagebase = storedlanguage();
    // The part before the first dot. For example, "orvela.exe" becomes "orvela".
    const QString exeName = QFileInfo(executablepath()).fileName().section('.', 0, 0);
    setWindowTitle(exeName + " - " + caption(1));
    captionMenu();
    printmemo->setAccessibleName(caption(26));
    resetscreen();

    speech::useservice(false);
    programstarted = false;
    voiceallowed = false;
    orvelasounds = true;
    // Defaults that readsettings may overwrite.
    sndvolume = 0;
    braillekeys = false;

    speech::preparesapi4();
    // Allowed at a first start only when the engine can really speak, not merely list its voices.
    if (readsettings(speech::directcanspeak)) {
        // When readsettings returns false, both items keep the unchecked state they were created
        // with.
        usesapi5submenu->setChecked(storedusesapi5());
        braillekeyboarditem->setChecked(braillekeys);
    }
    brailledisplayitem->setChecked(brailledisplaysetting());
    slovakbrailleitem->setChecked(chosenbrailletable() == kSlovakBrailleTableFile);
    speech::useservice(usesapi5submenu->isChecked());
    // Enabled only when voices are allowed and the speech service is not in use.
    Voicesubmenu->setEnabled(voiceallowed);
    if (usesapi5submenu->isChecked()) Voicesubmenu->setEnabled(false);

    ramimage.fill(0);
    loadram();

    // The sound objects are created before loadsounds fills them.
    createsoundobjects();
    loadsounds();
    loadkeyboardfiles();
}

void TForm1::showScreen() { mirrorscreen(*printmemo, orvela::screen(), scrcursor); }

void TForm1::setRunItemsEnabled(bool enabled) {
    // Exit and the braille items stay usable during a run. The Help menu is disabled as a whole
    // through its menu action.
    for (QAction* item : {Startsubmenu, openprogramsubmenu, builtingamesubmenu, soundssubmenu, environmentsubmenu,
                          Voicesubmenu, usesapi5submenu})
        item->setEnabled(enabled);
    helpmenu->menuAction()->setEnabled(enabled);
}

// Start's enabled state is the only record of a run in progress, so setRunItemsEnabled alone
// decides this answer.
bool TForm1::running() const { return !Startsubmenu->isEnabled(); }

void TForm1::StartsubmenuClick() {
    setRunItemsEnabled(false);
    // The menu comes back however the run ends; an error still reaches the error box.
    struct AfterRun {
        TForm1* form;
        ~AfterRun() {
            closedatafile();
            form->setRunItemsEnabled(true);
        }
    } afterRun{this};

    // Voice setup applies only without the speech service. A voice that is not ready is opened,
    // then the settings are written and read back.
    if (!usesapi5submenu->isChecked()) {
        if (voiceallowed) readvoicesettings();
        if (!speech::voiceready() && voiceallowed) {
            openvoice();
            writevoicesettings();
            readvoicesettings();
        }
    }
    opendatafile();
    programstarted = true;
    resetrun();
    if (userprogramchosen())
        runuserprogram();
    else
        builtinprogram();
    // Reached only when the program returns normally; an escaping error skips this closing
    // message.
    printandspeak(localized(25), 0);
}

void TForm1::openprogramsubmenuClick() {
    // Qt's own dialog: a desktop's native one may not be there, or may not speak.
    static QString folder = QFileInfo(QString::fromLocal8Bit(userprogrampath().c_str())).absolutePath();
    const QString path =
        QFileDialog::getOpenFileName(this, codec::toQString(programcaption(ProgramCaption::openprogram)).remove('&'),
                                     folder, codec::toQString(programcaption(ProgramCaption::filefilter)), nullptr,
                                     QFileDialog::DontUseNativeDialog);
    // Cancelling the dialog gives an empty path.
    if (path.isEmpty()) return;
    folder = QFileInfo(path).absolutePath();
    openuserprogram(path.toLocal8Bit().toStdString());
}

void TForm1::builtingamesubmenuClick() { usebuiltingame(); }

void TForm1::exitsubmenuClick() {
    // The image is saved on both paths below.
    saveram();
    // When idle, Exit goes through closeEvent like any other close. During a run the process ends
    // at once after the sounds are released, since the run's waits would otherwise hold it.
    if (Startsubmenu->isEnabled()) {
        close();
        return;
    }
    releasesoundobjects();
    endProcessNow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    const bool wasRunning = running();
    // FormClose: an image that cannot be written keeps the window open.
    if (!imageSaved_ && !guarded([] { saveram(); })) {
        event->ignore();
        return;
    }
    releasesoundobjects();
    event->accept();
    // The program's waits must never keep a process alive without its window.
    if (wasRunning) endProcessNow();
}

void TForm1::closeUnattended(const std::function<void(const std::exception&)>& onUnsavedImage) {
    try {
        saveram();
    } catch (const std::exception& error) {
        // The save failed, so no close is attempted.
        onUnsavedImage(error);
        return;
    }
    // True only while close() runs. Reset's destructor clears it after close returns, accepted or
    // not, so a later close saves again.
    imageSaved_ = true;
    struct Reset {
        bool& saved;
        ~Reset() { saved = false; }
    } reset{imageSaved_};
    close();
}

void TForm1::aboutsubmenuClick() {
    // Does nothing while the About box has not been created.
    if (Aboutbox) Aboutbox->exec();
}

}  // namespace orvela
