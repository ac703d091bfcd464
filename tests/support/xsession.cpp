/*
 * Starts Xvfb, which picks a free display and prints its number on standard output, then starts
 * openbox on that display; openbox's start-up command touches a file to signal that it is ready.
 * ready_ is true only when Xvfb still runs and that file exists. xdotool, setxkbmap and window
 * lookups run against the display through environment(), and the destructor stops openbox before
 * Xvfb. OrvelaRun copies the run directory's files into a test folder and starts the orvela
 * executable there with a desktop environment.
 */
#include "support/xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace orvela::testing {

namespace {

// Same pattern as elsewhere: terminate, then kill after 3 s, then wait up to 3 s more.
void stop(std::unique_ptr<QProcess>& process) {
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

}  // namespace

XSession::XSession() {
    // Xvfb picks a free display itself and writes its number, so parallel tests never collide.
    xvfb_ = std::make_unique<QProcess>();
    // Channels are kept separate, so only standard output, where -displayfd 1 writes, is read for
    // the number.
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    // If Xvfb does not start, display_ stays empty and ready_ stays false.
    if (!xvfb_->waitForStarted(5000)) return;
    QElapsedTimer waited;
    waited.start();
    QByteArray number;
    // No tight limits: a loaded machine may take a while for each step.
    while (!number.contains('\n') && waited.elapsed() < 30000 && xvfb_->state() == QProcess::Running) {
        xvfb_->waitForReadyRead(200);
        number += xvfb_->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        qWarning("the virtual display is not ready: Xvfb gave no display number");
        return;
    }
    display_ = ":" + QString::fromLatin1(number.trimmed());
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment());
    // Ready once it has started up whole: it then runs the start-up command, which says so.
    const QString started = startedFile_.filePath("started");
    windowManager_->start("openbox", {"--startup", "touch " + started});
    // The result is not checked here: the loop below ends at once if openbox is not running.
    windowManager_->waitForStarted(5000);
    waited.restart();
    while (waited.elapsed() < 30000 && windowManager_->state() == QProcess::Running && !QFile::exists(started))
        QThread::msleep(20);
    ready_ = xvfb_->state() == QProcess::Running && QFile::exists(started);
    if (!ready_) {
        const char* server = xvfb_->state() == QProcess::Running ? "runs" : "ended";
        // Only two cases reach this line: openbox has ended, or it still runs without having
        // touched the file.
        const char* manager = windowManager_->state() != QProcess::Running ? "ended" : "did not start within 30 s";
        qWarning("the virtual display is not ready: Xvfb %s, openbox %s", server, manager);
    }
}

XSession::~XSession() {
    stop(windowManager_);
    stop(xvfb_);
}

void XSession::endDisplay() {
    // SIGKILL ends the server abruptly; openbox is not stopped here, and the destructor still
    // stops it.
    xvfb_->kill();
    xvfb_->waitForFinished(3000);
    ready_ = false;
}

QProcessEnvironment XSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    // An inherited QT_QPA_PLATFORM is removed, so a setting such as offscreen cannot override the
    // X display for Qt clients.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QString XSession::xdotool(const QStringList& args, int timeoutMs) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start("xdotool", args);
    // On timeout the tool is killed; its partial output is still returned.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool XSession::setlayout(const QString& layout) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start("setxkbmap", {"-layout", layout});
    // Success requires a normal exit with code 0 within 10 s.
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString XSession::waitForWindow(const QString& text, int timeoutMs) const {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        const QString ids = xdotool({"search", "--name", text});
        // xdotool search prints one window id per line; the first one is returned.
        if (!ids.isEmpty()) return ids.split('\n').first();
        QThread::msleep(100);
    }
    return {};
}

OrvelaRun::OrvelaRun(const XSession& x, const QString& dir, const QProcessEnvironment& extra)
    : OrvelaRun(x.environment(), dir, extra) {}

OrvelaRun::OrvelaRun(const QProcessEnvironment& desktop, const QString& dir, const QProcessEnvironment& extra) {
    const QDir run(qEnvironmentVariable("ORVELA_RUN_DIR"));
    for (const QString& name : run.entryList(QDir::Files)) {
        // .ini files and ram.dat are not copied, so dir holds only what this run writes of them;
        // QFile::copy leaves any file already in dir untouched.
        if (name.endsWith(".ini") || name == "ram.dat") continue;
        QFile::copy(run.filePath(name), QDir(dir).filePath(name));
    }
    // The copied executable is set to owner read, write and execute, whatever mode the copy gave
    // it.
    QFile::setPermissions(QDir(dir).filePath("orvela"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = desktop;
    // OpenAL Soft's null backend, so no audio device is needed.
    env.insert("ALSOFT_DRIVERS", "null");
    // A sanitizer build of the program must not fail on leaks inside the system's libraries.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    // Entries in extra are inserted last, so they override both the desktop and the defaults
    // above.
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setWorkingDirectory(dir);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start(QDir(dir).filePath("orvela"), {});
    // The start result is not checked; a process that failed to start is left to the test to
    // notice.
    process_->waitForStarted(5000);
}

OrvelaRun::~OrvelaRun() { stop(process_); }

bool OrvelaRun::waitForExit(int timeoutMs) { return process_->waitForFinished(timeoutMs); }

}  // namespace orvela::testing
