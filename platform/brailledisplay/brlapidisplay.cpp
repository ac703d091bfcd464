#include "platform/brailledisplay/brlapidisplay.h"

#include <brlapi.h>

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
constexpr unsigned kSixDots = 0x3F;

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
        const unsigned dots = argument & kSixDots;
        return dots == 0 ? Key{Command::space} : Key{Command::dots, dots};
    }
    const brlapi_keyCode_t plain = code & (BRLAPI_KEY_TYPE_MASK | BRLAPI_KEY_CMD_BLK_MASK | BRLAPI_KEY_CMD_ARG_MASK);
    for (const auto& entry : kCommands)
        if (plain == (BRLAPI_KEY_TYPE_CMD | entry.code)) return Key{entry.command};
    return std::nullopt;
}

class BrlapiDisplay final : public Display {
public:
    BrlapiDisplay(Handle handle, std::weak_ptr<DisplayEvents> events)
        : handle_(std::move(handle)), events_(std::move(events)) {
        const int fd = brlapi__getFileDescriptor(handle_.get());
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readKeys(); });
        // The initial size comes at once; later changes come with the keys.
        size_ = brlapi__watchParameter(handle_.get(), BRLAPI_PARAM_DISPLAY_SIZE, 0, BRLAPI_PARAMF_GLOBAL,
                                       &BrlapiDisplay::sizeChanged, this, nullptr, 0);
        if (!size_) hangUp();
    }

    ~BrlapiDisplay() override {
        notifier_.reset();
        if (!lost_) {
            if (size_) brlapi__unwatchParameter(handle_.get(), size_);
            brlapi__closeConnection(handle_.get());
        }
    }

    unsigned cells() const override { return lost_ ? 0 : cells_; }

    bool claim(std::uint64_t window) override {
        if (lost_ || claimed_) return false;
        const int path = static_cast<int>(window);
        const int entered = window != 0 ? brlapi__enterTtyModeWithPath(handle_.get(), &path, 1, nullptr)
                                        : brlapi__enterTtyModeWithPath(handle_.get(), nullptr, 0, nullptr);
        if (entered < 0) return failed();
        claimed_ = true;
        // The dots of the display's keyboard come raw, not as characters of brltty's table.
        brlapi_keyCode_t passdots = BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS;
        if (brlapi__acceptKeys(handle_.get(), brlapi_rangeType_command, &passdots, 1) < 0) return failed();
        return true;
    }

    bool release() override {
        if (lost_ || !claimed_) return false;
        claimed_ = false;
        if (brlapi__leaveTtyMode(handle_.get()) < 0) return failed();
        return true;
    }

    bool claimed() const override { return claimed_ && !lost_; }

    bool write(const std::string& text, unsigned cursor) override {
        if (!claimed() || cells_ == 0 || cursor > cells_) return false;
        std::string shown = text.substr(0, cells_);
        shown.resize(cells_, ' ');
        brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        arguments.regionBegin = 1;
        arguments.regionSize = static_cast<int>(cells_);
        arguments.text = shown.c_str();
        arguments.textSize = static_cast<int>(shown.size());
        arguments.cursor = cursor == 0 ? BRLAPI_CURSOR_OFF : static_cast<int>(cursor);
        arguments.charset = "CP1250";
        if (brlapi__write(handle_.get(), &arguments) < 0) return failed();
        return true;
    }

    bool lost() const override { return lost_; }

private:
    static void sizeChanged(brlapi_param_t, brlapi_param_subparam_t, brlapi_param_flags_t, void* priv,
                            const void* data, size_t length) {
        auto* self = static_cast<BrlapiDisplay*>(priv);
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
        if (cells == self->cells_) return;
        self->cells_ = cells;
        // Reported from the next pass: the library is still inside its own call here.
        eventPump().post([events = self->events_] {
            if (const auto e = events.lock(); e && e->onSizeChanged) e->onSizeChanged();
        });
    }

    void readKeys() {
        for (;;) {
            brlapi_keyCode_t code;
            const int read = brlapi__readKey(handle_.get(), 0, &code);
            if (read == 0) return;
            if (read < 0) {
                // A size notice interrupts the read; anything else is the end of the server.
                if (brlapi_errno == BRLAPI_ERROR_LIBCERR && brlapi_libcerrno == EINTR) continue;
                hangUp();
                return;
            }
            // Answering a key may wait for speech and so handle events: it runs from the
            // next pass, never inside the library's read.
            if (const auto key = translate(code))
                eventPump().post([events = events_, key = *key] {
                    if (const auto e = events.lock(); e && e->onKey) e->onKey(key);
                });
        }
    }

    bool failed() {
        hangUp();
        return false;
    }

    // The server is gone: drop the connection now and say so from the next pass.
    void hangUp() {
        if (lost_) return;
        lost_ = true;
        claimed_ = false;
        notifier_.reset();
        brlapi__closeConnection(handle_.get());
        eventPump().post([events = events_] {
            if (const auto e = events.lock(); e && e->onLost) e->onLost();
        });
    }

    Handle handle_;
    std::weak_ptr<DisplayEvents> events_;
    std::unique_ptr<QSocketNotifier> notifier_;
    brlapi_paramCallbackDescriptor_t size_ = nullptr;
    unsigned cells_ = 0;
    bool claimed_ = false;
    bool lost_ = false;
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
        // The handle's state cannot be copied: it travels behind a shared owner.
        auto owner = std::make_shared<Handle>(std::move(handle));
        eventPump().post([owner, connected, events, done] {
            if (!connected) {
                done(nullptr);
                return;
            }
            done(std::make_unique<BrlapiDisplay>(std::move(*owner), events));
        });
    }).detach();
}

}  // namespace orvela::braille
