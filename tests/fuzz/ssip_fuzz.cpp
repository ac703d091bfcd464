// Arbitrary bytes from a speech-dispatcher daemon: the parser neither crashes nor
// depends on how the bytes are cut into pieces, and what it reads back is what was sent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speechengines/ssipparse.h"

namespace {

struct Parsed {
    std::vector<orvela::ssip::Reply> replies;
    bool ok;
};

Parsed parse(std::string_view bytes, std::size_t piece) {
    orvela::ssip::Parser parser;
    Parsed parsed{{}, true};
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        parsed.ok = parser.feed(bytes.substr(at, piece));
        while (auto reply = parser.take()) parsed.replies.push_back(*reply);
    }
    return parsed;
}

// A broken stream is broken however it arrived (the replies read before the break
// depend on the pieces, and the client drops the connection anyway).
bool same(const Parsed& a, const Parsed& b) {
    if (a.ok != b.ok) return false;
    if (!a.ok) return true;
    if (a.replies.size() != b.replies.size()) return false;
    for (std::size_t i = 0; i < a.replies.size(); ++i) {
        const auto& x = a.replies[i];
        const auto& y = b.replies[i];
        if (x.code != y.code || x.lines != y.lines || x.text != y.text) return false;
    }
    return true;
}

// The daemon's side of a text: lines up to the end mark, a doubled leading dot undone.
std::string received(std::string_view data) {
    std::string text;
    bool first = true;
    while (!data.empty()) {
        const auto end = data.find("\r\n");
        if (end == std::string_view::npos) __builtin_trap();
        std::string_view line = data.substr(0, end);
        data.remove_prefix(end + 2);
        if (line == ".") {
            if (!data.empty()) __builtin_trap();
            return text;
        }
        if (!line.empty() && line.front() == '.') line.remove_prefix(1);
        if (!first) text += '\n';
        text += line;
        first = false;
    }
    __builtin_trap();
}

std::string withNewlines(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Parsed whole = parse(bytes, bytes.size() + 1);
    if (!same(whole, parse(bytes, piece))) __builtin_trap();
    for (const auto& reply : whole.replies) {
        if (reply.code < 0 || reply.code > 999) __builtin_trap();
        if (reply.lines.size() > orvela::ssip::Parser::kReplyLines) __builtin_trap();
        if (const auto event = orvela::ssip::eventOf(reply); event && !reply.event()) __builtin_trap();
        if (orvela::ssip::messageIdOf(reply) && reply.code != 225) __builtin_trap();
    }

    // The same bytes as a text to speak reach the daemon as they were, line ends aside.
    const std::string sent = orvela::ssip::speakData(bytes);
    const std::string expected = withNewlines(bytes);
    if (received(sent) != expected) __builtin_trap();
    return 0;
}
