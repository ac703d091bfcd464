/*
 * Splits the daemon's byte stream into lines, groups the lines into replies by their three-digit
 * code, and queues each finished reply for take(). feed drives line, which builds partial_ and
 * pushes it onto done_. Any malformed line sets broken_, after which feed discards everything
 * buffered and returns false. The free helpers then read numbers out of finished replies and build
 * the data of a SPEAK command.
 */
#include "platform/speechengines/ssipparse.h"

#include <array>
#include <utility>

namespace orvela::ssip {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct EventCode {
    int code;
    EventKind kind;
    std::size_t lines;  // msg_id, client_id and the kind's own
};

// The closing line's text is not read: the code says what happened.
constexpr std::array<EventCode, 6> kEvents{{
    {700, EventKind::indexMark, 3},
    {701, EventKind::begin, 2},
    {702, EventKind::end, 2},
    {703, EventKind::cancel, 2},
    {704, EventKind::pause, 2},
    {705, EventKind::resume, 2},
}};

}  // namespace

// Each pass appends the text up to the next newline to line_. The limit is checked before
// appending, so a line that grows past kLineLimit over several calls also breaks the stream. Text
// with no newline waits in line_ for the next call.
bool Parser::feed(std::string_view bytes) {
    while (!broken_ && !bytes.empty()) {
        const auto end = bytes.find('\n');
        const auto piece = bytes.substr(0, end);
        if (line_.size() + piece.size() > kLineLimit) {
            broken_ = true;
            break;
        }
        line_.append(piece);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
        // Moving out and then clearing leaves line_ empty for the next line. Dropping a trailing
        // CR lets both CRLF and bare LF ends through.
        std::string whole = std::move(line_);
        line_.clear();
        if (!whole.empty() && whole.back() == '\r') whole.pop_back();
        line(whole);
    }
    // Once broken, all buffered state and the replies not yet taken are dropped, so take() yields
    // nothing more.
    if (broken_) {
        line_.clear();
        partial_ = {};
        done_.clear();
    }
    return !broken_;
}

// For example, "225-17" opens code 225 with the continuation "17", and "225 OK MESSAGE QUEUED"
// closes it with the text "OK MESSAGE QUEUED".
void Parser::line(std::string_view text) {
    if (text.size() < 4 || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[2]) ||
        (text[3] != '-' && text[3] != ' ')) {
        broken_ = true;
        return;
    }
    const int code = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
    // A code of 0 means no reply is open. A line carrying another code in the middle of a reply
    // breaks the stream.
    if (partial_.code != 0 && partial_.code != code) {
        broken_ = true;
        return;
    }
    partial_.code = code;
    if (text[3] == '-') {
        // The check comes before adding, so at most kReplyLines continuation lines fit and the
        // next one breaks the stream.
        if (partial_.lines.size() >= kReplyLines) {
            broken_ = true;
            return;
        }
        partial_.lines.emplace_back(text.substr(4));
        return;
    }
    partial_.text = std::string(text.substr(4));
    done_.push_back(std::move(partial_));
    partial_ = {};
}

std::optional<Reply> Parser::take() {
    if (done_.empty()) return std::nullopt;
    Reply reply = std::move(done_.front());
    done_.pop_front();
    return reply;
}

// Eighteen digits stay below 10^18, so the value always fits a uint64 without overflow. A sign, a
// space or empty text gives nullopt.
std::optional<std::uint64_t> numberOf(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<Event> eventOf(const Reply& reply) {
    for (const auto& known : kEvents) {
        if (known.code != reply.code) continue;
        // A wrong line count is rejected before the vector is indexed. The index mark's third line
        // is counted but not returned.
        if (reply.lines.size() != known.lines) return std::nullopt;
        const auto message = numberOf(reply.lines[0]);
        const auto client = numberOf(reply.lines[1]);
        if (!message || !client) return std::nullopt;
        return Event{known.kind, *message, *client};
    }
    return std::nullopt;
}

std::optional<std::uint64_t> messageIdOf(const Reply& reply) {
    // Only a 225 reply with exactly one continuation line carries the id. The closing text is not
    // checked.
    if (reply.code != 225 || reply.lines.size() != 1) return std::nullopt;
    return numberOf(reply.lines[0]);
}

// For example, "a\r\n.b\rc" becomes "a\r\n..b\r\nc\r\n.\r\n". CR, LF and CRLF each count as one
// line end, and the doubled dot keeps a text line from reading as the end mark.
std::string speakData(std::string_view utf8) {
    std::string data;
    data.reserve(utf8.size() + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            data += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') data += '.';
        data += c;
        lineStart = false;
    }
    data += "\r\n.\r\n";
    return data;
}

}  // namespace orvela::ssip
