#pragma once
// The ways a desktop session ends the program other than its own window: a signal
// (SIGTERM at shutdown, SIGHUP when the terminal or the login goes, SIGINT from Ctrl+C),
// the session manager, and the display going away.
#include <functional>

class QApplication;

namespace orvela {

struct SessionEndings {
    // Run on the main thread from the event loop when a signal arrives. A signal that
    // comes while it runs (saving, ending the process) asks for nothing more.
    std::function<void()> orderly;
    // The session manager asks for the data to be committed (it may be about to end the
    // session, or only taking a checkpoint).
    std::function<void()> commit;
    // Qt ends the process when its connection to the display breaks: with exit() from
    // inside the event loop when the X server goes, with _exit() when the Wayland
    // compositor goes, every window still in place. This runs first then (only when the
    // connection really broke), on the main thread, must not touch the display, and the
    // process then ends with exit code 0.
    std::function<void()> displayLost;
};

// From here on the endings are caught: a signal no longer ends the process at once but
// waits for an event loop (the main one, or a box's during the start) to act on it.
// Called before the window is shown, so that a session ending as it appears saves too.
void watchSessionEndings(QApplication& app, SessionEndings endings);

// app.exec(); the signals take their default course again after it.
int runEventLoop(QApplication& app);

}  // namespace orvela
