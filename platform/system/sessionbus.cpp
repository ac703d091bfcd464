/*
 * Decides at start whether the session bus named in DBUS_SESSION_BUS_ADDRESS answers, and hides
 * one that is unset, empty or silent from Qt by pointing the variable at kNoBus. checksessionbus
 * records the variable as found, then asksessionbus splits the address list into entries and tries
 * them in order with askunix under one shared deadline. askunix connects without blocking and
 * sends the first authentication line. desktopenvironment later uses found and checked to give
 * started programs the original address instead of the substitute, so it relies on checksessionbus
 * having run first.
 */
#include "platform/system/sessionbus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvela {
namespace {

constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
// Fails at once (a path below a file), so Qt gives up without launching anything.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";

// The address as the process found it; nullopt when it had none.
std::optional<std::string> found;
// Until checksessionbus runs, desktopenvironment passes the system environment on unchanged.
bool checked = false;

using Clock = std::chrono::steady_clock;

// Hex digit value in either case, -1 for anything else: 'B' gives 11.
int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes in an address value. A '%' without two hex digits after it stays literal:
// "a%2Fb" gives "a/b", "a%2" stays "a%2".
std::string unescape(const std::string& value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hexdigit(value[i + 1]) >= 0 && hexdigit(value[i + 2]) >= 0) {
            plain += static_cast<char>(hexdigit(value[i + 1]) * 16 + hexdigit(value[i + 2]));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

struct Entry {
    std::string transport;
    std::map<std::string, std::string> keys;
};

// "unix:path=/x;tcp:host=h" gives two entries. Text without a colon is skipped, so a trailing ';'
// adds nothing. A pair without '=' is dropped, and a repeated key keeps its last value.
std::vector<Entry> entries(const std::string& address) {
    std::vector<Entry> list;
    std::size_t start = 0;
    while (start <= address.size()) {
        std::size_t end = address.find(';', start);
        if (end == std::string::npos) end = address.size();
        const std::string text = address.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        Entry entry{text.substr(0, colon), {}};
        std::size_t at = colon + 1;
        while (at < text.size()) {
            std::size_t comma = text.find(',', at);
            if (comma == std::string::npos) comma = text.size();
            const std::string pair = text.substr(at, comma - at);
            at = comma + 1;
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos) entry.keys[pair.substr(0, equals)] = unescape(pair.substr(equals + 1));
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Clamped at 0, because poll with a negative timeout would wait with no limit once the deadline
// has passed.
int remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for fd to be ready for events until the deadline; false when it was not.
bool ready(int fd, short events, Clock::time_point deadline) {
    pollfd one{fd, events, 0};
    for (;;) {
        // Retries after EINTR with the time left recomputed, so signals cannot stretch the
        // deadline.
        const int result = ::poll(&one, 1, remaining(deadline));
        if (result > 0) return true;
        if (result == 0 || errno != EINTR) return false;
    }
}

// Closes the descriptor on every return from askunix.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// One unix entry: connects, offers the bus the first line of its authentication and
// waits for any line back. A bus that closes answers too: libdbus fails at once there.
SessionBusAnswer askunix(const Entry& entry, Clock::time_point deadline) {
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    socklen_t length = 0;
    const auto path = entry.keys.find("path");
    const auto abstract = entry.keys.find("abstract");
    // A path needs room for its terminating NUL, which the length counts. An abstract name follows
    // the leading NUL left by zeroing and has no trailing NUL, so "bus" gives offset + 4.
    if (path != entry.keys.end() && path->second.size() < sizeof(peer.sun_path)) {
        std::memcpy(peer.sun_path, path->second.data(), path->second.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path->second.size() + 1);
    } else if (abstract != entry.keys.end() && abstract->second.size() + 1 < sizeof(peer.sun_path)) {
        std::memcpy(peer.sun_path + 1, abstract->second.data(), abstract->second.size());
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract->second.size());
    } else {
        return SessionBusAnswer::answers;  // a client cannot use it: libdbus says so at once
    }
    // Non-blocking, so the connect cannot wait past the deadline.
    Socket socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) return SessionBusAnswer::answers;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&peer), length) != 0) {
        // A backlog so full that it takes nobody is a bus that does not answer either.
        if (errno == EAGAIN) return SessionBusAnswer::silent;
        if (errno != EINPROGRESS) return SessionBusAnswer::absent;
        if (!ready(socket.fd, POLLOUT, deadline)) return SessionBusAnswer::silent;
    }
    // The protocol's initial NUL byte, then the uid's decimal digits hex-encoded: uid 1000 becomes
    // "31303030".
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    char digits[3];
    for (const char c : std::to_string(::getuid())) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hello += digits;
    }
    hello += "\r\n";
    if (::send(socket.fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size()))
        return SessionBusAnswer::answers;
    // Any readiness counts, including the peer closing the socket.
    if (!ready(socket.fd, POLLIN, deadline)) return SessionBusAnswer::silent;
    return SessionBusAnswer::answers;
}

}  // namespace

// All entries share one deadline. A non-unix entry ends the search as answers, and absent moves on
// to the next entry. An empty list gives absent.
SessionBusAnswer asksessionbus(const std::string& address, int limitMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (const Entry& entry : entries(address)) {
        if (entry.transport != "unix") return SessionBusAnswer::answers;
        const SessionBusAnswer answer = askunix(entry, deadline);
        if (answer != SessionBusAnswer::absent) return answer;
    }
    return SessionBusAnswer::absent;
}

void checksessionbus(int limitMs) {
    checked = true;
    const char* address = std::getenv(kVariable);
    // An empty value is kept as found, so desktopenvironment passes it on even though Qt gets
    // kNoBus.
    found = address ? std::optional<std::string>(address) : std::nullopt;
    if (!address || !*address) {
        ::setenv(kVariable, kNoBus, 1);
        return;
    }
    // Only a silent bus is hidden: an absent one is left for libdbus, which fails at once.
    if (asksessionbus(address, limitMs) != SessionBusAnswer::silent) return;
    std::fprintf(stderr, "orvela: the session bus does not answer; running without it (no accessibility)\n");
    ::setenv(kVariable, kNoBus, 1);
}

QProcessEnvironment desktopenvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!checked) return environment;
    // With no original value, the variable is removed so started programs do not inherit kNoBus.
    if (found)
        environment.insert(kVariable, QString::fromLocal8Bit(found->c_str()));
    else
        environment.remove(kVariable);
    return environment;
}

}  // namespace orvela
