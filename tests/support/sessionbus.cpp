/*
 * Starts one dbus-daemon per process from a config written into a temporary folder, reads the
 * address it prints on a pipe, and exports it. The function-local static keeps the Bus alive until
 * static destruction. Then its destructor terminates and waits for the daemon before the folder
 * member is removed.
 */
#include "support/sessionbus.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace orvela::testing {

namespace {

const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

struct Bus {
    QTemporaryDir dir;
    pid_t pid = 0;
    QString address;

    ~Bus() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    void start() {
        // Open to every user: a client running as another user reaches the socket in it.
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        QFile config(dir.filePath("session.conf"));
        // On a failed write the daemon is not started and address stays empty, so the environment
        // is left untouched.
        if (!config.open(QIODevice::WriteOnly) || config.write(QString(kConfig).arg(dir.path()).toUtf8()) < 0) return;
        config.close();
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the daemon except the write end dup2'd onto its
        // standard output. That copy is what makes read see end of file when the daemon exits.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        const QByteArray file = ("--config-file=" + config.fileName()).toLocal8Bit();
        // Spawned, not forked: this process has threads by now.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // Its complaints (a file limit root may not raise) go to its folder, not the test's output.
        const QByteArray log = dir.filePath("dbus-daemon.log").toLocal8Bit();
        posix_spawn_file_actions_addopen(&actions, 2, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        char* const argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(file.constData()),
                              const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
        if (::posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv, environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        QByteArray line;
        pollfd readable{out[0], POLLIN, 0};
        char chunk[256];
        // Reading stops at the newline after the address, at end of file, or after 15 s without
        // data. An empty result means no bus.
        while (!line.contains('\n') && ::poll(&readable, 1, 15000) > 0) {
            const ssize_t got = ::read(out[0], chunk, sizeof chunk);
            if (got <= 0) break;
            line.append(chunk, got);
        }
        ::close(out[0]);
        address = QString::fromUtf8(line).trimmed();
    }
};

}  // namespace

QString ownSessionBus() {
    static const std::unique_ptr<Bus> bus = [] {
        auto made = std::make_unique<Bus>();
        made->start();
        if (!made->address.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", made->address.toLocal8Bit());
        return made;
    }();
    return bus->address;
}

}  // namespace orvela::testing
