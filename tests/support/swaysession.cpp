/*
 * Starts sway headless with XWayland, under "nobody" when run as root, and learns the display
 * names from a file that its config's exec line writes. It then waits for XWayland to answer
 * xdpyinfo and starts the virtual-keyboard helper, which it talks to over standard input and
 * output, one line per command. environment() points clients at those displays through a runtime
 * folder separate from sway's, and swaymsg finds the IPC socket in sway's runtime folder to query
 * windows. Teardown stops the keyboard, records sway's descendants in helpers_, stops sway and
 * then ends any recorded helper still alive.
 */
#include "support/swaysession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "support/sessionbus.h"
#include "support/waituntil.h"

namespace orvela::testing {

namespace {

// No tight timers: a loaded machine may take a while for each step.
constexpr int kStartMs = 30000;
// Limit for one request: one xdpyinfo probe, one keyboard command's answer or one swaymsg call.
constexpr int kAnswerMs = 20000;

// Keyboards are not grouped: a group would stand between the virtual keyboard and the
// seat, hand the clients its keymap again after each pause and lose modifiers. The exec
// line lets the test's user on XWayland (which admits only sway's user) and then writes the
// names of the displays.
const char* const kConfig = R"(xwayland force
seat * keyboard_grouping none
exec sh -c 'xhost +si:localuser:$ORVELA_TEST_USER && printf "%s\n%s\n" "$WAYLAND_DISPLAY" "$DISPLAY" > "$XDG_RUNTIME_DIR/displays.tmp" && mv "$XDG_RUNTIME_DIR/displays.tmp" "$XDG_RUNTIME_DIR/displays"'
)";

// The next line a helper writes, without its end; empty when it ended or said nothing in time.
QByteArray answer(QProcess& process, int timeoutMs) {
    // Polls in 200 ms steps, so a helper that exits is noticed without waiting out the whole
    // timeout; a partial line with no newline yet gives an empty result.
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine() && process.state() == QProcess::Running && waited.elapsed() < timeoutMs)
        process.waitForReadyRead(200);
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

// Gone, or a zombie its new parent has not reaped yet.
bool gone(qint64 pid) {
    // /proc/PID/stat reads "pid (comm) state ...", and comm may itself contain parentheses, so the
    // state letter is taken two bytes after the last ')'. A missing file means the process is
    // gone.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) == "Z";
}

// Every process below pid, children first found first.
std::vector<qint64> descendants(qint64 pid) {
    std::vector<qint64> found;
    // Each thread has its own children list, so every /proc/PID/task entry is read; recursion puts
    // each child's subtree right after it. For example, pid 10 with child 11, which has child 12,
    // gives 11, 12.
    QDirIterator tasks(QString("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + "/children");
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (child.trimmed().isEmpty()) continue;
            const qint64 id = child.trimmed().toLongLong();
            found.push_back(id);
            for (const qint64 below : descendants(id)) found.push_back(below);
        }
    }
    return found;
}

void stop(std::unique_ptr<QProcess>& process) {
    if (!process || process->state() == QProcess::NotRunning) return;
    // Sends SIGTERM first, escalates to SIGKILL after 5 s, and waits 5 s more without reporting
    // whether the process ended.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// A window of the tree whose name contains text and that has the focus.
bool focused(const QJsonObject& node, const QString& text) {
    // Walks both tiled and floating children of the get_tree JSON; the title test is a substring
    // match, so "Orv" matches any title containing it.
    if (node.value("focused").toBool() && node.value("name").toString().contains(text)) return true;
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(key).toArray())
            if (focused(child.toObject(), text)) return true;
    }
    return false;
}

void listWindows(const QJsonObject& node, QStringList& titles) {
    // Only con and floating_con nodes are listed, so nodes of other types, such as root, output
    // and workspace, are skipped; the order is depth first, tiled before floating at each level.
    const QString type = node.value("type").toString();
    if (type == "con" || type == "floating_con")
        titles << (node.value("focused").toBool() ? "*" : "") + node.value("name").toString();
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(key).toArray()) listWindows(child.toObject(), titles);
    }
}

}  // namespace

SwaySession::SwaySession(const QString& layout) {
    // On failure everything already started is torn down at once, so a session that is not ready
    // holds no processes.
    ready_ = start(layout);
    if (!ready_) stopAll();
}

SwaySession::~SwaySession() { stopAll(); }

bool SwaySession::start(const QString& layout) {
    // sway refuses root: as root it runs as "nobody", in a runtime folder that user owns.
    const passwd* self = getpwuid(geteuid());
    // Without a passwd entry the name falls back to "root"; it is only handed to xhost through
    // ORVELA_TEST_USER.
    const QString selfName = self ? QString::fromLocal8Bit(self->pw_name) : QString("root");
    const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (geteuid() == 0 && !nobody) {
        whyNot_ = "no user \"nobody\" to run sway as";
        return false;
    }
    const bool asNobody = nobody != nullptr;
    // The zero ids are placeholders that are only used when asNobody is true.
    const uid_t uid = asNobody ? nobody->pw_uid : 0;
    const gid_t gid = asNobody ? nobody->pw_gid : 0;
    runtimeDir_ = dir_.filePath("runtime");
    QDir().mkpath(runtimeDir_);
    QDir().mkpath(dir_.filePath("client"));
    // Both runtime folders are made owner-only, the mode that XDG runtime folders are expected to
    // have.
    for (const QString& runtime : {runtimeDir_, dir_.filePath("client")})
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Group and others may traverse the temporary folder, so "nobody" can reach the runtime folder
    // it owns and the config inside it.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    if (asNobody && ::chown(runtimeDir_.toLocal8Bit().constData(), uid, gid) != 0) {
        whyNot_ = "cannot give the runtime folder to \"nobody\"";
        return false;
    }
    QFile config(dir_.filePath("config"));
    // A config that cannot be written fails with whyNot_ left empty.
    if (!config.open(QIODevice::WriteOnly) || config.write(kConfig) < 0) return false;
    config.close();
    // The config must be readable by others, because sway may run as "nobody" while the file
    // belongs to the caller.
    config.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // Starts from an empty environment: headless with pixman and no libinput devices needs neither
    // a GPU nor input hardware, and HOME points into the runtime folder that sway's user owns.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert("HOME", runtimeDir_);
    env.insert("XDG_RUNTIME_DIR", runtimeDir_);
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_RENDERER", "pixman");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    // Read by the exec line's xhost command in kConfig.
    env.insert("ORVELA_TEST_USER", selfName);
    env.insert("DBUS_SESSION_BUS_ADDRESS", ownSessionBus());
    // The test command's mark, by which it finds what the tests left running.
    if (qEnvironmentVariableIsSet("ORVELA_TEST_RUN")) env.insert("ORVELA_TEST_RUN", qEnvironmentVariable("ORVELA_TEST_RUN"));
    sway_ = std::make_unique<QProcess>();
    sway_->setProcessEnvironment(env);
    // Output and errors share one log, with errors appended; its tail becomes whyNot_ when sway
    // does not come up.
    sway_->setStandardOutputFile(dir_.filePath("sway.log"));
    sway_->setStandardErrorFile(dir_.filePath("sway.log"), QIODevice::Append);
    if (asNobody) {
        // Runs in the forked child before exec. Supplementary groups and the gid are dropped
        // before the uid, because after setuid they can no longer be changed; exit code 127 ends
        // the child if any step fails.
        sway_->setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
        });
    }
    sway_->start("sway", {"-c", config.fileName()});
    const QString displays = runtimeDir_ + "/displays";
    // Waits until the displays file appears or sway ends; the final exists check tells the two
    // apart. The exec line writes displays.tmp and then renames it, so an existing file is
    // complete.
    if (!sway_->waitForStarted(kStartMs) ||
        !waitUntil([&] { return QFile::exists(displays) || sway_->state() != QProcess::Running; }, kStartMs, 100) ||
        !QFile::exists(displays)) {
        QFile log(dir_.filePath("sway.log"));
        log.open(QIODevice::ReadOnly);
        whyNot_ = "sway did not start: " + QString::fromLocal8Bit(log.readAll().right(2000));
        return false;
    }
    QFile names(displays);
    names.open(QIODevice::ReadOnly);
    // Two lines: the Wayland socket name, relative to sway's runtime folder, and the X display.
    // For example, "wayland-1\n:0\n" gives runtimeDir_/wayland-1 and ":0", and a missing line
    // reads as empty.
    const QStringList lines = QString::fromLocal8Bit(names.readAll()).split('\n');
    // An absolute socket path is needed because clients get a different XDG_RUNTIME_DIR from
    // environment().
    waylandDisplay_ = runtimeDir_ + "/" + lines.value(0);
    xDisplay_ = lines.value(1);
    if (lines.value(0).isEmpty() || xDisplay_.isEmpty()) {
        whyNot_ = "sway named no displays";
        return false;
    }
    // XWayland answers once it is up.
    const bool xUp = waitUntil(
        [&] {
            // Each poll starts a fresh xdpyinfo with an X client environment; it counts as up only
            // after a normal exit with code 0.
            QProcess probe;
            probe.setProcessEnvironment(environment(Client::xwayland));
            probe.start("xdpyinfo", {});
            return probe.waitForFinished(kAnswerMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        },
        kStartMs, 100);
    // Taken here, while sway still runs, so XWayland is recorded even if sway has died by teardown
    // and its children can no longer be found under its pid.
    helpers_ = descendants(sway_->processId());
    if (!xUp) {
        whyNot_ = "XWayland did not answer on " + xDisplay_;
        return false;
    }

    keyboard_ = std::make_unique<QProcess>();
    keyboard_->setProcessEnvironment(environment(Client::wayland));
    keyboard_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper's path comes from ORVELA_BINARY_DIR and it gets the layout as its argument; it
    // must print "ready" before any command is sent.
    keyboard_->start(qEnvironmentVariable("ORVELA_BINARY_DIR") + "/tests/orvela_virtualkeyboard", {layout});
    if (!keyboard_->waitForStarted(kStartMs) || answer(*keyboard_, kStartMs) != "ready") {
        whyNot_ = "the virtual keyboard did not start";
        return false;
    }
    return true;
}

QProcessEnvironment SwaySession::environment(Client client) const {
    // Both display variables are removed first, so a display from the test's own environment
    // cannot leak into the client.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // The client's own runtime folder: sway's belongs to another user.
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("client"));
    if (client == Client::wayland) {
        env.insert("WAYLAND_DISPLAY", waylandDisplay_);
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("XDG_SESSION_TYPE", "wayland");
    } else {
        env.insert("DISPLAY", xDisplay_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_SESSION_TYPE", "x11");
    }
    return env;
}

bool SwaySession::keyboard(const QString& command) {
    // Returns false without writing when the helper is not running; otherwise any answer but "ok",
    // including a timeout, gives false.
    if (!keyboard_ || keyboard_->state() != QProcess::Running) return false;
    keyboard_->write((command + "\n").toUtf8());
    keyboard_->waitForBytesWritten(kAnswerMs);
    return answer(*keyboard_, kAnswerMs) == "ok";
}

QString SwaySession::swaymsg(const QStringList& args) const {
    // IPC sockets are not regular files, so QDir::System is needed to list them; the first match
    // is used, and with none there is nothing to ask.
    const QStringList sockets = QDir(runtimeDir_).entryList({"sway-ipc.*.sock"}, QDir::System);
    if (sockets.isEmpty()) return {};
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SWAYSOCK", runtimeDir_ + "/" + sockets.first());
    tool.setProcessEnvironment(env);
    tool.start("swaymsg", args);
    // On timeout the tool is killed, and whatever it had printed is still returned.
    if (!tool.waitForFinished(kAnswerMs)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

bool SwaySession::waitForFocus(const QString& text, int timeoutMs) const {
    // Each poll runs swaymsg again; an empty or unparsable reply becomes an empty object, so that
    // poll counts as not focused.
    return waitUntil(
        [&] { return focused(QJsonDocument::fromJson(swaymsg({"-r", "-t", "get_tree"}).toUtf8()).object(), text); },
        timeoutMs, 100);
}

QStringList SwaySession::windows() const {
    QStringList titles;
    listWindows(QJsonDocument::fromJson(swaymsg({"-r", "-t", "get_tree"}).toUtf8()).object(), titles);
    return titles;
}

void SwaySession::endCompositor(int signal) {
    // Sends the signal directly, so a test can choose SIGTERM or SIGKILL, and waits up to
    // kStartMs; leftover helpers are still ended by stopAll.
    if (!sway_ || sway_->state() != QProcess::Running) return;
    ::kill(static_cast<pid_t>(sway_->processId()), signal);
    sway_->waitForFinished(kStartMs);
}

void SwaySession::stopAll() {
    // The helper's input is closed before terminate, so it sees end of input first.
    if (keyboard_) keyboard_->closeWriteChannel();
    stop(keyboard_);
    // Descendants are gathered while sway still runs, because once it exits its children are no
    // longer listed under its pid; pids already recorded are skipped.
    if (sway_ && sway_->state() == QProcess::Running) {
        for (const qint64 pid : descendants(sway_->processId()))
            if (std::find(helpers_.begin(), helpers_.end(), pid) == helpers_.end()) helpers_.push_back(pid);
    }
    stop(sway_);
    for (const qint64 pid : helpers_) {
        // gone() counts zombies as gone, so only live helpers get SIGTERM, with SIGKILL after 5 s.
        if (gone(pid)) continue;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (!waitUntil([pid] { return gone(pid); }, 5000, 100)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    helpers_.clear();
}

}  // namespace orvela::testing
