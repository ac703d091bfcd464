/*
 * Runs a private brltty whose virtual display driver listens on a Unix socket in a temporary
 * folder, and plays the display on that socket: commands are written to it as lines, and brltty's
 * "Visual" lines are collected into shown_. The constructor writes a random key file, looks for a
 * free TCP port for BrlAPI and calls start(). start() launches brltty, connects to the socket,
 * announces 40 cells and waits for the first text. kill(), stop() and resume() signal the pid read
 * from brltty's own pid file. The destructor ends xbrlapi first, then resumes a stopped brltty
 * before ending it.
 */
#include "support/brailleserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace orvela::testing {

namespace {

// brltty and its clients are given an offset from this port, and the probe checks the sum; for
// example, offset 100 is probed as port 4201.
constexpr int kBrlapiBasePort = 4101;

bool portfree(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A bind that succeeds on loopback is taken to mean the port is free; the probe socket is
    // closed right away so that brltty can bind the port itself.
    const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return free;
}

int connectunix(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // The copy stops one byte short of sun_path, so the zero-initialised last byte ends the path.
    std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    // Returns the connected descriptor, or -1 with the socket closed, so that start() can retry
    // until the driver has created its socket.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

BrailleServer::BrailleServer() {
    QFile key(dir_.filePath("brlapi.key"));
    // The key is a random 64-bit number in hex; brltty and every client read it through keyfile
    // authentication.
    if (key.open(QIODevice::WriteOnly)) key.write(QByteArray::number(QRandomGenerator::global()->generate64(), 16));
    key.close();
    // A free TCP port above BrlAPI's own, named by its offset.
    for (int attempt = 0; attempt < 50 && port_ == 0; ++attempt) {
        // Offsets range from 100 to 20099, with up to 50 tries; if none is free, port_ stays 0 and
        // start() reports failure.
        const int offset = 100 + static_cast<int>(QRandomGenerator::global()->bounded(20000));
        if (portfree(kBrlapiBasePort + offset)) port_ = offset;
    }
    start();
}

BrailleServer::~BrailleServer() {
    // xbrlapi gets SIGTERM first, then is killed if it is still running after 5 s.
    if (xbrlapi_.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(xbrlapi_.processId()), SIGTERM);
        if (!xbrlapi_.waitForFinished(5000)) xbrlapi_.kill();
        xbrlapi_.waitForFinished(2000);
    }
    // A brltty halted by SIGSTOP cannot act on SIGTERM until it is continued, so it is resumed
    // before it is asked to end.
    resume();
    closeDisplay();
    if (const qint64 id = pid(); id > 0 && brltty_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(id), SIGTERM);
    if (!brltty_.waitForFinished(5000)) {
        brltty_.kill();
        brltty_.waitForFinished(2000);
    }
}

QProcessEnvironment BrailleServer::clientEnvironment() const {
    QProcessEnvironment env;
    env.insert("BRLAPI_HOST", QString("127.0.0.1:%1").arg(port_));
    env.insert("BRLAPI_AUTH", "keyfile:" + dir_.filePath("brlapi.key"));
    return env;
}

bool BrailleServer::start() {
    ready_ = false;
    const QString socket = dir_.filePath("display.sock");
    // The old socket and pid file are removed so that the connect loop and pid() cannot pick up
    // the previous run's.
    QFile::remove(socket);
    QFile::remove(dir_.filePath("brltty.pid"));
    brltty_.setProcessChannelMode(QProcess::MergedChannels);
    // The log is appended to, so output from every restart stays in one file.
    brltty_.setStandardOutputFile(dir_.filePath("brltty.log"), QIODevice::Append);
    brltty_.start("brltty", {"-n", "-e", "-q", "-Z", "-f", "/dev/null", "-P", dir_.filePath("brltty.pid"), "-W",
                             dir_.path(), "-U", dir_.path(), "-b", "vr", "-d", "server:" + socket, "-x", "no", "-s",
                             "no", "-t", "cs",
                             QString("-Ahost=127.0.0.1:%1,auth=keyfile:%2").arg(port_).arg(dir_.filePath("brlapi.key"))});
    if (port_ == 0 || !brltty_.waitForStarted(5000)) return false;
    // Retries the connection every 50 ms for up to 10 s.
    QElapsedTimer waited;
    waited.start();
    closeDisplay();
    while (waited.elapsed() < 10000 && (display_ = connectunix(socket)) < 0) QThread::msleep(50);
    if (display_ < 0) return false;
    send("cells 40");
    // Ready once any new text appears after those already shown, because an empty part matches
    // every text.
    ready_ = waitForShown("", shown_.size(), 10000) >= 0;
    return ready_;
}

qint64 BrailleServer::pid() const {
    QFile file(dir_.filePath("brltty.pid"));
    // Returns 0 when the file cannot be read, so the callers that send signals skip it.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

void BrailleServer::kill() {
    if (const qint64 id = pid(); id > 0) ::kill(static_cast<pid_t>(id), SIGKILL);
    brltty_.waitForFinished(5000);
    closeDisplay();
    ready_ = false;
    // After SIGKILL nothing is left halted, so resume() must not send SIGCONT.
    stopped_ = false;
}

void BrailleServer::stop() {
    // stopped_ is set only when the signal was delivered, so resume() continues only a brltty it
    // really halted.
    if (const qint64 id = pid(); id > 0 && ::kill(static_cast<pid_t>(id), SIGSTOP) == 0) stopped_ = true;
}

void BrailleServer::resume() {
    if (!stopped_) return;
    if (const qint64 id = pid(); id > 0) ::kill(static_cast<pid_t>(id), SIGCONT);
    stopped_ = false;
}

bool BrailleServer::startXbrlapi(const QProcessEnvironment& env) {
    QProcessEnvironment all = env;
    all.insert(clientEnvironment());
    xbrlapi_.setProcessEnvironment(all);
    xbrlapi_.setProcessChannelMode(QProcess::MergedChannels);
    xbrlapi_.setStandardOutputFile(dir_.filePath("xbrlapi.log"), QIODevice::Append);
    xbrlapi_.start("xbrlapi", {"-n"});
    if (!xbrlapi_.waitForStarted(5000)) return false;
    // Connected once it has shown the focused window's name, or stays up a while.
    return !xbrlapi_.waitForFinished(1000);
}

void BrailleServer::closeDisplay() {
    if (display_ >= 0) ::close(display_);
    display_ = -1;
    // Bytes left over belong to the closed connection and must not be joined to a new one.
    pending_.clear();
}

void BrailleServer::send(const QString& command) {
    const QByteArray line = command.toUtf8() + "\n";
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the result is ignored.
    if (display_ >= 0) (void)!::send(display_, line.constData(), static_cast<std::size_t>(line.size()), MSG_NOSIGNAL);
}

void BrailleServer::readDisplay() {
    // Without a connection it still sleeps 50 ms, so the waiting loops do not spin.
    if (display_ < 0) {
        QThread::msleep(50);
        return;
    }
    pollfd ready{display_, POLLIN, 0};
    char bytes[4096];
    ssize_t got = 0;
    if (::poll(&ready, 1, 50) > 0 && (got = ::recv(display_, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
        pending_.append(bytes, got);
    // Each complete line is consumed in turn; a partial line stays in pending_ until its newline
    // arrives.
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0; pending_.remove(0, end + 1)) {
        const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
        if (!line.startsWith("Visual \"")) continue;
        // Skips the 8 characters of the prefix `Visual "`.
        QString text = line.mid(8);
        if (text.endsWith('"')) text.chop(1);
        while (text.endsWith(' ')) text.chop(1);
        shown_ << text;
    }
}

QStringList BrailleServer::shown() {
    readDisplay();
    return shown_;
}

qsizetype BrailleServer::waitForShown(const QString& part, qsizetype after, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    do {
        readDisplay();
        for (qsizetype i = after; i < shown_.size(); ++i)
            if (shown_[i].contains(part)) return i;
    } while (waited.elapsed() < timeoutMs);
    return -1;
}

}  // namespace orvela::testing
