// A focus loss against the keys around it, in the order the X server sent them. Qt reads
// the server's events (the native filter sees them then) but hands key events on later,
// so a key sent before a loss can reach the filter after the loss has been counted.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "platform/keys/keys.h"

namespace orvela {
namespace {

constexpr xcb_keycode_t kD = 40;
constexpr xcb_keycode_t kF2 = 68;

class FocusLoss : public ::testing::Test {
protected:
    FocusLoss() {
        KeyHandlers handlers;
        handlers.keyDown = [this](std::uint16_t key, unsigned) { calls.push_back("down " + std::to_string(key)); };
        handlers.keyPress = [this](unsigned char c) { calls.push_back(std::string("press ") + static_cast<char>(c)); };
        handlers.keysLost = [this] { calls.push_back("lost"); };
        widget.installEventFilter(new KeyEventFilter(handlers, &widget));
    }
    ~FocusLoss() override { releaseallkeys(); }

    static void serverSends(void* event) {
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", event, &result);
    }
    static void serverKeyPress(xcb_keycode_t code, xcb_timestamp_t time) {
        xcb_key_press_event_t event{};
        event.response_type = XCB_KEY_PRESS;
        event.detail = code;
        event.time = time;
        serverSends(&event);
    }
    static void serverFocus(std::uint8_t kind, std::uint8_t detail, xcb_window_t window) {
        xcb_focus_in_event_t event{};
        event.response_type = kind;
        event.detail = detail;
        event.event = window;
        serverSends(&event);
    }
    static void serverFocusOut(std::uint8_t detail, xcb_window_t window = 1) { serverFocus(XCB_FOCUS_OUT, detail, window); }
    static void serverFocusIn(std::uint8_t detail, xcb_window_t window) { serverFocus(XCB_FOCUS_IN, detail, window); }
    // Qt hands the key on, with the scan code and time the server gave it.
    void qtHandsPress(Qt::Key key, xcb_keycode_t code, xcb_timestamp_t time, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, code, 0, 0, text);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(&widget, &event);
    }

    QWidget widget;
    std::vector<std::string> calls;
};

TEST_F(FocusLoss, DropsTheKeysSentBeforeItEvenWhenQtHandsThemOnAfterIt) {
    serverKeyPress(kD, 100);
    serverFocusOut(XCB_NOTIFY_DETAIL_NONLINEAR);
    serverKeyPress(kF2, 200);
    qtHandsPress(Qt::Key_D, kD, 100, "d");
    qtHandsPress(Qt::Key_F2, kF2, 200);
    EXPECT_EQ(calls, (std::vector<std::string>{"down 68", "press d", "lost", "down 113"}));
}

TEST_F(FocusLoss, TheFocusMovingInsideTheWindowOrWithThePointerLosesNothing) {
    for (const std::uint8_t detail : {XCB_NOTIFY_DETAIL_INFERIOR, XCB_NOTIFY_DETAIL_POINTER}) {
        calls.clear();
        serverKeyPress(kD, 300 + detail);
        serverFocusOut(detail);
        serverKeyPress(kF2, 400 + detail);
        qtHandsPress(Qt::Key_D, kD, 300 + detail, "d");
        qtHandsPress(Qt::Key_F2, kF2, 400 + detail);
        EXPECT_EQ(calls, (std::vector<std::string>{"down 68", "press d", "down 113"})) << int(detail);
    }
}

// A dialog of the program opening or closing: the server sends the focus-out of one of
// its windows and, next, the focus-in of the other; the keys held come up there.
TEST_F(FocusLoss, TheFocusMovingStraightToAnotherOfTheProgramsWindowsLosesNothing) {
    struct Case {
        const char* what;
        std::function<void()> between;  // after the focus-out, before the key
        bool lost;
    } cases[] = {
        {"straight to another window", [] { serverFocusIn(XCB_NOTIFY_DETAIL_NONLINEAR, 2); }, false},
        {"back to the same window", [] { serverFocusIn(XCB_NOTIFY_DETAIL_NONLINEAR, 1); }, true},
        {"the pointer's focus elsewhere", [] { serverFocusIn(XCB_NOTIFY_DETAIL_POINTER, 2); }, true},
        {"another event first",
         [] {
             serverKeyPress(kD, 1);
             serverFocusIn(XCB_NOTIFY_DETAIL_NONLINEAR, 2);
         },
         true},
        {"nothing yet", [] {}, true},
    };
    xcb_timestamp_t time = 1000;
    for (const auto& c : cases) {
        calls.clear();
        serverFocusOut(XCB_NOTIFY_DETAIL_NONLINEAR, 1);
        c.between();
        serverKeyPress(kF2, ++time);
        qtHandsPress(Qt::Key_F2, kF2, time);
        const std::vector<std::string> lost{"lost", "down 113"}, kept{"down 113"};
        EXPECT_EQ(calls, c.lost ? lost : kept) << c.what;
        releaseallkeys();
    }
}

}  // namespace
}  // namespace orvela
