/*
 * Reads and writes Windows-style INI settings by rescanning the whole file text on every call. The
 * helpers split the text into lines, section headers and key/value pairs; findIniValue uses them
 * to look a value up, and withIniValue uses them to produce new content with one entry set.
 * IniFile's readers fall back to the caller's default when the file, key or number is missing, and
 * its writers rewrite the whole text and store it through writeFileSafely.
 */
#include "platform/files/inifile.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "platform/files/atomicfile.h"
#include "platform/files/codecbytes.h"
#include "platform/system/errors.h"

namespace orvela {
namespace {

// Longest value findIniValue returns; a longer value is cut to this many bytes after its quotes
// are removed.
constexpr std::size_t kMaxValue = 2047;

// ASCII-only case folding: bytes outside A-Z, Windows-1250 letters among them, must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Strips spaces and tabs from both ends, and a carriage return from the end only.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Lines without their ends; remembers whether the file used CRLF.
struct Lines {
    std::vector<std::string_view> lines;
    bool crlf = false;
};

// A final newline adds no empty line, so "a\n" and "a" both give one line and empty content gives
// none; a single CRLF anywhere marks the whole file as CRLF.
Lines splitLines(std::string_view content) {
    Lines out;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        auto line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            out.crlf = true;
        }
        out.lines.push_back(line);
        start = end + 1;
    }
    return out;
}

// The section name of a header line, or nothing.
std::optional<std::string_view> headerName(std::string_view line) {
    auto t = trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the first ']' is ignored, so "[ Main ] ;x" names Main and "[]" names the empty
    // section.
    return trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Splits at the first '=', so "a=b=c" gives key a and value b=c; a line without '=' is no entry.
std::optional<KeyLine> keyLine(std::string_view line) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

// Nothing only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

std::optional<std::string> findIniValue(std::string_view content, std::string_view section, std::string_view key) {
    bool inSection = false;
    // Every section with the wanted name is searched in file order, and the first matching key
    // wins.
    for (auto line : splitLines(content).lines) {
        if (auto name = headerName(line)) {
            inSection = equalNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto kv = keyLine(line); kv && equalNoCase(kv->key, key)) {
            auto value = kv->value;
            // Windows drops one pair of surrounding quotes.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            // A quoted "ab" yields ab, while 'ab" or a lone quote character is kept as written;
            // only then is the length cut.
            return std::string(value.substr(0, kMaxValue));
        }
    }
    return std::nullopt;
}

std::string withIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view value) {
    const Lines parsed = splitLines(content);
    // Every line is rewritten with this one ending, and the result always ends with it.
    const char* eol = parsed.crlf ? "\r\n" : "\n";
    // Written without spaces and with the caller's spelling of the key; it replaces the old line
    // whole.
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::vector<std::string> out(parsed.lines.begin(), parsed.lines.end());

    std::optional<std::size_t> sectionStart, lastInSection;
    bool inSection = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (auto name = headerName(out[i])) {
            if (inSection) break;  // the first matching section is the one Windows uses
            inSection = equalNoCase(*name, section);
            if (inSection) {
                sectionStart = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection) continue;
        // Tracks the last non-blank line of the section (the header when it has none), so a new
        // entry goes before the blank lines leading into the next section.
        if (!trim(out[i]).empty()) lastInSection = i;
        if (auto kv = keyLine(out[i]); kv && equalNoCase(kv->key, key)) {
            out[i] = entry;
            sectionStart.reset();
            lastInSection.reset();
            inSection = false;
            std::string joined;
            for (auto& l : out) joined += l + eol;
            return joined;
        }
    }
    if (lastInSection) {
        // For example "[a]\nx=1\n\n[b]" with a, y=2 becomes "[a]\nx=1\ny=2\n\n[b]\n".
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), entry);
    } else {
        out.push_back("[" + std::string(section) + "]");
        out.push_back(entry);
    }
    std::string joined;
    for (auto& l : out) joined += l + eol;
    return joined;
}

bool IniFile::exists() const { return access(path_.c_str(), F_OK) == 0; }

// A key present with an empty value returns the empty string, not the fallback.
std::string IniFile::readString(std::string_view section, std::string_view key, const std::string& fallback) const {
    auto content = readAll(path_);
    if (!content) return fallback;
    auto value = findIniValue(*content, section, key);
    return value ? *value : fallback;
}

// Accepts leading spaces, an optional sign, then decimal digits or hexadecimal after '$' or '0x',
// with nothing after them; anything else gives nothing.
std::optional<std::int32_t> IniFile::parseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // The bound below is checked after every digit, so value is at most 0xFFFFFFFF before it
        // is multiplied and the 64-bit arithmetic cannot overflow.
        value = value * base + digit;
        // Hexadecimal may spell the full 32 bits (as $FFFFFFFF for -1).
        if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal keeps its low 32 bits: "$FFFFFFFF" becomes -1, and a minus negates modulo
        // 2^32, so "-$FFFFFFFF" becomes 1.
        auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
    }
    // The loop allows 0x80000000 only for this case: "-2147483648" is the int32 minimum, while
    // "2147483648" is refused on the next line.
    if (negative) return static_cast<std::int32_t>(-value);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    auto content = readAll(path_);
    if (!content) return fallback;
    auto value = findIniValue(*content, section, key);
    if (!value) return fallback;
    // A value that is no number, such as "yes", also gives the fallback.
    return parseInteger(*value).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer reads as true.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) const {
    const auto old = readAll(path_);
    // A missing file starts from empty content, producing "[section]" followed by the entry.
    const std::string content = withIniValue(old.value_or(""), section, key, value);
    // The errno from writeFileSafely is dropped; the error names only the path, converted to
    // Windows-1250.
    if (writeFileSafely(path_, content) != 0)
        throw OrvelaError(formatMessage("Unable to write to %s", codec::utf8ToCp1250(path_)));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) const {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) const {
    writeString(section, key, value ? "1" : "0");
}

}  // namespace orvela
