// Key sequences as X11 reports them: the server's events go through the key layer's watch
// on the server, then Qt delivers them to the main window's focus widget, while the
// logic game runs on virtual time with recording sound and speech. Every text the game
// receives must be the one a reference (keypathmodel.h) works out from the key events
// alone: a text lost, added or out of order fails. The screen must hold only what the
// game printed, and after the last key the game must come back to its wait for a key.
//
// The input, byte by byte (see tests/fuzz/keypath_corpus.py, which writes the seeds):
//   header: bits 0-1 the layout (cz, sk, us), bit 2 the device sounds off, bit 3 the
//           server's detectable auto-repeat on (held keys send presses alone and one
//           release; releases are no longer held back for a repeat's press).
//   steps:  an operation byte, then an argument byte for most. Operation bits 0-2:
//           0-2 key: the argument picks a key of the layout; it goes down when it is up
//               and comes up when it is down
//           3   repeat: the argument picks a held key; bits 6-7 of it choose how the
//               server repeats it: a press alone, a release/press pair Qt marked as
//               auto-repeat, or one it did not
//           4   idle: the game runs (argument & 15) + 1 passes without keys; with bit 7
//               of the argument, until it waits for a key
//           5   focus leaves the window, or comes back (no argument); when it leaves,
//               Qt reports it with bit 3 of the operation, else only the server does
//           6   the Braille keyboard menu command (no argument)
//           7   every held key comes up, in the order pressed or (argument odd) the reverse
//           Bits 3-6 of the operation: milliseconds added to the event's time stamp.
//           Bit 7: the next step comes in the same pass over the events.
// One step is handled at each pass the game makes over the window events; once the
// steps are used up, the keys still held come up and the game must reach its wait.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "model/datafiles.h"
#include "model/settings.h"
#include "model/soundobjects.h"
#include "app/braillemenu.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "keyboard/braillekeyboard.h"
#include "keyboard/brailletable.h"
#include "app/mainwindowkeys.h"
#include "platform/files/codecbytes.h"
#include "platform/audio/defaultwaves.h"
#include "platform/system/errors.h"
#include "platform/keys/keys.h"
#include "platform/system/process.h"
#include "platform/testing/recordingbrailledisplay.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/recordingdesktopspeech.h"
#include "platform/testing/recordingtts.h"
#include "platform/testing/virtualtime.h"
#include "platform/audio/wavecollectionfile.h"
#include "program/gamesteps.h"
#include "program/orvprog.h"
#include "program/stack.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "speech/drivers.h"
#include "speech/speechoutput.h"
#include "keypathmodel.h"

namespace orvela {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "key path invariant broken: %s\n", what.c_str());
    std::abort();
}

// ---- Keyboard layouts as X11 reports them -------------------------------------------

// A key symbol with the character it types (0: none) and the Qt key (0: from the character).
struct Symbol {
    quint32 keysym;
    char32_t text = 0;
    int qtKey = 0;
};

enum class Role { ordinary, shift, ctrl, alt, altgr };

struct KeyDef {
    quint32 scanCode;
    Symbol levels[3];  // plain, with Shift, with AltGr
    Role role = Role::ordinary;
};

Symbol ch(char32_t c, quint32 keysym = 0) { return {keysym ? keysym : static_cast<quint32>(c), c}; }

KeyDef plain(quint32 scan, Symbol s, Role role = Role::ordinary) { return {scan, {s, s, s}, role}; }
KeyDef key(quint32 scan, Symbol lower, Symbol upper) { return {scan, {lower, upper, lower}}; }
KeyDef key(quint32 scan, Symbol lower, Symbol upper, Symbol third) { return {scan, {lower, upper, third}}; }
KeyDef letter(quint32 scan, char c) {
    return key(scan, ch(static_cast<char32_t>(c)), ch(static_cast<char32_t>(c - 'a' + 'A')));
}

// Keys every layout has, at the same places.
std::vector<KeyDef> commonkeys(bool altgr) {
    return {
        plain(9, {0xff1b, U'\x1b', Qt::Key_Escape}),
        plain(22, {0xff08, U'\b', Qt::Key_Backspace}),
        plain(23, {0xff09, U'\t', Qt::Key_Tab}),
        plain(36, {0xff0d, U'\r', Qt::Key_Return}),
        plain(65, {0x20, U' ', Qt::Key_Space}),
        plain(50, {0xffe1, 0, Qt::Key_Shift}, Role::shift),
        plain(62, {0xffe2, 0, Qt::Key_Shift}, Role::shift),
        plain(37, {0xffe3, 0, Qt::Key_Control}, Role::ctrl),
        plain(64, {0xffe9, 0, Qt::Key_Alt}, Role::alt),
        altgr ? plain(108, {0xfe03, 0, Qt::Key_AltGr}, Role::altgr) : plain(108, {0xffea, 0, Qt::Key_Alt}, Role::alt),
        plain(111, {0xff52, 0, Qt::Key_Up}),
        plain(116, {0xff54, 0, Qt::Key_Down}),
        plain(113, {0xff51, 0, Qt::Key_Left}),
        plain(114, {0xff53, 0, Qt::Key_Right}),
        plain(70, {0xffc1, 0, Qt::Key_F4}),
        plain(72, {0xffc3, 0, Qt::Key_F6}),
        plain(73, {0xffc4, 0, Qt::Key_F7}),
        plain(74, {0xffc5, 0, Qt::Key_F8}),
        plain(119, {0xffff, U'\x7f', Qt::Key_Delete}),
        plain(121, {0x1008ff12, 0, Qt::Key_VolumeMute}),
        plain(135, {0xff67, 0, 0}),  // a key Qt does not name, typing nothing
    };
}

// The letters that stay in place on all three layouts (the Braille dot keys among them).
std::vector<KeyDef> letters(bool qwertz) {
    std::vector<KeyDef> keys;
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const quint32 starts[] = {24, 38, 52};
    for (int r = 0; r < 3; ++r)
        for (quint32 i = 0; rows[r][i]; ++i) {
            char c = rows[r][i];
            if (qwertz && c == 'y') c = 'z';
            else if (qwertz && c == 'z') c = 'y';
            keys.push_back(letter(starts[r] + i, c));
        }
    keys[8].levels[2] = ch(U'ø');   // AltGr+O: no Windows-1250 code
    keys[0].levels[2] = ch(U'\\');  // AltGr+Q
    return keys;
}

const Symbol kDeadAcute{0xfe51, 0, Qt::Key_Dead_Acute};
const Symbol kDeadCaron{0xfe5a, 0, Qt::Key_Dead_Caron};

std::vector<KeyDef> czech(bool slovak) {
    std::vector<KeyDef> keys = commonkeys(true);
    const auto more = letters(true);
    keys.insert(keys.end(), more.begin(), more.end());
    // The number row types accented letters; Shift gives the digits.
    const Symbol row[] = {ch(U'+'),
                          slovak ? ch(U'ľ', 0x1b5) : ch(U'ě', 0x1ec),
                          ch(U'š', 0x1b9),
                          ch(U'č', 0x1e8),
                          slovak ? ch(U'ť', 0x1bb) : ch(U'ř', 0x1f8),
                          ch(U'ž', 0x1be),
                          ch(U'ý'),
                          ch(U'á'),
                          ch(U'í'),
                          ch(U'é')};
    const char32_t digits[] = U"1234567890";
    for (quint32 i = 0; i < 10; ++i) keys.push_back(key(10 + i, row[i], ch(digits[i]), ch(digits[i])));
    keys.push_back(key(20, ch(U'='), ch(U'%')));
    keys.push_back(key(21, kDeadAcute, kDeadCaron));
    keys.push_back(key(34, ch(U'ú'), ch(U'/')));
    keys.push_back(key(47, slovak ? ch(U'ô') : ch(U'ů', 0x1f9), ch(U'"')));
    keys.push_back(key(59, ch(U','), ch(U'?')));
    keys.push_back(key(60, ch(U'.'), ch(U':')));
    keys.push_back(key(61, ch(U'-'), ch(U'_')));
    return keys;
}

std::vector<KeyDef> english() {
    std::vector<KeyDef> keys = commonkeys(false);
    const auto more = letters(false);
    keys.insert(keys.end(), more.begin(), more.end());
    const char32_t digits[] = U"1234567890", shifted[] = U"!@#$%^&*()";
    for (quint32 i = 0; i < 10; ++i) keys.push_back(key(10 + i, ch(digits[i]), ch(shifted[i])));
    keys.push_back(key(20, ch(U'-'), ch(U'_')));
    keys.push_back(key(21, ch(U'='), ch(U'+')));
    keys.push_back(key(59, ch(U','), ch(U'<')));
    keys.push_back(key(60, ch(U'.'), ch(U'>')));
    keys.push_back(key(61, ch(U'/'), ch(U'?')));
    return keys;
}

const std::vector<KeyDef>& layout(int which) {
    static const std::vector<KeyDef> layouts[] = {czech(false), czech(true), english()};
    return layouts[which];
}

// ---- The environment a run needs, made once ------------------------------------------

struct Environment {
    Environment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LC_ALL", "en_US.UTF-8", 1);  // the compose rules of a common desktop locale
        static int argc = 1;
        static char program[] = "keypath_fuzz";
        static char* argv[] = {program, nullptr};
        app = new QApplication(argc, argv);

        char name[] = "/dev/shm/orvela-keypath-XXXXXX";
        if (!mkdtemp(name)) fail("no temporary folder");
        folder = name;
        std::filesystem::current_path(folder);
        static std::string removedAtExit;
        removedAtExit = folder;
        std::atexit([] { std::filesystem::remove_all(removedAtExit); });
        for (const char* data : {"czech.obt", "czech.oky", "english.oky", "slovak.oky"})
            std::filesystem::copy_file(std::string(ORVELA_SOURCE_DIR) + "/resources/" + data, data);
        std::ofstream("sounds.dat", std::ios::binary) << serializeWaveCollection(defaultWaves());
        setsettingspath(folder + "/orvela.ini");
        setEndProcessHook([this] {
            processEnded = true;
            throw ProcessEnded{};
        });
        createwindows();
        Form1->show();  // keys go to its screen, which has the focus, through Qt's delivery
        Form1->activateWindow();
        QApplication::processEvents();
        if (QApplication::focusWidget() != Form1->printmemo) fail("the main window's screen has no focus");
        // A run is in progress, as Start leaves the menu: its shortcuts that would disturb
        // it are off, Ctrl+B stays.
        for (QAction* item : {Form1->Startsubmenu, Form1->soundssubmenu, Form1->environmentsubmenu,
                              Form1->Voicesubmenu, Form1->usesapi5submenu, Form1->helpmenu->menuAction()})
            item->setEnabled(false);
        for (std::size_t i = 0; i < brlcharcount; ++i) chordtexts.insert(brlchars[i].character);
        chordtexts.insert(" ");
    }

    QApplication* app;
    testing::RecordingSound sound{false};
    testing::RecordingTtsEngine engine;
    testing::RecordingDesktopSpeech speech;
    // A Braille server that answers, so the output keeps no retry timer in the virtual waits.
    testing::RecordingBrailleDisplay braille;
    std::set<std::string> chordtexts;
    // Alt+F4 ended the process: what the unwinding program does afterwards never happens.
    bool processEnded = false;
    std::string folder;
};

Environment& environment() {
    static Environment* env = new Environment;  // lives until the process ends
    return *env;
}

// Whether a text is one the key handlers can hand to the program: a control code, an
// arrow-key code, a Windows-1250 character or the text of a chord.
bool producible(const std::string& text) {
    if (text.size() == 1) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte < 0x20 || byte == 0x7f) return true;
        const unsigned arrows = byte & ~0x30u;  // without Shift (10) and the space bar (20)
        if (byte >= 0x80 && byte < 0xC0 && arrows >= 0x81 && arrows <= 0x8F) return true;
        const char32_t unicode = codec::unicodeFromCp1250(byte);
        if (unicode < 0x80 || unicode > 0x9F) return true;
    }
    return environment().chordtexts.count(text) > 0;
}

// ---- One sequence --------------------------------------------------------------------

struct SequenceEnd {};

class Session {
public:
    Session(testing::VirtualTime& time, const std::uint8_t* data, std::size_t size)
        : time_(time), data_(data), end_(data + size) {
        const std::uint8_t header = size > 0 ? *data_++ : 0;
        keys_ = &layout(header % 3);
        orvelasounds = !(header & 4);
        assumedetectableautorepeat(header & 8);
        time_.onPass = [this] {
            clockpass();
            pass();
        };
        time_.onStall = [this] { stalled(); };
        time_.onSleep = [this](int) { slept_ = true; };
        screen().onChanged = [this] { screenChanged_ = true; };
        environment().speech.state().onText = [this](const std::string& text) {
            for (const char c : text) printed_.set(static_cast<unsigned char>(c));
        };
        for (const char c : std::string(" .,;?")) printed_.set(static_cast<unsigned char>(c));
        setinputwatch([this](const std::string& text) { taken(text); });
    }

    ~Session() {
        time_.onPass = nullptr;
        time_.onStall = nullptr;
        time_.onSleep = nullptr;
        screen().onChanged = nullptr;
        environment().speech.state().onText = nullptr;
        setinputwatch(nullptr);
        assumedetectableautorepeat(false);
    }

    // Runs the game until the steps are used up and it waits for a key again.
    void run() {
        try {
            orvprog();
            // The game ended ("e"): the keys left still reach the handlers, with no reader.
            gameOver_ = true;
            while (data_ < end_ || !held_.empty()) pass();
            time_.advance(kSettleMs);
        } catch (const SequenceEnd&) {
        } catch (...) {
            if (environment().processEnded) return;
            throw;
        }
        checkscreen();
    }

private:
    // -- driving the events --
    void pass() {
        checkscreen();
        if (delivering_) return;
        if (data_ < end_ || !held_.empty()) {
            if (idle_ > 0) {
                --idle_;
                return;
            }
            if (idleUntilWait_ && !gameOver_) return;
            delivering_ = true;
            if (data_ < end_) {
                while (step() && data_ < end_) {
                }
            } else {
                release(held_.front());
            }
            delivering_ = false;
            return;
        }
        // Everything is let go: the game must come back to its wait in bounded time.
        if (gameOver_) return;
        if (passesAfter_++ == 0) endedAt_ = time_.nowMs();
        if (passesAfter_ > kPassLimit || time_.nowMs() - endedAt_ > kVirtualLimitMs)
            fail("the game does not come back to its wait for a key");
    }

    // Which of the key layer's timers have run, as the pass over the events begins: its
    // timers run right after this, so those of the last pass have; a wait that moved the
    // clock on ran those due on the way, a blocking sleep none.
    void clockpass() {
        const std::int64_t now = time_.nowMs();
        fired_ = advanced_ && !slept_ ? now : lastPass_;
        advanced_ = slept_ = false;
        lastPass_ = now;
        ++passes_;
    }

    // After events handled inside a step (the Braille switch's notes): the timers due by
    // the last of those passes have run.
    void handledsince(long passesBefore) {
        if (passes_ != passesBefore) fired_ = std::max(fired_, lastPass_);
    }

    // The game polls for a key and finds none.
    void stalled() {
        idleUntilWait_ = false;
        fired_ = time_.nowMs();  // the events were just handled
        advanced_ = true;        // the wait moves the clock on, running the timers due
        model_.settle(fired_);
        if (data_ < end_ || !held_.empty() || model_.pending()) return;
        if (stalls_++ == 0) {
            stallAt_ = time_.nowMs();
            return;
        }
        // A second empty poll later on: the game waits for the next key.
        if (time_.nowMs() > stallAt_) throw SequenceEnd{};
    }

    std::uint8_t next() { return data_ < end_ ? *data_++ : 0; }

    // Handles one step; true when the next one comes in the same pass.
    bool step() {
        const std::uint8_t op = next();
        stamp_ += 1 + ((op >> 3) & 15);
        switch (op & 7) {
        case 0:
        case 1:
        case 2: {
            const std::size_t k = next() % keys_->size();
            if (isheld(k))
                release(k);
            else
                press(k, false);
            break;
        }
        case 3: {
            const std::uint8_t arg = next();
            if (held_.empty()) break;
            const std::size_t k = held_[arg % held_.size()];
            switch (arg >> 6) {
            case 0:
            case 1: press(k, (arg >> 6) == 1); break;  // the server's repeated press
            case 2:                                  // a pair Qt recognised
                send(QEvent::KeyRelease, k, true);
                send(QEvent::KeyPress, k, true);
                break;
            default:  // a pair Qt took for a release and a press at the same time
                send(QEvent::KeyRelease, k, false);
                send(QEvent::KeyPress, k, false);
                break;
            }
            break;
        }
        case 4: {
            const std::uint8_t arg = next();
            if (arg & 0x80)
                idleUntilWait_ = true;
            else
                idle_ = (arg & 15) + 1;
            return false;
        }
        case 5:
            focused_ = !focused_;
            if (!focused_) losefocus((op >> 3) & 1);
            break;
        case 6:
            // Each switch writes the settings file: a few per sequence are enough.
            if (!toggling_ && toggles_++ < kToggleLimit) {
                toggling_ = true;
                const long passesBefore = passes_;
                braillekeyboarditemClick();
                handledsince(passesBefore);
                // A key-up waiting went out during the switch's notes (they handle the
                // events), before the switch.
                model_.settle(fired_);
                model_.togglebraille();
                toggling_ = false;
            }
            break;
        case 7: {
            const bool reverse = next() & 1;
            while (!held_.empty()) release(reverse ? held_.back() : held_.front());
            break;
        }
        }
        return (op & 0x80) != 0;
    }

    bool isheld(std::size_t k) const { return std::find(held_.begin(), held_.end(), k) != held_.end(); }

    void press(std::size_t k, bool autorepeat) {
        if (!isheld(k)) held_.push_back(k);
        send(QEvent::KeyPress, k, autorepeat);
    }

    void release(std::size_t k) {
        held_.erase(std::find(held_.begin(), held_.end(), k));
        send(QEvent::KeyRelease, k, false);
        ++stamp_;
    }

    bool roleheld(Role role) const {
        for (const std::size_t k : held_)
            if ((*keys_)[k].role == role) return true;
        return false;
    }

    // The X server sends the focus to another window; Qt reports it at once, or (when the
    // focus comes back within a moment) not at all.
    void losefocus(bool qtTells) {
        xcb_focus_out_event_t out{};
        out.response_type = XCB_FOCUS_OUT;
        out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        out.event = 1;
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &out, &result);
        model_.focuslost(qtTells);
        if (qtTells) {
            QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(target(), &event);
            checkkeytable();
        }
    }

    // Where Qt delivers a key of the main window: the screen, which has the focus.
    static QWidget* target() { return Form1->printmemo; }

    // Sees each key press that reaches the screen, before the key handlers do.
    class PressWatch : public QObject {
    public:
        explicit PressWatch(bool& saw) : saw_(saw) { target()->installEventFilter(this); }
        ~PressWatch() override { target()->removeEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) saw_ = true;
            return false;
        }

    private:
        bool& saw_;
    };

    // Alt let go alone, or a menu's Alt+letter, puts the menu bar in charge of the keys, as
    // on any desktop: the keys held are lost to the screen. The user goes back to it
    // (Escape) before the next key.
    void keepfocus() {
        if (QApplication::focusWidget() == target()) return;
        model_.focuslost(true);
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        target()->setFocus();
        if (QApplication::focusWidget() != target()) fail("the screen does not take the focus back");
    }

    // The event X11 gives for a key, with the modifiers held before it: the server sends
    // it (the key layer's native filter sees it), then Qt hands it to the focus widget.
    void send(QEvent::Type type, std::size_t k, bool autorepeat) {
        if (!focused_) return;  // the server sends it to another window
        const KeyDef& def = (*keys_)[k];
        const bool shift = roleheld(Role::shift), ctrl = roleheld(Role::ctrl), alt = roleheld(Role::alt),
                   altgr = roleheld(Role::altgr);
        const Symbol& sym = def.levels[altgr ? 2 : shift ? 1 : 0];
        char32_t text = sym.text;
        if (ctrl && ((text >= U'a' && text <= U'z') || (text >= U'A' && text <= U'Z'))) text &= 0x1f;
        int qtKey = sym.qtKey;
        if (qtKey == 0 && sym.text != 0) qtKey = static_cast<int>(QChar::toUpper(sym.text));
        Qt::KeyboardModifiers mods;
        if (shift) mods |= Qt::ShiftModifier;
        if (ctrl) mods |= Qt::ControlModifier;
        if (alt) mods |= Qt::AltModifier;
        if (altgr) mods |= Qt::GroupSwitchModifier;
        const QString typed = text ? QString::fromUcs4(&text, 1) : QString();
        QKeyEvent event(type, qtKey, mods, def.scanCode, sym.keysym, 0, typed, autorepeat);
        event.setTimestamp(stamp_);

        const unsigned char byte = codec::cp1250FromUnicode(text);
        const bool pressesKey = text != 0 && qtKey != Qt::Key_Delete && (byte != 0 || text == 0);
        const keypath::KeyEvent modelled{def.scanCode, virtualkey(event), shiftstate(event), stamp_,
                                         sym.keysym >= 0xfe50 && sym.keysym <= 0xfe8f, def.role != Role::ordinary,
                                         text != 0, pressesKey ? std::optional<unsigned char>(byte) : std::nullopt};
        model_.settle(fired_);
        const keypath::KeyModel before = model_;
        const bool brailleBefore = braillekeys;
        if (type == QEvent::KeyPress)
            model_.press(modelled);
        else
            model_.release(modelled, autorepeat,
                           detectableautorepeat() ? std::nullopt : std::optional(time_.nowMs() + kRepeatPairMs));

        xcb_key_press_event_t native{};
        native.response_type = type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        native.detail = static_cast<xcb_keycode_t>(def.scanCode);
        native.time = static_cast<xcb_timestamp_t>(stamp_);
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &native, &result);
        screenSaw_ = false;
        const long passesBefore = passes_;
        QApplication::sendEvent(target(), &event);
        handledsince(passesBefore);
        if (type == QEvent::KeyPress && !screenSaw_) {
            // A menu shortcut took the key (Ctrl+B, the one a run leaves on, or a menu's
            // Alt+letter): it never reached the key handlers. The Braille switch's notes
            // handle the events, so a key-up waiting may have gone out before it.
            model_ = before;
            model_.settle(fired_);
            if (braillekeys != brailleBefore) model_.togglebraille();
        }
        keepfocus();
        if (modelled.code != 0 && modelled.code < 256) codes_.set(modelled.code);
        checkkeytable();
    }

    // The key layer's table of keys down agrees with the reference's.
    void checkkeytable() {
        model_.settle(fired_);
        for (std::uint16_t code = 1; code < 256; ++code)
            if (codes_.test(code) && keydown(code) != model_.down(code))
                fail("the keys down disagree with the keys pressed and let go");
    }

    // -- the oracle --
    // The program took a text: it must be the one the keys left waiting, if any.
    void taken(const std::string& text) {
        if (gameOver_) return;
        if (!text.empty() && !producible(text)) fail("the program received a text no key gives");
        fired_ = time_.nowMs();  // getinput has just handled the events
        model_.settle(fired_);
        const keypath::Text expected = model_.slot();
        if (!model_.take(text))
            fail("the program received \"" + text + "\" where the keys left \"" + *expected +
                 "\" (a text lost, added or out of order)");
    }

    void checkscreen() {
        if (!screenChanged_) return;
        screenChanged_ = false;
        for (const auto& line : screen().lines())
            for (const char c : line)
                if (!printed_.test(static_cast<unsigned char>(c))) fail("the screen holds a byte the game did not print");
    }

    static constexpr long kPassLimit = 200'000;
    static constexpr int kToggleLimit = 4;
    static constexpr std::int64_t kSettleMs = 1000;  // a release waiting for its pair arrives
    static constexpr std::int64_t kVirtualLimitMs = 30 * 60 * 1000;
    // How long the key layer keeps a key-up for the press of a repeat.
    static constexpr std::int64_t kRepeatPairMs = 25;

    testing::VirtualTime& time_;
    const std::uint8_t* data_;
    const std::uint8_t* end_;
    const std::vector<KeyDef>* keys_;
    std::vector<std::size_t> held_;  // keys physically down, in the order pressed
    // What the program must find waiting, by the reference.
    keypath::KeyModel model_;
    std::int64_t fired_ = 0;     // the key layer's timers due by then have run
    std::int64_t lastPass_ = 0;  // when the last pass over the events began
    bool advanced_ = false;      // a wait moved the clock on since, running the timers due
    bool slept_ = false;         // a blocking sleep moved it on since, running none
    long passes_ = 0;
    quint64 stamp_ = 1000;
    bool focused_ = true;
    bool delivering_ = false;
    bool toggling_ = false;
    bool gameOver_ = false;
    int toggles_ = 0;
    bool idleUntilWait_ = false;
    int idle_ = 0;
    long passesAfter_ = 0;
    int stalls_ = 0;
    std::int64_t endedAt_ = 0;
    std::int64_t stallAt_ = 0;
    bool screenChanged_ = false;
    std::bitset<256> printed_;
    std::bitset<256> codes_;  // every code a key event gave
    bool screenSaw_ = false;
    PressWatch pressWatch_{screenSaw_};
};

// Everything a sequence may have changed goes back to how a fresh start leaves it.
void resetstate() {
    auto& env = environment();
    env.processEnded = false;
    env.sound.events.clear();
    env.speech.clearCalls();
    env.speech.state().spoken.clear();
    if (!wavelist) {  // Alt+F4 released the sound objects
        createsoundobjects();
        loadsounds();
    }
    Form1->braillekeyboarditem->setChecked(false);
    braillekeys = false;
    brlchord.clear();
    brlprefix.clear();
    typedkey.clear();
    inputline.clear();
    releaseallkeys();
    soundplaying = false;
    resetscreen();
    resetrun();
    clear(returnstack);
    programstarted = true;
    ramimage[50730] = 1;  // the screen review would open a modal window
    speech::useservice(true);
    speech::servicedriver().connect();
    static int draws = 0;
    draws = 0;
    setsecretdraw([] { return (draws++ % 9 + 0.5) / 9; });  // secrets 1 2 3, then 4 5 6 ...
}

}  // namespace
}  // namespace orvela

// The desktop's font library keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvela;
    environment();
    testing::VirtualTime time;
    resetstate();
    {
        Session session(time, data, size);
        session.run();
    }
    // The main window's key filter outlives the sequence: a key-up it still holds back goes
    // out now, with the timer of this sequence's clock.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Form1->printmemo, &out);
    speech::freshspeech();
    clear(returnstack);
    return 0;
}
