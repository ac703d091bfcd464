#pragma once
// A private brltty with its virtual display driver, and a fake 40-cell display on the
// driver's socket: what brltty would show on the cells is read back as text, and the
// display's keys are sent as the driver's commands ("FWinRt", "Route 5", "PassDots 45").
// Every path is private; brltty is stopped by the pid in its own pid file. Beside it can
// run xbrlapi, as a Debian X session runs it, to tell brltty the focused X window.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace orvela::testing {

class BrailleServer {
public:
    BrailleServer();  // starts brltty and connects the display
    ~BrailleServer();
    bool ready() const { return ready_; }
    // Starts brltty again (after kill()) and connects a new display; false when it failed.
    bool start();
    // Ends brltty as a crash would and waits until it is gone.
    void kill();
    // Stops brltty as a hung or swapped-out daemon (SIGSTOP), and lets it go on (SIGCONT).
    void stop();
    void resume();
    // Starts xbrlapi for this server on the X display of env (DISPLAY); false when it
    // did not connect.
    bool startXbrlapi(const QProcessEnvironment& env);
    // brltty's process id, 0 while it is not running.
    qint64 pid() const;
    // BRLAPI_HOST and BRLAPI_AUTH for a client of this server.
    QProcessEnvironment clientEnvironment() const;
    // The texts the display has shown, in order ("Visual" lines, UTF-8, trailing blanks cut).
    QStringList shown();
    // Waits until a text containing `part` is shown after the first `after` texts; its
    // position, or -1.
    qsizetype waitForShown(const QString& part, qsizetype after = 0, int timeoutMs = 15000);
    // A key of the display.
    void send(const QString& command);

private:
    void readDisplay();
    QTemporaryDir dir_;
    int port_ = 0;
    QProcess brltty_;
    QProcess xbrlapi_;
    bool stopped_ = false;
    void closeDisplay();
    int display_ = -1;  // the fake display's end of the driver's socket
    QByteArray pending_;
    QStringList shown_;
    bool ready_ = false;
};

}  // namespace orvela::testing
