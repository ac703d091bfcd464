#include "platform/speechengines/speechdservice.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/files/codec.h"
#include "platform/system/eventpump.h"

namespace orvela::sapi5 {
namespace {

using Steady = std::chrono::steady_clock;

// Stream numbers of the texts a connection has queued, by message id; shared between
// the main thread, the connection's own thread and libspeechd's event thread.
struct Streams {
    std::mutex mutex;
    std::map<std::size_t, std::int32_t> byMessage;
    // Events that arrived before spd_say returned their message's id.
    std::map<std::size_t, std::vector<bool>> early;
    // Streams handed out and not yet ended, whether sent to the daemon or still waiting.
    std::set<std::int32_t> open;
    std::int32_t next = 1;
    std::weak_ptr<StreamEvents> events;
    bool reportsEnd = false;  // the end of a stream was asked for
    std::atomic<bool> lost = false;
};

// libspeechd's callbacks carry only the client id: this finds the connection's streams.
// Never destroyed: libspeechd's threads may still look here while the process exits.
std::mutex registryMutex;
std::map<std::size_t, std::weak_ptr<Streams>>& registry() {
    static auto* clients = new std::map<std::size_t, std::weak_ptr<Streams>>;
    return *clients;
}

void deliver(const std::weak_ptr<StreamEvents>& weak, std::int32_t stream, bool start) {
    eventPump().post([weak, stream, start] {
        const auto events = weak.lock();
        if (!events) return;
        const auto& handler = start ? events->onStartStream : events->onEndStream;
        if (handler) handler(stream, 0);
    });
}

// Under the streams' lock: a stream ends once, reported when its end was asked for.
void endStream(Streams& streams, std::int32_t stream) {
    if (streams.open.erase(stream) && streams.reportsEnd) deliver(streams.events, stream, false);
}

void report(std::size_t message, std::size_t client, bool start) {
    std::shared_ptr<Streams> streams;
    {
        const std::lock_guard lock(registryMutex);
        const auto found = registry().find(client);
        if (found != registry().end()) streams = found->second.lock();
    }
    if (!streams) return;
    const std::lock_guard lock(streams->mutex);
    const auto found = streams->byMessage.find(message);
    if (found == streams->byMessage.end()) {
        streams->early[message].push_back(start);
        return;
    }
    if (start) {
        deliver(streams->events, found->second, true);
        return;
    }
    endStream(*streams, found->second);
    streams->byMessage.erase(found);
}

// The daemon went away or stopped answering: no text it had will ever be reported, so
// each one ends now.
void hangUp(Streams& streams) {
    const std::lock_guard lock(streams.mutex);
    streams.lost = true;
    for (const std::int32_t stream : std::set<std::int32_t>(streams.open)) endStream(streams, stream);
    streams.byMessage.clear();
    streams.early.clear();
}

void onBegin(std::size_t message, std::size_t client, SPDNotificationType) { report(message, client, true); }
void onEnd(std::size_t message, std::size_t client, SPDNotificationType) { report(message, client, false); }

// What the connection's own thread sends, in order.
struct Command {
    enum Kind { interests, cancel, say } kind;
    std::int32_t value = 0;  // the interests, or the stream of a text
    std::string utf8;
    bool markup = false;
};

// The connection's own thread does all the talking with the daemon, so that a daemon
// that stops answering holds that thread and never the window's. A command that gets no
// answer within kAnswerLimit makes the connection lost; shutting its socket down wakes
// libspeechd's waits, so the thread comes back.
constexpr auto kAnswerLimit = std::chrono::milliseconds(1000);

struct Link {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Command> commands;
    bool opened = false;     // the open finished, well or not
    bool abandoned = false;  // nobody will take the connection: it closes itself
    std::string address;     // SPEECHD_ADDRESS when the open began
    bool stopping = false;
    bool busy = false;
    Steady::time_point busySince;
    SPDConnection* connection = nullptr;
    std::size_t client = 0;
    int wakeWatch[2] = {-1, -1};
    std::shared_ptr<Streams> streams = std::make_shared<Streams>();

    ~Link() {
        for (const int fd : wakeWatch)
            if (fd >= 0) ::close(fd);
    }
    void pokeWatch() {
        const char byte = 0;
        while (::write(wakeWatch[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    // Under the lock: the connection is lost; a command in flight is woken.
    void breakOff() {
        if (connection) ::shutdown(connection->socket, SHUT_RDWR);
    }
};

// libspeechd says nothing when the daemon hangs up, and nothing at all when it stops
// answering: this watches the socket for the one and the command in flight for the other.
void watch(const std::shared_ptr<Link>& link) {
    const int socket = link->connection->socket;
    for (;;) {
        int timeoutMs = -1;
        {
            const std::lock_guard lock(link->mutex);
            if (link->stopping) return;
            if (link->busy) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    link->busySince + kAnswerLimit - Steady::now());
                if (left.count() <= 0) {
                    link->breakOff();
                    hangUp(*link->streams);
                    return;
                }
                timeoutMs = static_cast<int>(left.count()) + 1;
            }
        }
        // Only the hang-up is asked for: the data belongs to libspeechd's own reader.
        pollfd watched[2] = {{socket, POLLRDHUP, 0}, {link->wakeWatch[0], POLLIN, 0}};
        if (::poll(watched, 2, timeoutMs) < 0 && errno != EINTR) return;
        if (watched[1].revents != 0) {
            char bytes[16];
            while (::read(link->wakeWatch[0], bytes, sizeof bytes) > 0) {
            }
        }
        if (watched[0].revents != 0) {
            hangUp(*link->streams);
            return;
        }
    }
}

// Sends one command; false when the daemon refused it or could not be reached.
bool send(Link& link, const Command& command, bool& markupMode) {
    SPDConnection* connection = link.connection;
    switch (command.kind) {
        case Command::interests: {
            const bool start = (command.value & SVEStartInputStream) != 0;
            const bool end = (command.value & SVEEndInputStream) != 0;
            auto notify = [&](SPDNotification type, bool on) {
                return on ? spd_set_notification_on(connection, type) : spd_set_notification_off(connection, type);
            };
            return notify(SPD_BEGIN, start) == 0 && notify(SPD_END, end) == 0 && notify(SPD_CANCEL, end) == 0;
        }
        case Command::cancel:
            return spd_cancel(connection) == 0;
        case Command::say: {
            if (command.markup != markupMode) {
                if (spd_set_data_mode(connection, command.markup ? SPD_DATA_SSML : SPD_DATA_TEXT)) return false;
                markupMode = command.markup;
            }
            const std::string text = command.markup ? "<speak>" + command.utf8 + "</speak>" : command.utf8;
            const int message = spd_say(connection, SPD_TEXT, text.c_str());
            if (message < 0) return false;
            Streams& streams = *link.streams;
            const std::lock_guard lock(streams.mutex);
            const auto id = static_cast<std::size_t>(message);
            bool ended = !streams.open.count(command.value);  // cut off or hung up meanwhile
            if (const auto early = streams.early.find(id); early != streams.early.end()) {
                for (const bool start : early->second) {
                    if (start && !ended) deliver(streams.events, command.value, true);
                    if (!start) ended = true;
                }
                streams.early.erase(early);
            }
            if (ended)
                endStream(streams, command.value);
            else
                streams.byMessage[id] = command.value;
            return true;
        }
    }
    return false;
}

void open(const std::shared_ptr<Link>& link) {
    // A daemon named by SPEECHD_ADDRESS is someone else's to start; only the user's own is spawned.
    const bool spawn = std::getenv("SPEECHD_ADDRESS") == nullptr;
    char* error = nullptr;
    SPDConnection* connection = spd_open2("orvela", "main", nullptr, SPD_MODE_THREADED, nullptr, spawn, &error);
    std::free(error);
    std::size_t client = 0;
    if (connection) {
        connection->callback_begin = onBegin;
        connection->callback_end = onEnd;
        connection->callback_cancel = onEnd;
        client = spd_get_client_id(connection);
    }
    std::unique_lock lock(link->mutex);
    link->opened = true;
    if (link->abandoned && connection) {
        lock.unlock();
        spd_close(connection);
        lock.lock();
        connection = nullptr;
    }
    link->connection = connection;
    link->client = client;
    if (connection) {
        const std::lock_guard registered(registryMutex);
        registry()[client] = link->streams;
    }
    link->wake.notify_all();
}

// Closes the connection and stops its reports.
void forget(Link& link) {
    spd_close(link.connection);
    const std::lock_guard lock(registryMutex);
    registry().erase(link.client);
}

void work(std::shared_ptr<Link> link) {
    // A write to a daemon that hung up fails here instead of ending the process;
    // libspeechd's own thread, started by the open, inherits this.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    open(link);
    if (!link->connection) return;
    std::thread watcher(watch, link);
    bool markupMode = false;
    std::unique_lock lock(link->mutex);
    for (;;) {
        link->wake.wait(lock, [&] { return link->stopping || !link->commands.empty(); });
        if (link->stopping) break;
        const Command command = std::move(link->commands.front());
        link->commands.pop_front();
        if (link->streams->lost) continue;
        link->busy = true;
        link->busySince = Steady::now();
        link->pokeWatch();
        lock.unlock();
        const bool answered = send(*link, command, markupMode);
        lock.lock();
        link->busy = false;
        link->pokeWatch();
        if (!answered) {
            link->breakOff();
            hangUp(*link->streams);
        }
    }
    const bool abandoned = link->abandoned;
    lock.unlock();
    watcher.join();
    if (abandoned) forget(*link);
}

class SpeechDispatcher final : public Service {
public:
    SpeechDispatcher(std::shared_ptr<Link> link, std::thread worker)
        : link_(std::move(link)), worker_(std::move(worker)) {}

    ~SpeechDispatcher() override {
        {
            const std::lock_guard lock(link_->mutex);
            link_->stopping = true;
            link_->commands.clear();
            // A command still waiting for its answer gets none now.
            if (link_->busy) link_->breakOff();
            link_->wake.notify_all();
            link_->pokeWatch();
        }
        worker_.join();
        forget(*link_);
    }

    void setEventInterests(std::int32_t interests) override {
        checkAlive();
        {
            const std::lock_guard lock(link_->streams->mutex);
            link_->streams->reportsEnd = (interests & SVEEndInputStream) != 0;
        }
        post({Command::interests, interests, {}, false});
    }

    bool lost() const override { return link_->streams->lost; }

    std::int32_t Speak(const std::string& text, int flags) override {
        checkAlive();
        if (flags & SVSFPurgeBeforeSpeak) purge();
        if (text.empty()) return 0;
        std::int32_t stream = 0;
        {
            Streams& streams = *link_->streams;
            const std::lock_guard lock(streams.mutex);
            stream = streams.next++;
            streams.open.insert(stream);
        }
        post({Command::say, stream, codec::cp1250ToUtf8(text), (flags & SVSFIsXML) != 0});
        return stream;
    }

private:
    // The texts not sent yet are dropped here and end at once; the daemon ends the others.
    void purge() {
        std::vector<std::int32_t> dropped;
        {
            const std::lock_guard lock(link_->mutex);
            auto& commands = link_->commands;
            for (auto it = commands.begin(); it != commands.end();) {
                if (it->kind == Command::say) {
                    dropped.push_back(it->value);
                    it = commands.erase(it);
                } else {
                    ++it;
                }
            }
        }
        {
            const std::lock_guard lock(link_->streams->mutex);
            for (const std::int32_t stream : dropped) endStream(*link_->streams, stream);
        }
        post({Command::cancel, 0, {}, false});
    }
    void post(Command command) {
        const std::lock_guard lock(link_->mutex);
        link_->commands.push_back(std::move(command));
        link_->wake.notify_all();
    }
    // Writing to a daemon that hung up would only fail.
    void checkAlive() const {
        if (link_->streams->lost) throw ComError(RPC_E_DISCONNECTED);
    }

    std::shared_ptr<Link> link_;
    std::thread worker_;
};

// An open still under way (a daemon being started, or one that does not answer): the
// next connection waits for it again rather than starting another.
std::mutex pendingMutex;
std::shared_ptr<Link> pendingLink;
// Never destroyed: an open that never ends must not end the process when it exits.
std::thread& pendingWorker = *new std::thread;

// The pending open went to another address than the one asked for now: it is left to
// close itself whenever it ends.
void abandonPending() {
    {
        const std::lock_guard lock(pendingLink->mutex);
        pendingLink->abandoned = true;
        pendingLink->stopping = true;
        pendingLink->wake.notify_all();
        pendingLink->pokeWatch();
    }
    pendingWorker.detach();
    pendingLink.reset();
}

}  // namespace

std::unique_ptr<Service> connectSpeechDispatcher(std::weak_ptr<StreamEvents> events) {
    const std::lock_guard pending(pendingMutex);
    const char* address = std::getenv("SPEECHD_ADDRESS");
    if (pendingLink && pendingLink->address != (address ? address : "")) abandonPending();
    if (!pendingLink) {
        auto link = std::make_shared<Link>();
        link->address = address ? address : "";
        if (::pipe2(link->wakeWatch, O_CLOEXEC | O_NONBLOCK) != 0) throw ComError(E_OUTOFMEMORY);
        pendingWorker = std::thread(work, link);
        pendingLink = std::move(link);
    }
    std::shared_ptr<Link> link = pendingLink;
    std::unique_lock lock(link->mutex);
    if (!link->wake.wait_for(lock, kAnswerLimit, [&] { return link->opened; })) throw ComError(CO_E_SERVER_EXEC_FAILURE);
    lock.unlock();
    pendingLink.reset();
    std::thread worker = std::move(pendingWorker);
    if (!link->connection) {
        worker.join();
        throw ComError(CO_E_SERVER_EXEC_FAILURE);
    }
    {
        const std::lock_guard streamsLock(link->streams->mutex);
        link->streams->events = std::move(events);
    }
    return std::make_unique<SpeechDispatcher>(std::move(link), std::move(worker));
}

}  // namespace orvela::sapi5
