#pragma once
// Whether a screen reader is running on the desktop. The desktop's ScreenReaderEnabled
// status (interface org.a11y.Status of org.a11y.Bus on the session bus) alone is not
// enough: it stays on when a reader crashes, is killed or was never started. A reader
// counts only while, besides that status, a client of the accessibility bus that is
// still alive has asked the AT-SPI registry for focus or text events.
#include <QString>
#include <memory>

namespace orvela {

class ScreenReaderStatus {
public:
    virtual ~ScreenReaderStatus() = default;
    virtual bool running() const = 0;
};

// The installed replacement, the desktop's status once followed, or "not running".
ScreenReaderStatus& screenreader();
// Installs a replacement (tests); nullptr puts the desktop's status back.
void setScreenReader(ScreenReaderStatus* status);
// Starts following the desktop's status; needs the application object.
void followscreenreader();
// Follows the screen reader of the desktop whose session bus is at that address (an
// empty address: the program's own session bus). Nothing blocks the calling thread:
// the buses are connected on another thread, every question is asked without waiting
// and the answers are then followed through the buses' signals, on the event loop of
// the calling thread. Until the answers come, and without the buses, no screen reader
// counts as running.
std::unique_ptr<ScreenReaderStatus> followscreenreaderon(const QString& sessionbus);

}  // namespace orvela
