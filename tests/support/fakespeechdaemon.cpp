/*
 * Serves a speech-dispatcher (SSIP) style protocol on a Unix socket from a background thread. Each
 * accepted connection becomes a Client: its CRLF-ended lines are answered from kReplies, and its
 * SPEAK data up to a line holding only "." is recorded as a text. That text is answered with a
 * message number and, when notifications are on, BEGIN and END event blocks. The test thread
 * scripts faults for upcoming connections with misbehave(), chooses how texts end with setEnds(),
 * and pauses all serving with hold() and release(). Fields shared by the two threads are read and
 * written under mutex_, and wake() writes to a pipe to break the thread's poll.
 */
#include "support/fakespeechdaemon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orvela::testing {
namespace {

// A line matches an entry when it begins with the command's words; the entry's step tells which
// reply a connection's plan may replace.
struct CommandReply {
    const char* command;  // the command's opening words, as the client sends them
    FakeSpeechDaemon::Step step;
    const char* reply;
};

const CommandReply kReplies[] = {
    {"SET self CLIENT_NAME ", FakeSpeechDaemon::Step::clientName, "208 OK CLIENT NAME SET\r\n"},
    {"SET self NOTIFICATION ", FakeSpeechDaemon::Step::notification, "220 OK NOTIFICATION SET\r\n"},
    {"SET self PRIORITY ", FakeSpeechDaemon::Step::priority, "202 OK PRIORITY SET\r\n"},
    {"SET self SSML_MODE ", FakeSpeechDaemon::Step::ssmlMode, "219 OK SSML MODE SET\r\n"},
    {"SPEAK", FakeSpeechDaemon::Step::speak, "230 OK RECEIVING DATA\r\n"},
    {"CANCEL self", FakeSpeechDaemon::Step::cancel, "213 OK CANCELED\r\n"},
};

// For example, event(701, 3, "BEGIN") gives "701-3\r\n701-1\r\n701 BEGIN\r\n": the message number,
// a fixed line of 1, then the final line.
std::string event(int code, int message, const char* text) {
    const std::string number = std::to_string(code);
    return number + "-" + std::to_string(message) + "\r\n" + number + "-1\r\n" + number + " " + text + "\r\n";
}

}  // namespace

struct FakeSpeechDaemon::Client {
    int fd = -1;
    std::optional<Plan> plan;
    std::string buffer;
    bool data = false;  // between SPEAK and the end mark
    std::string text;
    // Switched by SET self NOTIFICATION; while it is off, spoken texts get no events.
    bool notifications = false;
    // A silent client is still read, so its socket keeps draining, but its lines go unanswered.
    bool silent = false;
    // A closed client is closed and dropped at the end of the thread's current pass.
    bool closed = false;
    std::vector<int> speaking;  // begun, ended only by a cancel
};

FakeSpeechDaemon::FakeSpeechDaemon(std::string socketPath)
    : path_(socketPath.empty() ? dir_.filePath("speechd.sock").toStdString() : std::move(socketPath)) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    std::strncpy(name.sun_path, path_.c_str(), sizeof name.sun_path - 1);
    // The wake pipe's non-blocking read end lets the thread drain it without blocking.
    const bool listening = ::bind(listener_, reinterpret_cast<const sockaddr*>(&name), sizeof name) == 0 &&
                           ::listen(listener_, 16) == 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0;
    if (!listening) throw std::runtime_error("the stand-in speech daemon cannot listen on " + path_);
    thread_ = std::thread([this] { run(); });
}

FakeSpeechDaemon::~FakeSpeechDaemon() {
    {
        const std::lock_guard lock(mutex_);
        // stopping_ is set under the lock and then wake() is called, so the blocked poll returns
        // and the loop sees the flag.
        stopping_ = true;
    }
    wake();
    thread_.join();
    // The descriptors are closed only after the thread has been joined, so it never polls a closed
    // descriptor.
    for (const int fd : {listener_, wake_[0], wake_[1]}) ::close(fd);
    ::unlink(path_.c_str());
}

void FakeSpeechDaemon::misbehave(Step step, Fault fault, int connections) {
    const std::lock_guard lock(mutex_);
    // Queues one plan per future connection, taken in the order connections are accepted; with
    // connections = 3, the next three connections each get this fault once.
    for (int i = 0; i < connections; ++i) plans_.push_back({step, fault});
}

void FakeSpeechDaemon::setEnds(Ends ends) {
    const std::lock_guard lock(mutex_);
    ends_ = ends;
}

void FakeSpeechDaemon::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeSpeechDaemon::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Wakes the thread so that it polls the listener and the clients again.
    wake();
}

int FakeSpeechDaemon::connections() const {
    const std::lock_guard lock(mutex_);
    return connections_;
}

int FakeSpeechDaemon::answers() const {
    const std::lock_guard lock(mutex_);
    return answers_;
}

std::vector<std::string> FakeSpeechDaemon::texts() const {
    const std::lock_guard lock(mutex_);
    return texts_;
}

std::vector<std::string> FakeSpeechDaemon::commands() const {
    const std::lock_guard lock(mutex_);
    return commands_;
}

void FakeSpeechDaemon::wake() {
    const char byte = 0;
    // Retries only on EINTR; if the pipe is full, the thread is already due to wake.
    while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
}

void FakeSpeechDaemon::run() {
    // Clients are touched only by this thread, so they need no lock.
    std::list<Client> clients;
    for (;;) {
        bool held = false;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) break;
            held = held_;
        }
        // Held, it accepts nothing either: a connection waits in the listener's backlog.
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
        if (!held) {
            watched.push_back({listener_, POLLIN, 0});
            for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
        }
        // Polls without a timeout, so only the wake pipe or socket activity can end the wait.
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
        if (watched[0].revents) {
            char bytes[64];
            while (::read(wake_[0], bytes, sizeof bytes) > 0) {
            }
        }
        // Held while it waited: what came meanwhile waits too.
        {
            const std::lock_guard lock(mutex_);
            // Both the earlier value and the current one count. Skipping while held also means
            // watched[1] is never read when only the pipe was polled.
            if (held_ || held) continue;
        }
        if (watched[1].revents) {
            Client client;
            client.fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client.fd >= 0) {
                const std::lock_guard lock(mutex_);
                ++connections_;
                if (!plans_.empty()) {
                    client.plan = plans_.front();
                    plans_.pop_front();
                }
                // An accept fault closes the connection at once, before any command is read.
                if (client.plan && client.plan->step == Step::accept) {
                    ::close(client.fd);
                } else {
                    clients.push_back(std::move(client));
                }
            }
        }
        // Every client is served on each pass; those with nothing to read see EAGAIN and are left
        // as they are.
        for (Client& client : clients) serve(client);
        clients.remove_if([](const Client& client) {
            if (client.closed) ::close(client.fd);
            return client.closed;
        });
    }
    for (const Client& client : clients) ::close(client.fd);
}

void FakeSpeechDaemon::serve(Client& client) {
    char bytes[4096];
    const ssize_t got = ::recv(client.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    // recv returns 0 when the peer has closed its end.
    if (got == 0) {
        client.closed = true;
        return;
    }
    if (got < 0) {
        // EAGAIN, EWOULDBLOCK or EINTR only means nothing has arrived yet.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.closed = true;
        return;
    }
    client.buffer.append(bytes, static_cast<std::size_t>(got));
    for (;;) {
        const auto end = client.buffer.find("\r\n");
        // Once a fault has closed the client, any lines still buffered are dropped.
        if (end == std::string::npos || client.closed) return;
        const std::string line = client.buffer.substr(0, end);
        client.buffer.erase(0, end + 2);
        if (!client.silent) onLine(client, line);
    }
}

void FakeSpeechDaemon::onLine(Client& client, const std::string& line) {
    if (client.data) {
        if (line != ".") {
            if (!client.text.empty()) client.text += "\n";
            // Undoes the dot-stuffing of data lines, so "..x" becomes ".x"; the lines of a text
            // are joined with "\n".
            client.text += !line.empty() && line[0] == '.' ? line.substr(1) : line;
            return;
        }
        client.data = false;
        int message = 0;
        Ends ends;
        {
            const std::lock_guard lock(mutex_);
            texts_.push_back(client.text);
            // Message numbers are shared by all connections and rise with every text.
            message = nextMessage_++;
            ends = ends_;
        }
        client.text.clear();
        const std::string id = std::to_string(message);
        // In beforeReply mode, both events are written directly, ahead of the queued reply and
        // outside reply(), so no plan can change them.
        if (ends == Ends::beforeReply && client.notifications)
            write(client, event(701, message, "BEGIN") + event(702, message, "END"));
        reply(client, Step::data, "225-" + id + "\r\n225 OK MESSAGE QUEUED\r\n");
        // No events follow for a client that a fault has silenced or closed, or one with
        // notifications off.
        if (client.silent || client.closed || !client.notifications) return;
        if (ends == Ends::beforeReply) return;
        if (ends == Ends::automatic)
            reply(client, Step::events, event(701, message, "BEGIN") + event(702, message, "END"));
        else {
            // In manual mode, only BEGIN is sent; the message stays in speaking until a CANCEL
            // reports it.
            client.speaking.push_back(message);
            reply(client, Step::events, event(701, message, "BEGIN"));
        }
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // Records every command line, unknown ones included, but not the data lines of a text.
        commands_.push_back(line);
    }
    for (const auto& known : kReplies) {
        if (line.rfind(known.command, 0) != 0) continue;
        // Notifications count as on when " on" appears anywhere in the line.
        if (known.step == Step::notification) client.notifications = line.find(" on") != std::string::npos;
        if (known.step == Step::speak) client.data = true;
        std::string normal = known.reply;
        if (known.step == Step::cancel) {
            std::string canceled;
            // Each message still speaking gets a 703 CANCELED event ahead of the cancel's own
            // reply.
            for (const int message : client.speaking) canceled += event(703, message, "CANCELED");
            client.speaking.clear();
            normal = canceled + normal;
        }
        reply(client, known.step, normal);
        return;
    }
    // Unknown commands get this answer directly, so no plan applies to them.
    write(client, "500 ERR INVALID COMMAND\r\n");
}

// The normal reply, unless this connection's plan says otherwise at this step.
void FakeSpeechDaemon::reply(Client& client, Step step, const std::string& normal) {
    // A plan acts once, at its step only, and is reset afterwards.
    if (!client.plan || client.plan->step != step) {
        write(client, normal);
        return;
    }
    const Fault fault = client.plan->fault;
    client.plan.reset();
    // Finds the CRLF that ends the next-to-last line by starting the search before the trailing
    // CRLF. For "225-4\r\n225 OK MESSAGE QUEUED\r\n" it is 5, so a truncated reply is "225-4\r\n";
    // a one-line reply has no such CRLF.
    const auto lastLine = normal.rfind("\r\n", normal.size() - 3);
    switch (fault) {
        case Fault::close:
            // The events are the whole answer at their step: none of them is sent.
            if (step != Step::events) write(client, normal);
            client.closed = true;
            return;
        case Fault::closeMidLine:
            // Sends only the reply's first two characters before closing.
            write(client, normal.substr(0, 2));
            client.closed = true;
            return;
        case Fault::silence:
            // Nothing is sent, and every later line on this connection is ignored.
            client.silent = true;
            return;
        case Fault::garbage:
            write(client, "\x01\xfe ?? garbage \x7f\r\n");
            return;
        case Fault::truncated:
            // Leaves off the reply's last line, or only the CRLF of a one-line reply, then ignores
            // the client.
            write(client, lastLine == std::string::npos ? normal.substr(0, normal.size() - 2) : normal.substr(0, lastLine + 2));
            client.silent = true;
            return;
        case Fault::wrongCode:
            // Keeps the reply but replaces its three-digit code with 299.
            write(client, "299" + normal.substr(3));
            return;
        case Fault::refuse:
            write(client, "409 ERR NOT ALLOWED\r\n");
            return;
        case Fault::strangerEvent:
            // An END event for message 99999 is sent ahead of the normal reply.
            write(client, event(702, 99999, "END") + normal);
            return;
    }
}

void FakeSpeechDaemon::write(Client& client, const std::string& bytes) {
    {
        const std::lock_guard lock(mutex_);
        // Each write counts once, whatever it holds, including garbage and event blocks.
        ++answers_;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Loops over partial sends; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and any
        // failure other than EINTR closes the client.
        const ssize_t result = ::send(client.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) {
            client.closed = true;
            return;
        }
        sent += static_cast<std::size_t>(result);
    }
}

}  // namespace orvela::testing
