#pragma once
// A private desktop session bus for tests that need the accessibility bus: a session bus
// of its own (dbus-daemon), on which the desktop's accessibility bus launcher starts when
// first asked for the accessibility bus, with the registry of AT-SPI on that bus. Its
// settings stay in memory and its files in a folder of its own, never in the user's.
// Both daemons started for it are stopped by their process ids.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace orvela::testing {

class DesktopBus {
public:
    DesktopBus();
    ~DesktopBus();
    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    bool ready() const { return !accessibility_.isEmpty(); }
    QString sessionAddress() const { return session_; }
    QString accessibilityAddress() const { return accessibility_; }
    // The environment of a program on this desktop: its bus, memory settings and a home
    // and folders of its own.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // Sets the desktop's ScreenReaderEnabled status, as the desktop's setting does.
    bool setScreenReaderEnabled(bool enabled) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString session_;
    QString accessibility_;
    qint64 launcher_ = 0;  // the accessibility bus launcher's process
};

}  // namespace orvela::testing
