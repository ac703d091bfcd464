#pragma once
// The text side of speech-dispatcher's protocol (SSIP), free of sockets and Qt so that it
// can be fuzzed: lines end in CRLF; a reply is "NNN-text" continuation lines closed by
// one "NNN text" line with the same code; events (7xx) use the same shape and may come
// between any two replies.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela::ssip {

struct Reply {
    int code = 0;
    std::vector<std::string> lines;  // the continuation lines' texts
    std::string text;                // the closing line's text
    bool event() const { return code >= 700 && code <= 799; }
};

class Parser {
public:
    // A line longer than this is not the daemon talking.
    static constexpr std::size_t kLineLimit = 4096;
    // A reply of more lines than this is not either.
    static constexpr std::size_t kReplyLines = 64;

    // Takes the bytes as they arrive; false once the stream is broken (a line that is no
    // reply line, a line too long, a reply whose lines change their code). A broken
    // parser stays broken and gives nothing more.
    bool feed(std::string_view bytes);
    // The next complete reply or event, in the order they came.
    std::optional<Reply> take();
    bool broken() const { return broken_; }

private:
    void line(std::string_view text);
    std::string line_;
    Reply partial_;
    std::deque<Reply> done_;
    bool broken_ = false;
};

enum class EventKind { indexMark, begin, end, cancel, pause, resume };

struct Event {
    EventKind kind;
    std::uint64_t message;
    std::uint64_t client;
};

// The event a 7xx reply carries: msg_id and client_id first, then the kind's own lines.
std::optional<Event> eventOf(const Reply& reply);
// The message id of "225-<id>" / "225 OK MESSAGE QUEUED".
std::optional<std::uint64_t> messageIdOf(const Reply& reply);
// A decimal number of at most 18 digits and nothing else.
std::optional<std::uint64_t> numberOf(std::string_view text);

// The data of a SPEAK command: every line end becomes CRLF, a line starting with a dot
// gets a second one, and the end mark "\r\n.\r\n" closes it.
std::string speakData(std::string_view utf8);

}  // namespace orvela::ssip
