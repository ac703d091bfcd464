// Whether the session bus answers, asked at start with a limit: a bus that accepts and
// never answers is told apart from one that answers and from none at all, along an
// address list as libdbus walks it; one that stays silent, or none, is hidden from Qt.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/system/sessionbus.h"
#include "support/sessionbus.h"

namespace orvela {
namespace {

// A unix socket that takes connections into its backlog and never reads or writes.
class SilentSocket {
public:
    // A path, or an abstract name when it starts with '@'.
    explicit SilentSocket(const std::string& name) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = sizeof address;
        if (name[0] == '@') {
            std::memcpy(address.sun_path + 1, name.data() + 1, name.size() - 1);
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        } else {
            std::memcpy(address.sun_path, name.data(), name.size());
        }
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0) << name;
        EXPECT_EQ(::listen(fd_, 16), 0);
    }
    ~SilentSocket() { ::close(fd_); }

private:
    int fd_ = -1;
};

TEST(SessionBus, TellsASilentBusFromOneThatAnswersAndFromNone) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a,b"));
    const std::string silent = dir.filePath("silent").toStdString();
    const std::string odd = dir.filePath("a,b/silent").toStdString();
    const std::string abstract = "@orvela-test-silent-" + std::to_string(::getpid());
    const std::string missing = dir.filePath("missing").toStdString();
    const SilentSocket sockets[] = {SilentSocket(silent), SilentSocket(odd), SilentSocket(abstract)};
    const std::string answering = testing::ownSessionBus().toStdString();
    ASSERT_FALSE(answering.empty());

    struct Case {
        std::string address;
        SessionBusAnswer expected;
    };
    const Case cases[] = {
        {answering, SessionBusAnswer::answers},
        {"unix:path=" + silent, SessionBusAnswer::silent},
        {"unix:abstract=" + abstract.substr(1), SessionBusAnswer::silent},
        // Values are escaped: a comma would end the value.
        {"unix:path=" + dir.filePath("a%2cb/silent").toStdString(), SessionBusAnswer::silent},
        {"unix:path=" + missing, SessionBusAnswer::absent},
        {"unix:path=/dev/null/no-session-bus", SessionBusAnswer::absent},
        // libdbus takes the first entry that accepts: the next ones never count.
        {"unix:path=" + missing + ";unix:path=" + silent, SessionBusAnswer::silent},
        {"unix:path=" + missing + ";" + answering, SessionBusAnswer::answers},
        {"unix:path=" + silent + ";" + answering, SessionBusAnswer::silent},
        // What only libdbus knows how to reach is left to it.
        {"tcp:host=127.0.0.1,port=9", SessionBusAnswer::answers},
        {"", SessionBusAnswer::absent},
    };
    for (const Case& c : cases) EXPECT_EQ(asksessionbus(c.address, 300), c.expected) << c.address;
}

// The check changes the process environment: it is put back for the tests that follow.
class SessionBusCheck : public ::testing::Test {
protected:
    SessionBusCheck() {
        if (const char* address = std::getenv(kVariable)) before_ = address;
    }
    ~SessionBusCheck() override {
        if (before_)
            ::setenv(kVariable, before_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    std::optional<std::string> before_;
};

TEST_F(SessionBusCheck, HidesASilentBusOrNoneFromQtAndKeepsTheDesktopsForTheProgramsItStarts) {
    QTemporaryDir dir;
    const std::string silent = "unix:path=" + dir.filePath("silent").toStdString();
    const SilentSocket socket(dir.filePath("silent").toStdString());
    const std::string answering = testing::ownSessionBus().toStdString();

    ::setenv(kVariable, answering.c_str(), 1);
    checksessionbus(300);
    EXPECT_EQ(std::string(std::getenv(kVariable)), answering);

    ::setenv(kVariable, silent.c_str(), 1);
    checksessionbus(300);
    EXPECT_NE(std::string(std::getenv(kVariable)), silent);
    EXPECT_EQ(asksessionbus(std::getenv(kVariable), 300), SessionBusAnswer::absent);
    EXPECT_EQ(desktopenvironment().value(kVariable).toStdString(), silent);

    // Without an address none is launched: Qt finds a bus that is not there.
    ::unsetenv(kVariable);
    checksessionbus(300);
    ASSERT_NE(std::getenv(kVariable), nullptr);
    EXPECT_EQ(asksessionbus(std::getenv(kVariable), 300), SessionBusAnswer::absent);
    EXPECT_FALSE(desktopenvironment().contains(kVariable));
}

}  // namespace
}  // namespace orvela
