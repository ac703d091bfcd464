// The real program on a virtual display whose session bus is not what a desktop gives: a
// bus that accepts connections and never answers (a dbus-daemon stopped or overloaded),
// and, on purpose, no session bus address at all. The window appears and the game speaks,
// through speech-dispatcher or through the espeak-ng voice; no bus is launched.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "support/filebytes.h"
#include "support/speechdaemon.h"
#include "support/waituntil.h"
#include "support/xsession.h"

namespace orvela {
namespace {

using testing::readFile;
using testing::waitUntil;
using testing::writeFile;

// A unix socket that takes connections into its backlog and never reads or writes.
class SilentBus {
public:
    explicit SilentBus(const QString& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address.sun_path, bytes.constData(), std::min<std::size_t>(bytes.size(), sizeof address.sun_path - 1));
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 64) == 0;
        address_ = "unix:path=" + path;
    }
    ~SilentBus() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return listening_; }
    QString address() const { return address_; }

private:
    int fd_ = -1;
    bool listening_ = false;
    QString address_;
};

enum class Bus { silent, none };
enum class Voice { service, direct };

struct Case {
    const char* name;
    Bus bus;
    Voice voice;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SessionBusEndToEnd : public ::testing::TestWithParam<Case> {
protected:
    testing::XSession x;
    QTemporaryDir dir;
};

TEST_P(SessionBusEndToEnd, TheWindowAppearsAndTheGameSpeaks) {
    const Case c = GetParam();
    ASSERT_TRUE(x.ready());
    QProcessEnvironment env = x.environment();
    // The program's home, where a launched bus leaves its address, and a launcher that
    // tells it was asked (libdbus runs the one on the PATH when it has none of its own).
    env.insert("HOME", dir.filePath("home"));
    QDir().mkpath(dir.filePath("home"));
    QDir().mkpath(dir.filePath("bin"));
    writeFile(dir.filePath("bin/dbus-launch"), "#!/bin/sh\ntouch \"$0.ran\"\nexec /usr/bin/dbus-launch \"$@\"\n");
    QFile::setPermissions(dir.filePath("bin/dbus-launch"), QFile::ReadOwner | QFile::ExeOwner);
    env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
    SilentBus silent(dir.filePath("silent-bus"));
    if (c.bus == Bus::silent) {
        ASSERT_TRUE(silent.listening());
        env.insert("DBUS_SESSION_BUS_ADDRESS", silent.address());
    } else {
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    QProcessEnvironment extra;
    std::unique_ptr<testing::RecordingSpeechDaemon> speechd;
    if (c.voice == Voice::service) {
        speechd = std::make_unique<testing::RecordingSpeechDaemon>();
        ASSERT_TRUE(speechd->ready());
        env.insert("SPEECHD_ADDRESS", speechd->address());
        writeFile(dir.filePath("orvela.ini"), "[Voice]\nsapi5=1\n");
    } else {
        // The Slovak espeak-ng voice, heard at OpenAL Soft's wave output; no device sounds.
        writeFile(dir.filePath("orvela.ini"), "[voice]\nvoiceallowed=1\n[sounds]\norvelasounds=0\n[Voice]\nperson=Slovak\n");
        writeFile(dir.filePath("alsoft.conf"), ("[general]\ndrivers=wave\n[wave]\nfile=" + dir.filePath("out.wav") + "\n").toUtf8());
        extra.insert("ALSOFT_CONF", dir.filePath("alsoft.conf"));
        extra.insert("ALSOFT_DRIVERS", "wave");
        env.insert("SPEECHD_ADDRESS", "unix_socket:" + dir.filePath("no-speechd"));
    }
    testing::OrvelaRun orvela(env, dir.path(), extra);

    // Without the fix the window never comes; the limit only keeps the suite from hanging.
    const QString window = x.waitForWindow("Orvela Basicu", 30000);
    ASSERT_FALSE(window.isEmpty()) << c.name;
    x.xdotool({"windowactivate", "--sync", window});
    x.xdotool({"key", "ctrl+s"});
    if (c.voice == Voice::service) {
        EXPECT_GE(speechd->waitForSpoken(QString::fromUtf8("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.")),
                  0)
            << c.name << ": " << speechd->spoken().join(" | ").toStdString();
    } else {
        const auto heard = [&] {
            const QByteArray bytes = readFile(dir.filePath("out.wav"));
            return std::count_if(bytes.begin() + std::min<qsizetype>(44, bytes.size()), bytes.end(),
                                 [](char b) { return b != 0; }) > 8000;
        };
        EXPECT_TRUE(waitUntil(heard, 30000)) << c.name << ": nothing heard";
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("bin/dbus-launch.ran"))) << c.name << ": a session bus was launched";
    EXPECT_FALSE(QDir(dir.filePath("home/.dbus")).exists()) << c.name << ": a session bus was launched";
    EXPECT_EQ(orvela.process().state(), QProcess::Running) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Buses, SessionBusEndToEnd,
    ::testing::Values(Case{"a silent bus, speech-dispatcher", Bus::silent, Voice::service},
                      Case{"a silent bus, the espeak-ng voice", Bus::silent, Voice::direct},
                      Case{"no bus at all, speech-dispatcher", Bus::none, Voice::service}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.bus == Bus::silent ? "Silent" : "None") +
               (info.param.voice == Voice::service ? "Service" : "Direct");
    });

}  // namespace
}  // namespace orvela
