#include "platform/brailledisplay/brlapidisplay.h"

#include <brlapi.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/system/eventpump.h"

namespace orvela::braille {
namespace {

// An asynchronous error of the server (a refused write) ends the connection; the library's
// own handler would abort the process.
void BRLAPI_STDCALL ignoreException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

struct HandleDeleter {
    void operator()(brlapi_handle_t* handle) const { std::free(handle); }
};
using Handle = std::unique_ptr<brlapi_handle_t, HandleDeleter>;

// brltty's commands for the keys Orvela answers.
struct CommandKey {
    brlapi_keyCode_t code;
    Command command;
};
constexpr CommandKey kCommands[] = {
    {BRLAPI_KEY_CMD_FWINLT, Command::panLeft}, {BRLAPI_KEY_CMD_FWINRT, Command::panRight},
    {BRLAPI_KEY_CMD_LNUP, Command::lineUp},    {BRLAPI_KEY_CMD_LNDN, Command::lineDown},
};
constexpr unsigned kEightDots = 0xFF;

std::optional<Key> translate(brlapi_keyCode_t code) {
    const brlapi_keyCode_t type = code & BRLAPI_KEY_TYPE_MASK;
    const auto argument = static_cast<unsigned>(code & BRLAPI_KEY_CMD_ARG_MASK);
    if (type == BRLAPI_KEY_TYPE_SYM) {
        const brlapi_keyCode_t sym = code & BRLAPI_KEY_CODE_MASK;
        if (sym == BRLAPI_KEY_SYM_LINEFEED) return Key{Command::enter};
        if (sym == ' ') return Key{Command::space};
        return std::nullopt;
    }
    const brlapi_keyCode_t command = code & BRLAPI_KEY_CMD_BLK_MASK;
    if (command == BRLAPI_KEY_CMD_ROUTE) return Key{Command::route, argument + 1};
    if (command == BRLAPI_KEY_CMD_PASSDOTS) {
        const unsigned dots = argument & kEightDots;
        return dots == 0 ? Key{Command::space} : Key{Command::dots, dots};
    }
    const brlapi_keyCode_t plain = code & (BRLAPI_KEY_TYPE_MASK | BRLAPI_KEY_CMD_BLK_MASK | BRLAPI_KEY_CMD_ARG_MASK);
    for (const auto& entry : kCommands)
        if (plain == (BRLAPI_KEY_TYPE_CMD | entry.code)) return Key{entry.command};
    return std::nullopt;
}

struct Frame {
    std::string text;
    unsigned cursor = 0;
};

// What the main thread wants of the connection and what the connection's thread tells
// back. The main thread only sets wishes and never waits for the server; the connection's
// thread alone calls the library, so a server that stops answering stalls only that thread.
struct Link {
    explicit Link(Handle h, std::weak_ptr<DisplayEvents> e) : handle(std::move(h)), events(std::move(e)) {}
    ~Link() {
        if (wake >= 0) ::close(wake);
    }

    Handle handle;
    const std::weak_ptr<DisplayEvents> events;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<unsigned> cells{0};
    std::atomic<bool> lost{false};

    std::mutex mutex;  // guards what follows
    bool closing = false;
    bool claim = false;
    std::uint64_t window = 0;
    std::optional<Frame> frame;  // to be written once, for the claim wished for

    void wakeUp() const {
        const std::uint64_t one = 1;
        (void)!::write(wake, &one, sizeof one);
    }
    // Reports to the main thread, unless the display there is already gone.
    void report(void (*what)(DisplayEvents&)) {
        const std::lock_guard lock(mutex);
        if (closing) return;
        eventPump().post([events = events, what] {
            if (const auto e = events.lock()) what(*e);
        });
    }
    void reportKey(Key key) {
        const std::lock_guard lock(mutex);
        if (closing) return;
        eventPump().post([events = events, key] {
            if (const auto e = events.lock(); e && e->onKey) e->onKey(key);
        });
    }
};

// The connection's thread: brings the server to what the main thread wished for, reads
// keys and size changes, and closes the connection once the display is let go.
class Connection {
public:
    explicit Connection(std::shared_ptr<Link> link) : link_(std::move(link)), handle_(link_->handle.get()) {}

    void serve() {
        size_ = brlapi__watchParameter(handle_, BRLAPI_PARAM_DISPLAY_SIZE, 0, BRLAPI_PARAMF_GLOBAL,
                                       &Connection::sizeChanged, this, nullptr, 0);
        bool alive = size_ != nullptr;
        while (alive) {
            bool claim = false;
            std::uint64_t window = 0;
            std::optional<Frame> frame;
            {
                const std::lock_guard lock(link_->mutex);
                if (link_->closing) break;
                claim = link_->claim;
                window = link_->window;
                frame.swap(link_->frame);
            }
            alive = follow(claim, window, frame) && readKeys() && waitForWork();
        }
        if (!alive) {
            link_->lost = true;
            link_->report([](DisplayEvents& e) { if (e.onLost) e.onLost(); });
        } else if (size_) {
            brlapi__unwatchParameter(handle_, size_);
        }
        brlapi__closeConnection(handle_);
    }

private:
    bool follow(bool claim, std::uint64_t window, const std::optional<Frame>& frame) {
        if (claimed_ && (!claim || window != window_)) {
            claimed_ = false;
            if (brlapi__leaveTtyMode(handle_) < 0) return false;
        }
        if (!claimed_ && claim) {
            const int path = static_cast<int>(window);
            const int entered = window != 0 ? brlapi__enterTtyModeWithPath(handle_, &path, 1, nullptr)
                                            : brlapi__enterTtyModeWithPath(handle_, nullptr, 0, nullptr);
            if (entered < 0) return false;
            claimed_ = true;
            window_ = window;
            // The dots of the display's keyboard come raw, not as characters of brltty's table.
            brlapi_keyCode_t passdots = BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS;
            if (brlapi__acceptKeys(handle_, brlapi_rangeType_command, &passdots, 1) < 0) return false;
        }
        if (!frame || !claimed_) return true;
        brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        arguments.regionBegin = 1;
        arguments.regionSize = static_cast<int>(frame->text.size());
        arguments.text = frame->text.c_str();
        arguments.textSize = static_cast<int>(frame->text.size());
        arguments.cursor = frame->cursor == 0 ? BRLAPI_CURSOR_OFF : static_cast<int>(frame->cursor);
        arguments.charset = "CP1250";
        return brlapi__write(handle_, &arguments) >= 0;
    }

    // Also the keys the library took in while it waited for a reply. Keys come only to a
    // client that has the display.
    bool readKeys() {
        while (claimed_) {
            brlapi_keyCode_t code;
            const int read = brlapi__readKey(handle_, 0, &code);
            if (read == 0) return true;
            if (read < 0) {
                // A size notice interrupts the read; anything else is the end of the server.
                if (brlapi_errno == BRLAPI_ERROR_LIBCERR && brlapi_libcerrno == EINTR) continue;
                return false;
            }
            if (const auto key = translate(code)) link_->reportKey(*key);
        }
        return true;
    }

    // Until the server sends something or the main thread wishes something new.
    bool waitForWork() {
        pollfd fds[] = {{brlapi__getFileDescriptor(handle_), POLLIN | POLLRDHUP, 0}, {link_->wake, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0)
            if (errno != EINTR) return false;
        // The server hung up: what it sent last is read before the end is told.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLRDHUP)) {
            readKeys();
            return false;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            (void)!::read(link_->wake, &count, sizeof count);
        }
        return true;
    }

    static void sizeChanged(brlapi_param_t, brlapi_param_subparam_t, brlapi_param_flags_t, void* priv,
                            const void* data, size_t length) {
        auto* self = static_cast<Connection*>(priv);
        if (length < sizeof(brlapi_param_displaySize_t)) return;
        brlapi_param_displaySize_t size;
        std::memcpy(&size, data, sizeof size);
        // brltty 6.5 sends the later values in network byte order (the first one comes in
        // the host's): no display has 65536 cells.
        if (size.columns > 0xFFFF || size.rows > 0xFFFF) {
            size.columns = ntohl(size.columns);
            size.rows = ntohl(size.rows);
        }
        const unsigned cells = size.rows == 0 ? 0 : size.columns;
        if (self->link_->cells.exchange(cells) == cells) return;
        self->link_->report([](DisplayEvents& e) { if (e.onSizeChanged) e.onSizeChanged(); });
    }

    std::shared_ptr<Link> link_;
    brlapi_handle_t* handle_;
    brlapi_paramCallbackDescriptor_t size_ = nullptr;
    bool claimed_ = false;
    std::uint64_t window_ = 0;
};

// The main thread's side: every call returns at once.
class BrlapiDisplay final : public Display {
public:
    explicit BrlapiDisplay(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    ~BrlapiDisplay() override {
        {
            const std::lock_guard lock(link_->mutex);
            link_->closing = true;
        }
        link_->wakeUp();
    }

    unsigned cells() const override { return lost() ? 0 : link_->cells.load(); }

    bool claim(std::uint64_t window) override {
        if (lost() || claimed_) return false;
        claimed_ = true;
        wish(true, window);
        return true;
    }

    bool release() override {
        if (lost() || !claimed_) return false;
        claimed_ = false;
        wish(false, 0);
        return true;
    }

    bool claimed() const override { return claimed_ && !lost(); }

    bool write(const std::string& text, unsigned cursor) override {
        const unsigned width = cells();
        if (!claimed() || width == 0 || cursor > width) return false;
        std::string shown = text.substr(0, width);
        shown.resize(width, ' ');
        {
            const std::lock_guard lock(link_->mutex);
            link_->frame = Frame{std::move(shown), cursor};
        }
        link_->wakeUp();
        return true;
    }

    bool lost() const override { return link_->lost; }

private:
    void wish(bool claim, std::uint64_t window) {
        {
            const std::lock_guard lock(link_->mutex);
            link_->claim = claim;
            link_->window = window;
            link_->frame.reset();  // what was written belongs to the claim before
        }
        link_->wakeUp();
    }

    std::shared_ptr<Link> link_;
    bool claimed_ = false;
};

}  // namespace

void connectBrlapi(std::weak_ptr<DisplayEvents> events, Connected done) {
    // A server that hangs up must fail a write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread([events = std::move(events), done = std::move(done)]() mutable {
        Handle handle(static_cast<brlapi_handle_t*>(std::malloc(brlapi_getHandleSize())));
        bool connected = false;
        if (handle) {
            connected = brlapi__openConnection(handle.get(), nullptr, nullptr) >= 0;
            // Set after opening, which puts the library's own handler in place.
            if (connected) brlapi__setExceptionHandler(handle.get(), ignoreException);
        }
        if (!connected) {
            eventPump().post([done] { done(nullptr); });
            return;
        }
        auto link = std::make_shared<Link>(std::move(handle), events);
        // Travels behind a shared owner, as a task must be copyable: dropped unrun, it
        // still lets the connection go.
        auto display = std::make_shared<std::unique_ptr<Display>>(std::make_unique<BrlapiDisplay>(link));
        eventPump().post([display, done] { done(std::move(*display)); });
        display.reset();
        // This thread stays the connection's own until the display is let go.
        Connection(std::move(link)).serve();
    }).detach();
}

}  // namespace orvela::braille
