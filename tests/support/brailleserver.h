#pragma once
// A private brltty with its virtual display driver, and a fake 40-cell display on the
// driver's socket: what brltty would show on the cells is read back as text, and the
// display's keys are sent as the driver's commands ("FWinRt", "Route 5", "PassDots 45").
// Every path is private; brltty is stopped by the pid in its own pid file.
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
    qint64 pid() const;
    QTemporaryDir dir_;
    int port_ = 0;
    QProcess brltty_;
    void closeDisplay();
    int display_ = -1;  // the fake display's end of the driver's socket
    QByteArray pending_;
    QStringList shown_;
    bool ready_ = false;
};

}  // namespace orvela::testing
