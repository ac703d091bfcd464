#pragma once
// Whether a screen reader is running on the desktop: the accessibility bus's
// ScreenReaderEnabled status (interface org.a11y.Status of org.a11y.Bus on the session
// bus), which a screen reader sets while it runs.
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
// Starts following the desktop's status; needs the application object. The status is
// asked for without waiting and then followed as it changes, so a missing session bus or
// a slow accessibility bus never holds the program up: until the answer comes, and
// without a session bus, no screen reader counts as running.
void followscreenreader();

}  // namespace orvela
