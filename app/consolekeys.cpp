/*
 * Turns the bytes of standard input into a queue of one-key strings. feed appends each read to
 * pending_ and, by source, either cuts it into lines at '\n' or walks it as terminal keys. A
 * character or escape sequence cut between two reads stays in pending_ until the next feed
 * completes it. After finish, feed ignores all bytes. take hands keys out oldest first. Characters
 * above ASCII become their Windows-1250 byte.
 */
#include "app/consolekeys.h"

#include "platform/files/codecbytes.h"

namespace orvela {

namespace {

constexpr char kEnter = '\r';
constexpr char kBackspace = '\b';
constexpr char kDelete = '\x7f';
constexpr char kEscape = '\x1b';
constexpr char kEndOfText = '\x04';  // Ctrl+D

enum class Decoded { character, incomplete, invalid };

// One UTF-8 character at the start of bytes.
Decoded decodeutf8(std::string_view bytes, char32_t& character, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        character = lead;
        length = 1;
        return Decoded::character;
    }
    std::size_t need = 0;
    char32_t value = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 go past
    // U+10FFFF. Example: 0xC3 0xA1 gives (0x03 << 6) | 0x21 = 0xE1, 'á'.
    if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
        need = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07;
    } else {
        return Decoded::invalid;
    }
    for (std::size_t i = 1; i < need; ++i) {
        // The bytes end inside the character, and length is left untouched.
        if (i >= bytes.size()) return Decoded::incomplete;
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return Decoded::invalid;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((need == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) || (need == 4 && value < 0x10000) ||
        value > 0x10FFFF)
        return Decoded::invalid;
    character = value;
    length = need;
    return Decoded::character;
}

// The end of an escape sequence a terminal sends for a key that types nothing (an arrow,
// F5): past its final byte; 0 when it is not complete yet.
std::size_t escapesequence(std::string_view bytes) {
    // ESC O takes exactly one more byte. ESC [ runs to the first byte in 0x40–0x7E, so "\x1b[A"
    // gives 3 and "\x1b[15~" gives 5.
    if (bytes.size() < 2) return 0;
    if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
    }
    return 0;
}

}  // namespace

void ConsoleKeys::key(char32_t character) {
    if (character < 0x80) {
        keys_.emplace_back(1, static_cast<char>(character));
        return;
    }
    // A zero byte from the conversion means there is no Windows-1250 character, and the key
    // becomes '?'.
    const unsigned char byte = codec::cp1250FromUnicode(character);
    keys_.emplace_back(1, byte ? static_cast<char>(byte) : '?');
}

void ConsoleKeys::feed(std::string_view bytes) {
    if (ended_) return;
    pending_.append(bytes);
    if (source_ == Source::terminal) {
        terminalbytes();
        return;
    }
    std::size_t start = 0;
    for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
        line(std::string_view(pending_).substr(start, end - start));
    // Only the unfinished tail after the last '\n' is kept for the next read.
    pending_.erase(0, start);
}

void ConsoleKeys::finish() {
    if (ended_) return;
    // On a terminal, a cut-off escape sequence or character left in pending_ is dropped.
    if (source_ == Source::lines && !pending_.empty()) line(pending_);
    pending_.clear();
    ended_ = true;
}

std::string ConsoleKeys::take() {
    if (keys_.empty()) return {};
    std::string next = std::move(keys_.front());
    keys_.pop_front();
    return next;
}

void ConsoleKeys::line(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    // A line that is not UTF-8 is taken as Windows-1250, as program files are.
    bool utf8 = true;
    // First pass: one bad or cut-off sequence makes the whole line Windows-1250, so a line is
    // never decoded half one way.
    for (std::size_t at = 0; utf8 && at < bytes.size();) {
        char32_t character = 0;
        std::size_t length = 0;
        utf8 = decodeutf8(bytes.substr(at), character, length) == Decoded::character;
        at += length;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t character = 0;
        std::size_t length = 1;
        if (utf8)
            decodeutf8(bytes.substr(at), character, length);
        else
            character = codec::unicodeFromCp1250(static_cast<unsigned char>(bytes[at]));
        key(character);
        at += length;
    }
    // Every line ends with Enter, so an empty line gives Enter alone.
    keys_.emplace_back(1, kEnter);
}

void ConsoleKeys::terminalbytes() {
    std::size_t at = 0;
    while (at < pending_.size() && !ended_) {
        const std::string_view rest = std::string_view(pending_).substr(at);
        const char byte = rest[0];
        // An Escape without '[' or 'O' after it, or one that is last in the buffer, falls through
        // and is passed on as the Escape key.
        if (byte == kEscape && rest.size() >= 2 && (rest[1] == '[' || rest[1] == 'O')) {
            const std::size_t length = escapesequence(rest);
            // The sequence is not finished: stop and leave it in pending_ for the next feed.
            if (length == 0) break;
            at += length;
            continue;
        }
        // Ctrl+D ends the input, and the bytes after it are thrown away below.
        if (byte == kEndOfText) {
            ended_ = true;
            break;
        }
        if (byte == '\r' || byte == '\n') {
            keys_.emplace_back(1, kEnter);
            ++at;
            continue;
        }
        // Both 0x7F and 0x08 reach the program as Backspace "\b".
        if (byte == kDelete || byte == kBackspace) {
            keys_.emplace_back(1, kBackspace);
            ++at;
            continue;
        }
        char32_t character = 0;
        std::size_t length = 1;
        const Decoded decoded = decodeutf8(rest, character, length);
        if (decoded == Decoded::incomplete) break;
        // A terminal that does not send UTF-8 sends the byte of its own code page.
        if (decoded == Decoded::invalid) character = codec::unicodeFromCp1250(static_cast<unsigned char>(byte));
        key(character);
        at += length;
    }
    pending_.erase(0, ended_ ? pending_.size() : at);
}

}  // namespace orvela
