// Held keys on X11: by default the server sends them as release/press pairs; with XKB's
// detectable auto-repeat it sends repeated presses and one release at the end.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <deque>
#include <xcb/xcb.h>

#include "platform/keys/keys.h"

// Xlib defines names (KeyPress, Bool, ...) that clash with Qt's; it comes last.
#include <X11/XKBlib.h>

namespace orvela {
namespace {

bool& inEffect() {
    static bool on = false;
    return on;
}

unsigned& losses() {
    static unsigned count = 0;
    return count;
}

// The loss count at each key event the server sent, oldest first, until Qt hands it on.
struct KeySent {
    xcb_keycode_t code;
    xcb_timestamp_t time;
    unsigned losses;
};
constexpr std::size_t kKeysRemembered = 256;

std::deque<KeySent>& keyssent() {
    static std::deque<KeySent> sent;
    return sent;
}

// A focus-out that waits for the next event: the focus moving straight into another of the
// program's windows (a dialog opening or closing) comes as a focus-out and, next, the
// focus-in of that window, and the keys held come up there.
struct Leaving {
    bool pending = false;
    xcb_window_t window = 0;
};

Leaving& leaving() {
    static Leaving state;
    return state;
}

// Counts the X server's focus-out events of the program's windows, before Qt sees them.
// The focus moving to a window inside one of ours, or the pointer's own focus, loses no keys.
class FocusWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN && leaving().pending) {
            const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER && focus->event != leaving().window) {
                leaving().pending = false;
                return false;
            }
        }
        if (leaving().pending) {
            leaving().pending = false;
            ++losses();
        }
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = static_cast<const xcb_key_press_event_t*>(message);
            if (keyssent().size() == kKeysRemembered) keyssent().pop_front();
            keyssent().push_back({key->detail, key->time, losses()});
            return false;
        }
        if (kind != XCB_FOCUS_OUT) return false;
        const auto* focus = static_cast<const xcb_focus_out_event_t*>(message);
        if (focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            leaving() = {true, focus->event};
        return false;
    }
};

}  // namespace

unsigned focuslosses() { return losses() + (leaving().pending ? 1 : 0); }

unsigned focuslossesat(std::uint32_t scanCode, std::uint64_t timestamp) {
    auto& sent = keyssent();
    for (auto at = sent.begin(); at != sent.end(); ++at) {
        if (at->code != scanCode || at->time != timestamp) continue;
        const unsigned count = at->losses;
        sent.erase(sent.begin(), at + 1);  // Qt hands keys on in the order they came
        return count;
    }
    return focuslosses();
}

void watchfocuslosses() {
    static FocusWatch watch;
    static QCoreApplication* watched = nullptr;
    if (!qApp || watched == qApp) return;
    qApp->installNativeEventFilter(&watch);
    watched = qApp;
}

bool usedetectableautorepeat(bool on) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    int supported = 0;
    inEffect() = display && XkbSetDetectableAutoRepeat(display, on ? True : False, &supported) && supported;
    return inEffect();
}

bool detectableautorepeat() { return inEffect(); }

void assumedetectableautorepeat(bool on) { inEffect() = on; }

}  // namespace orvela
