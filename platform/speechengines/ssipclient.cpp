#include "platform/speechengines/ssipclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/codecbytes.h"
#include "platform/speechengines/ssipparse.h"
#include "platform/speechengines/textlimit.h"
#include "platform/system/eventpump.h"
#include "platform/system/sessionbus.h"

namespace orvela::desktopspeech {
namespace {

// The program's own text for a service it cannot use.
const std::string kFailureMessage = "Server execution failed";
// Events that may come before the reply naming their message.
constexpr std::size_t kEarlyEvents = 16;
// Messages already completed here whose last event may still come.
constexpr std::size_t kForgotten = 256;
constexpr int kConnectRetryMs = 100;

struct Address {
    bool local = true;  // a unix socket, else TCP on this machine
    std::string path;
    std::string host;
    int port = 6560;
    bool spawn = false;  // the user's own daemon: started when not running
};

std::optional<Address> addressFromEnvironment() {
    Address address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    address.path = runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(::getuid());
    address.path += "/speech-dispatcher/speechd.sock";
    const char* given = std::getenv("SPEECHD_ADDRESS");
    if (!given || !*given) {
        address.spawn = true;
        return address;
    }
    const std::string text = given;
    const auto colon = text.find(':');
    const std::string method = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (method == "unix_socket") {
        if (!rest.empty()) address.path = rest;
        return address;
    }
    if (method != "inet_socket") return std::nullopt;
    address.local = false;
    const auto portColon = rest.rfind(':');
    address.host = rest.substr(0, portColon);
    if (portColon != std::string::npos) {
        const auto port = ssip::numberOf(rest.substr(portColon + 1));
        if (!port || *port == 0 || *port > 65535) return std::nullopt;
        address.port = static_cast<int>(*port);
    }
    if (address.host.empty() || address.host == "localhost") address.host = "127.0.0.1";
    return address;
}

struct Text {
    std::string utf8;
    bool markup = false;
    TextDone done;
    int limitMs = 0;
    std::optional<std::uint64_t> message;
    bool finished = false;
};

struct Command {
    enum Kind { setting, speak, cancel } kind = setting;
    std::string line;  // without its line end
    int expect = 0;    // the code of a well answered command
    std::shared_ptr<Text> text;
    std::optional<bool> ssml;  // the mode a SSML_MODE setting switches to
    bool readyAfter = false;   // the last command of the greeting
};

Command setting(std::string line, int expect) { return {Command::setting, std::move(line), expect, nullptr, {}, false}; }

// What a new connection says first: who it is, that it wants the events, and that its
// texts queue behind each other (priority "text" would cut the one being spoken off).
std::vector<Command> greeting() {
    std::vector<Command> commands{setting("SET self CLIENT_NAME orvela:orvela:main", 208),
                                  setting("SET self NOTIFICATION ALL on", 220),
                                  setting("SET self PRIORITY message", 202)};
    commands.back().readyAfter = true;
    return commands;
}

// The socket and its watchers. The descriptor is closed here once, after its watchers
// are off, and never touched again.
class Connection {
public:
    explicit Connection(int fd) : fd_(fd), read_(fd, QSocketNotifier::Read), write_(fd, QSocketNotifier::Write) {
        read_.setEnabled(false);
        write_.setEnabled(false);
    }
    ~Connection() {
        read_.setEnabled(false);
        write_.setEnabled(false);
        ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd() const { return fd_; }
    QSocketNotifier& readable() { return read_; }
    QSocketNotifier& writable() { return write_; }

private:
    int fd_;
    QSocketNotifier read_;
    QSocketNotifier write_;
};

class SsipClient final : public Service {
public:
    explicit SsipClient(Listener listener) : listener_(std::move(listener)) {
        for (QTimer* timer : {&deadline_, &retry_, &textLimit_}) timer->setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, [this] { onDeadline(); });
        QObject::connect(&retry_, &QTimer::timeout, [this] { onRetry(); });
        QObject::connect(&textLimit_, &QTimer::timeout, [this] { onTextLimit(); });
        startConnecting();
    }

    ~SsipClient() override {
        alive_.reset();
        connection_.reset();
        for (const auto& text : std::deque<std::shared_ptr<Text>>(texts_)) finish(text, TextEnd::cutoff);
    }

    void say(const std::string& text, bool markup, TextDone done) override {
        auto entry = std::make_shared<Text>();
        entry->utf8 = codec::cp1250ToUtf8(text);
        entry->markup = markup;
        entry->done = std::move(done);
        entry->limitMs = textTimeLimitMs(text, markup);
        texts_.push_back(entry);
        commands_.push_back({Command::speak, "SPEAK", 230, entry, {}, false});
        if (state_ == State::down)
            startConnecting();
        else
            sendNext();
    }

    void cancel() override {
        for (const auto& text : std::deque<std::shared_ptr<Text>>(texts_)) finish(text, TextEnd::cutoff);
        std::erase_if(commands_, [](const Command& command) { return command.kind == Command::speak; });
        if (state_ == State::down || state_ == State::connecting) return;
        const bool queued = std::any_of(commands_.begin(), commands_.end(),
                                        [](const Command& command) { return command.kind == Command::cancel; });
        if (!queued) commands_.push_back({Command::cancel, "CANCEL self", 213, nullptr, {}, false});
        sendNext();
    }

    void retry() override {
        if (state_ == State::down && sinceAttempt_.elapsed() >= kRetryMs) startConnecting();
    }

    bool answering() const override { return state_ == State::ready; }

private:
    enum class State { connecting, greeting, ready, down };

    // --- connecting

    void startConnecting() {
        retry_.stop();
        sinceAttempt_.start();
        state_ = State::connecting;
        spawn_ = Spawn::none;
        address_ = addressFromEnvironment();
        if (!address_) {
            fail();
            return;
        }
        deadline_.start(kAnswerMs);
        tryConnect();
    }

    void tryConnect() {
        const int fd = ::socket(address_->local ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            fail();
            return;
        }
        connection_ = std::make_unique<Connection>(fd);
        int result = -1;
        if (address_->local) {
            sockaddr_un name{};
            name.sun_family = AF_UNIX;
            if (address_->path.size() >= sizeof name.sun_path) {
                fail();
                return;
            }
            std::memcpy(name.sun_path, address_->path.c_str(), address_->path.size() + 1);
            result = ::connect(fd, reinterpret_cast<const sockaddr*>(&name), sizeof name);
        } else {
            sockaddr_in name{};
            name.sin_family = AF_INET;
            name.sin_port = htons(static_cast<std::uint16_t>(address_->port));
            if (::inet_pton(AF_INET, address_->host.c_str(), &name.sin_addr) != 1 ||
                (ntohl(name.sin_addr.s_addr) >> 24) != 127) {
                fail();
                return;
            }
            result = ::connect(fd, reinterpret_cast<const sockaddr*>(&name), sizeof name);
        }
        const int error = result == 0 ? 0 : errno;
        if (result == 0) {
            connected();
        } else if (error == EINPROGRESS) {
            QObject::connect(&connection_->writable(), &QSocketNotifier::activated, [this] { onConnectDone(); });
            connection_->writable().setEnabled(true);
        } else {
            notThere(error);
        }
    }

    void onConnectDone() {
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(connection_->fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        connection_->writable().setEnabled(false);
        QObject::disconnect(&connection_->writable(), nullptr, nullptr, nullptr);
        if (error == 0)
            connected();
        else
            notThere(error);
    }

    // Nobody listens (yet): the user's own daemon is started once per connection, and a
    // daemon being started is waited for until it answers or kStartMs has passed.
    void notThere(int error) {
        connection_.reset();
        const bool absent = error == ENOENT || error == ECONNREFUSED;
        if (absent && address_->spawn && spawn_ == Spawn::none) startDaemon();
        if (error == EAGAIN || (absent && spawn_ == Spawn::starting)) {
            QTimer::singleShot(kConnectRetryMs, guard(), [this, attempt = attempt_] {
                if (attempt == attempt_ && state_ == State::connecting && !connection_) tryConnect();
            });
            return;
        }
        fail();
    }

    void startDaemon() {
        spawn_ = Spawn::starting;
        deadline_.start(kStartMs);
        const char* command = std::getenv("SPEECHD_CMD");
        auto* process = new QProcess;
        process->setProgram(QString::fromLocal8Bit(command && *command ? command : "/usr/bin/speech-dispatcher"));
        process->setArguments({"--spawn", "--communication-method", "unix_socket", "--socket-path",
                               QString::fromLocal8Bit(address_->path.c_str())});
        process->setProcessEnvironment(desktopenvironment());
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        // The starter ends once the daemon runs on its own; it outlives this client if need be.
        auto ended = [this, process, attempt = attempt_, alive = std::weak_ptr<char>(alive_)](bool started) {
            process->deleteLater();
            if (!alive.lock() || attempt != attempt_ || spawn_ != Spawn::starting) return;
            // A daemon that would not start: what the next connection finds decides.
            if (!started) spawn_ = Spawn::refused;
        };
        QObject::connect(process, &QProcess::finished, [ended](int code, QProcess::ExitStatus status) {
            ended(code == 0 && status == QProcess::NormalExit);
        });
        QObject::connect(process, &QProcess::errorOccurred, [ended](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) ended(false);
        });
        process->start();
    }

    void connected() {
        ++attempt_;
        state_ = State::greeting;
        ssml_ = false;
        QObject::connect(&connection_->readable(), &QSocketNotifier::activated, [this] { onReadable(); });
        QObject::connect(&connection_->writable(), &QSocketNotifier::activated, [this] { flush(); });
        connection_->readable().setEnabled(true);
        deadline_.stop();
        const auto hello = greeting();
        commands_.insert(commands_.begin(), hello.begin(), hello.end());
        sendNext();
    }

    // --- talking

    void sendNext() {
        if (inFlight_ || !connection_ || (state_ != State::greeting && state_ != State::ready)) return;
        while (!commands_.empty()) {
            Command command = std::move(commands_.front());
            commands_.pop_front();
            if (command.kind == Command::speak && command.text->finished) continue;
            if (command.kind == Command::speak && command.text->markup != ssml_) {
                Command mode = setting(command.text->markup ? "SET self SSML_MODE on" : "SET self SSML_MODE off", 219);
                mode.ssml = command.text->markup;
                commands_.push_front(std::move(command));
                command = std::move(mode);
            }
            // In flight before it is sent: the send may find the connection gone and fail.
            inFlight_ = std::move(command);
            send(inFlight_->line + "\r\n");
            return;
        }
    }

    // Each step waits at most kAnswerMs for its answer.
    void send(const std::string& bytes) {
        outbox_ += bytes;
        ++step_;
        deadline_.start(kAnswerMs);
        flush();
    }

    void flush() {
        while (connection_ && !outbox_.empty()) {
            const ssize_t sent = ::send(connection_->fd(), outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                outbox_.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                connection_->writable().setEnabled(true);
                return;
            }
            fail();
            return;
        }
        if (connection_) connection_->writable().setEnabled(false);
    }

    void onReadable() {
        bool ended = false;
        char bytes[4096];
        while (connection_) {
            const ssize_t got = ::recv(connection_->fd(), bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0) {
                if (!parser_.feed(std::string_view(bytes, static_cast<std::size_t>(got)))) {
                    fail();
                    return;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        const Connection* current = connection_.get();
        while (current && connection_.get() == current) {
            auto reply = parser_.take();
            if (!reply) break;
            onReply(*reply);
        }
        if (ended && connection_.get() == current) fail();
    }

    void onReply(const ssip::Reply& reply) {
        if (reply.event()) {
            onEvent(reply);
            return;
        }
        if (!inFlight_ || reply.code != inFlight_->expect) {
            fail();  // refused, a wrong code, or a reply to nothing
            return;
        }
        deadline_.stop();
        Command command = std::move(*inFlight_);
        inFlight_.reset();
        switch (command.kind) {
            case Command::setting:
                if (command.ssml) ssml_ = *command.ssml;
                if (command.readyAfter) becomeReady();
                break;
            case Command::speak:
                if (command.expect == 230) {
                    command.expect = 225;
                    const Text& text = *command.text;
                    const std::string data = ssip::speakData(text.markup ? "<speak>" + text.utf8 + "</speak>" : text.utf8);
                    inFlight_ = std::move(command);
                    send(data);
                    return;
                }
                if (!accepted(command.text, reply)) return;
                break;
            case Command::cancel:
                break;
        }
        sendNext();
    }

    bool accepted(const std::shared_ptr<Text>& text, const ssip::Reply& reply) {
        const auto id = ssip::messageIdOf(reply);
        if (!id || byMessage_.count(*id)) {
            fail();
            return false;
        }
        text->message = *id;
        byMessage_[*id] = text;
        forgetOldest();
        std::vector<ssip::Event> early;
        early.swap(early_);
        // Those of other messages are nobody's here (see onEvent).
        for (const auto& event : early)
            if (event.message == *id) apply(text, event.kind);
        armHead();
        return true;
    }

    void onEvent(const ssip::Reply& reply) {
        const auto event = ssip::eventOf(reply);
        if (!event) {
            fail();
            return;
        }
        if (const auto found = byMessage_.find(event->message); found != byMessage_.end()) {
            apply(found->second, event->kind);
            return;
        }
        // The daemon may report a message's start before the reply that names it.
        const bool awaitingId = inFlight_ && inFlight_->kind == Command::speak && inFlight_->expect == 225;
        if (awaitingId && early_.size() < kEarlyEvents) early_.push_back(*event);
        // Otherwise it is no message of this client's: the daemon reports the messages of a
        // connection that closed mid-text to the next connection that takes its place, and
        // a message completed here long ago may still report. Nothing to do.
    }

    // By value: the map's entry may go while the text is still needed.
    void apply(std::shared_ptr<Text> text, ssip::EventKind kind) {
        switch (kind) {
            case ssip::EventKind::begin:
                if (!text->finished && armedFor_.lock() == text) textLimit_.start(text->limitMs);
                return;
            case ssip::EventKind::end:
            case ssip::EventKind::cancel:
                byMessage_.erase(*text->message);
                finish(text, kind == ssip::EventKind::end ? TextEnd::spoken : TextEnd::cutoff);
                return;
            default:
                return;
        }
    }

    // A message completed here early (cut off, or past its limit) is remembered for its
    // late events, but not for ever.
    void forgetOldest() {
        for (auto it = byMessage_.begin(); byMessage_.size() > kForgotten && it != byMessage_.end();) {
            it = it->second->finished ? byMessage_.erase(it) : std::next(it);
        }
    }

    void becomeReady() {
        state_ = State::ready;
        retryMs_ = kRetryMs;
        if (!failureReported_) return;
        failureReported_ = false;
        post([this] {
            if (listener_.answering) listener_.answering();
        });
    }

    // --- limits and failure

    void onDeadline() {
        if (state_ == State::connecting) {
            fail();
            return;
        }
        // The answer may wait unread behind a main thread that was busy.
        const auto step = step_;
        onReadable();
        if (step == step_ && inFlight_ && state_ != State::down) fail();
    }

    void onTextLimit() {
        // Its end may wait unread behind a main thread that was busy.
        if (connection_) onReadable();
        if (auto text = armedFor_.lock(); text && !textLimit_.isActive()) finish(text, TextEnd::failed);
    }

    // The oldest text the daemon has taken runs on its time limit; the next one starts
    // on its own when this one completes.
    void armHead() {
        std::shared_ptr<Text> head = texts_.empty() ? nullptr : texts_.front();
        if (head && !head->message) head = nullptr;
        if (head == armedFor_.lock() && (head == nullptr || textLimit_.isActive())) return;
        armedFor_ = head;
        if (head)
            textLimit_.start(head->limitMs);
        else
            textLimit_.stop();
    }

    void finish(std::shared_ptr<Text> text, TextEnd end) {
        if (text->finished) return;
        text->finished = true;
        std::erase(texts_, text);
        if (text->done) eventPump().post([done = std::move(text->done), end] { done(end); });
        text->done = nullptr;
        if (alive_) armHead();
    }

    void fail() {
        connection_.reset();
        parser_ = {};
        outbox_.clear();
        commands_.clear();
        inFlight_.reset();
        early_.clear();
        byMessage_.clear();
        deadline_.stop();
        ++attempt_;
        state_ = State::down;
        if (!failureReported_) {
            failureReported_ = true;
            post([this] {
                if (listener_.failed) listener_.failed(kFailureMessage);
            });
        }
        for (const auto& text : std::deque<std::shared_ptr<Text>>(texts_)) finish(text, TextEnd::failed);
        retry_.start(retryMs_);
        retryMs_ = std::min(retryMs_ * 2, kRetryMaxMs);
    }

    void onRetry() {
        if (state_ == State::down) startConnecting();
    }

    // Runs task on the main thread later, unless this client is gone by then.
    void post(std::function<void()> task) {
        eventPump().post([alive = std::weak_ptr<char>(alive_), task = std::move(task)] {
            if (alive.lock()) task();
        });
    }
    // A context for Qt's delayed calls that ends with this client.
    QObject* guard() { return &context_; }

    enum class Spawn { none, starting, refused };

    Listener listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    QObject context_;
    State state_ = State::connecting;
    std::optional<Address> address_;
    Spawn spawn_ = Spawn::none;
    std::unique_ptr<Connection> connection_;
    ssip::Parser parser_;
    std::string outbox_;
    std::deque<Command> commands_;
    std::optional<Command> inFlight_;
    std::uint64_t step_ = 0;
    std::uint64_t attempt_ = 0;
    bool ssml_ = false;
    bool failureReported_ = false;
    int retryMs_ = kRetryMs;
    std::deque<std::shared_ptr<Text>> texts_;  // not completed, in the order handed over
    std::map<std::uint64_t, std::shared_ptr<Text>> byMessage_;
    std::vector<ssip::Event> early_;
    std::weak_ptr<Text> armedFor_;
    QTimer deadline_;
    QTimer retry_;
    QElapsedTimer sinceAttempt_;
    QTimer textLimit_;
};

}  // namespace

std::unique_ptr<Service> openSsip(Listener listener) { return std::make_unique<SsipClient>(std::move(listener)); }

}  // namespace orvela::desktopspeech
