#include "platform/system/sessionend.h"

#include "platform/system/waylandconnection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <xcb/xcb.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvela {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

int signalSocket[2] = {-1, -1};

// Only writes a byte: the loop does the ending, outside the handler.
void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::send(signalSocket[1], &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    errno = saved;
}

void handleSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal must not make another thread's socket read look like a hang-up.
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
}

std::function<void()> displayLost;
std::thread::id loopThread;
bool loopRunning = false;

// Whether the connection to the X server broke; not so on any other platform.
bool displayBroken() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

// exit() called from inside the loop because the display went away: registered just
// before the loop starts, this runs before anything that existed then is destroyed, and
// ends the process without them. Any other exit() keeps its own course and exit code.
void atExit() {
    if (!loopRunning || std::this_thread::get_id() != loopThread || !displayBroken()) return;
    loopRunning = false;
    if (displayLost) displayLost();
    std::_Exit(0);
}

// The application's child: it goes with the application whichever way the process ends.
QSocketNotifier* signalNotifier = nullptr;

}  // namespace

void watchSessionEndings(QApplication& app, SessionEndings endings) {
    // A peer that went away must fail a write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSocket) == 0) {
        signalNotifier = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, &app);
        QObject::connect(signalNotifier, &QSocketNotifier::activated,
                         [ending = false, orderly = endings.orderly]() mutable {
            char bytes[16];
            while (::recv(signalSocket[0], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
            }
            // A signal arriving while the ending runs is the same request again.
            if (ending || !orderly) return;
            ending = true;
            struct Done {
                bool& ending;
                ~Done() { ending = false; }
            } done{ending};
            orderly();
        });
        handleSignals(onSignal);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [commit = endings.commit](QSessionManager&) {
        if (commit) commit();
    });
    displayLost = std::move(endings.displayLost);
    watchWaylandConnection([] {
        if (displayLost) displayLost();
    });
}

int runEventLoop(QApplication& app) {
    loopThread = std::this_thread::get_id();
    static const bool registered = std::atexit(atExit) == 0;
    (void)registered;
    loopRunning = true;
    const int result = app.exec();
    loopRunning = false;
    unwatchWaylandConnection();
    if (signalNotifier) {
        handleSignals(SIG_DFL);
        delete signalNotifier;
        signalNotifier = nullptr;
        ::close(signalSocket[0]);
        ::close(signalSocket[1]);
        signalSocket[0] = signalSocket[1] = -1;
    }
    return result;
}

}  // namespace orvela
