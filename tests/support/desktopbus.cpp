/*
 * Starts a private dbus-daemon session bus with its own home, XDG folders and in-memory GSettings,
 * and reads the bus address from the daemon's standard output. It then calls GetAddress on
 * org.a11y.Bus, which starts the accessibility bus launcher on that session. Only the session
 * daemon is owned by QProcess. The launcher, the accessibility bus daemon and the AT-SPI registry
 * are found by asking each bus for the process id behind a name, and are stopped by signals.
 */
#include "support/desktopbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

namespace orvela::testing {

namespace {

const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// The process id of the owner of a name on the bus at that address; 0 when none.
qint64 owner(const QString& address, const QString& name) {
    qint64 pid = 0;
    {
        // The connection object lives only inside this block, so it is gone before
        // disconnectFromBus drops the named connection; the same name can then be reused on the
        // next call.
        QDBusConnection bus = QDBusConnection::connectToBus(address, "desktopbus-owner");
        QDBusMessage ask = QDBusMessage::createMethodCall(kBus, kBusPath, kBus, "GetConnectionUnixProcessID");
        ask << name;
        const QDBusMessage answer = bus.call(ask, QDBus::Block, 10000);
        // An error reply or the 10 s timeout leaves the result at 0.
        if (answer.type() == QDBusMessage::ReplyMessage) pid = answer.arguments().value(0).toLongLong();
    }
    QDBusConnection::disconnectFromBus("desktopbus-owner");
    return pid;
}

void stop(qint64 pid) {
    // Does nothing for a pid of 0 or one that cannot be signalled. Otherwise it checks with signal
    // 0 every 20 ms, for up to 5 s, whether the process has exited, then sends SIGKILL.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0) return;
    QElapsedTimer waited;
    waited.start();
    while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 5000) QThread::msleep(20);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace

QProcessEnvironment DesktopBus::environment(QProcessEnvironment base) const {
    base.insert("GSETTINGS_BACKEND", "memory");
    base.insert("HOME", dir_.filePath("home"));
    base.insert("XDG_CONFIG_HOME", dir_.filePath("home/.config"));
    base.insert("XDG_DATA_HOME", dir_.filePath("home/.local/share"));
    base.insert("XDG_CACHE_HOME", dir_.filePath("home/.cache"));
    // The runtime folder is made owner-only in the constructor, so it has the permissions
    // XDG_RUNTIME_DIR is expected to have.
    base.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
    // Removed so that programs ask this session's launcher for the accessibility bus rather than
    // using one inherited from the caller.
    base.remove("AT_SPI_BUS_ADDRESS");
    // Left out while the daemon has not yet reported its address, as happens during construction.
    if (!session_.isEmpty()) base.insert("DBUS_SESSION_BUS_ADDRESS", session_);
    return base;
}

DesktopBus::DesktopBus() {
    for (const char* folder : {"home/.config", "home/.local/share", "home/.cache", "run"}) QDir().mkpath(dir_.filePath(folder));
    QFile::setPermissions(dir_.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = environment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");  // the launcher would publish the bus on the display
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // --print-address=1 makes the daemon write its address on standard output.
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QByteArray line;
    // Reads standard output until a full line has arrived, giving up after 15 s or after 1 s with
    // nothing new.
    QElapsedTimer waited;
    waited.start();
    while (!line.contains('\n') && waited.elapsed() < 15000 && daemon_.waitForReadyRead(1000)) line += daemon_.readAllStandardOutput();
    session_ = QString::fromUtf8(line).trimmed();
    // With no address, the accessibility address stays empty and the launcher's pid stays 0, so
    // ready() is false and the destructor stops only the daemon.
    if (session_.isEmpty()) return;

    {
        QDBusConnection session = QDBusConnection::connectToBus(session_, "desktopbus-session");
        // The first GetAddress call is what starts the launcher, which can be slow, hence the 30 s
        // limit.
        const QDBusMessage answer = session.call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"), QDBus::Block,
            30000);
        if (answer.type() == QDBusMessage::ReplyMessage) accessibility_ = answer.arguments().value(0).toString();
    }
    QDBusConnection::disconnectFromBus("desktopbus-session");
    // The launcher is the process that owns the org.a11y.Bus name on the session bus.
    launcher_ = owner(session_, "org.a11y.Bus");
}

DesktopBus::~DesktopBus() {
    // The registry and the accessibility bus, then the launcher that started them, then the session.
    if (!accessibility_.isEmpty()) {
        // Both owners are looked up before anything is stopped, because the lookups go through the
        // accessibility bus itself.
        const qint64 registry = owner(accessibility_, "org.a11y.atspi.Registry");
        const qint64 bus = owner(accessibility_, kBus);
        stop(registry);
        stop(bus);
    }
    stop(launcher_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
        }
    }
}

bool DesktopBus::setScreenReaderEnabled(bool enabled) const {
    bool done = false;
    {
        QDBusConnection session = QDBusConnection::connectToBus(session_, "desktopbus-status");
        QDBusMessage set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.freedesktop.DBus.Properties", "Set");
        // Properties.Set takes the interface, the property name and the value wrapped as a D-Bus
        // variant.
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(enabled));
        // true only when the bus sent back a reply, not an error.
        done = session.call(set, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus("desktopbus-status");
    return done;
}

}  // namespace orvela::testing
