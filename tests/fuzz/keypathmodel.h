#pragma once
// The key path's reference: what the program must find in inputline, worked out from the
// key events alone by the rules of the main window's key handling and the Braille chord
// keyboard. A text the keys leave unclear (a dead key's composition) is unknown, and any
// text matches it. The key codes come from the key layer's table and a chord's text from
// the Braille table; what becomes of the keys is the model's own.
#include <QtGlobal>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "keyboard/brailletable.h"
#include "platform/keys/keys.h"

namespace orvela::keypath {

using Text = std::optional<std::string>;  // nullopt: not known

struct KeyEvent {
    quint32 scanCode;
    std::uint16_t code;  // the key layer's code; 0: no key-down
    unsigned shift;
    quint64 time;
    bool dead;      // a dead key: it types nothing and composes the next key
    bool modifier;  // Shift, Ctrl, Alt, AltGr: they leave a composition alone
    bool hasText;   // the event carries a text
    std::optional<unsigned char> typed;  // the character of its key press; none: no key press
};

class KeyModel {
public:
    // A key goes down, or a held one repeats.
    void press(const KeyEvent& e) {
        noticeloss();
        // The server's repeat of a held key comes as a release and a press at one time.
        if (pending_ && pending_->scanCode == e.scanCode && pending_->time == e.time) pending_.reset();
        applypending();
        const auto known = held_.find(e.scanCode);
        const bool repeating = known != held_.end();
        const std::uint16_t code = repeating ? known->second : e.code;
        if (code != 0) {
            held_[e.scanCode] = code;
            keydown(code, e.shift, repeating);
        }
        keypress(e, repeating);
    }

    // A key comes up; Qt's auto-repeat releases are no key-ups. Without the server's
    // detectable auto-repeat the key-up waits for the next key event, or until due (on
    // the event pump's clock), for the press of a repeat; with it (no due) it goes out now.
    void release(const KeyEvent& e, bool qtAutoRepeat, std::optional<std::int64_t> due) {
        noticeloss();
        if (qtAutoRepeat) return;
        applypending();
        if (!held_.count(e.scanCode)) return;  // pressed in another window
        pending_ = Pending{e.scanCode, e.time, due};
        if (!due) applypending();
    }

    // The focus left: keys held come up elsewhere. Qt tells at once, or the key layer
    // finds out at the next key event.
    void focuslost(bool qtTells) {
        lossWaiting_ = true;
        if (qtTells) noticeloss();
    }

    void togglebraille() {
        braille_ = !braille_;
        chord_ = "";
    }

    // The key layer's timers due at or before this time have run: a key-up waiting until
    // then has gone out.
    void settle(std::int64_t firedUpTo) {
        if (pending_ && pending_->due && *pending_->due <= firedUpTo) applypending();
    }
    bool pending() const { return pending_.has_value(); }

private:
    void applypending() {
        if (!pending_) return;
        const Pending release = *pending_;
        pending_.reset();
        const std::uint16_t code = held_[release.scanCode];
        held_.erase(release.scanCode);
        keyup(code);
    }

public:
    // The program took a text (empty: none waited); false when it cannot be the one waiting.
    bool take(const std::string& text) {
        const bool matches = !slot_ || *slot_ == text;
        slot_ = "";
        return matches;
    }
    const Text& slot() const { return slot_; }
    bool down(std::uint16_t code) const {
        for (const auto& [scan, held] : held_)
            if (held == code) return true;
        return false;
    }

private:
    struct Pending {
        quint32 scanCode;
        quint64 time;
        std::optional<std::int64_t> due;
    };

    // The key layer deals with a focus loss: the key-up waiting goes out first.
    void noticeloss() {
        if (!lossWaiting_) return;
        lossWaiting_ = false;
        applypending();
        held_.clear();
        composing_ = false;
        typed_ = "";
        chord_ = "";
    }

    void hand(std::string code) {
        slot_ = std::move(code);
        handed_ = "";
    }

    void keydown(std::uint16_t code, unsigned shift, bool repeating) {
        if (braille_ && !repeating) chord_ = "";
        switch (code) {
        case vk::Back:
        case vk::F6: hand(std::string(1, (shift & ssShift) ? '\x19' : '\x08')); break;
        case vk::Return:
        case vk::F8: hand("\r"); break;
        case vk::Escape: hand("\x1b"); break;
        case vk::F7: hand("\x07"); break;
        case vk::Shift:
        case vk::Control:
        case vk::Menu: hand(""); break;
        case vk::Left:
        case vk::Up:
        case vk::Right:
        case vk::Down: {
            // The review the lone Up or Down would open is forbidden by the memory image.
            unsigned arrows = 0x80 + (down(vk::Up) ? 1 : 0) + (down(vk::Down) ? 2 : 0) + (down(vk::Left) ? 4 : 0) +
                              (down(vk::Right) ? 8 : 0);
            if (shift & ssShift) arrows += 0x10;
            if (down(vk::Space)) arrows += 0x20;
            hand(std::string(1, static_cast<char>(arrows)));
            break;
        }
        default: break;
        }
    }

    void keypress(const KeyEvent& e, bool repeating) {
        bool unclear = false;
        if (e.dead) {
            // Two dead keys may compose a character of their own.
            unclear = composing_;
            composing_ = true;
            if (!unclear) return;
        }
        if (composing_ && !e.modifier && !e.dead) {
            composing_ = false;
            unclear = e.hasText;  // the composed letter, its own, or none
            if (!unclear) return;
        }
        if (!unclear && !e.typed) return;
        typed_ = unclear ? Text() : Text(std::string(1, static_cast<char>(*e.typed)));
        if (!braille_ || repeating) return;
        std::string dots;
        const struct {
            char dot;
            std::uint16_t key;
        } dotKeys[] = {{'1', 'F'}, {'2', 'D'}, {'3', 'S'}, {'4', 'J'}, {'5', 'K'}, {'6', 'L'}};
        for (const auto& dot : dotKeys)
            if (down(dot.key)) dots += dot.dot;
        if (unclear) {  // whether this key pressed at all is not known
            chord_.reset();
            if (dots.empty()) prefix_.reset();
            return;
        }
        chord_ = dots.empty() && down(vk::Space) ? " " : dots;
        if (dots.empty()) prefix_ = "";
    }

    void keyup(std::uint16_t code) {
        if (code == vk::Shift || code == vk::Control || code == vk::Menu) return;
        if (braille_) {
            typed_ = emitchord();
            chord_ = "";
        }
        if (code >= vk::Space) {
            if (!typed_) {
                slot_.reset();
                handed_.reset();
            } else if (!typed_->empty()) {
                slot_ = typed_;
                handed_ = typed_;
            } else if (slot_ && slot_->empty()) {
            } else if (!slot_ || !handed_) {
                slot_.reset();
            } else if (*slot_ != *handed_) {
                slot_ = "";
            }
        }
        typed_ = "";
    }

    Text emitchord() {
        if (chord_ && chord_->empty()) return std::string();
        if (!chord_ || !prefix_) {
            prefix_.reset();
            return {};
        }
        // The Braille table's translation, on the model's own prefix.
        const std::string saved = brlprefix;
        brlprefix = *prefix_;
        std::string text = brltranslate(*chord_);
        prefix_ = brlprefix;
        brlprefix = saved;
        return text;
    }

    std::map<quint32, std::uint16_t> held_;  // scan code -> code at its key-down
    std::optional<Pending> pending_;
    Text slot_ = "";    // inputline
    Text handed_ = "";  // what the last key-up handed
    Text typed_ = "";   // typedkey
    Text chord_ = "";   // brlchord
    Text prefix_ = "";  // brlprefix
    bool braille_ = false;
    bool composing_ = false;
    bool lossWaiting_ = false;
};

}  // namespace orvela::keypath
