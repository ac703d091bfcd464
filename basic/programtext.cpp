/*
 * Turns a program file's bytes into numbered source lines plus load errors. The whole file is
 * checked for UTF-8 once. If it passes, each line is decoded code point by code point to
 * Windows-1250; otherwise its bytes are taken as Windows-1250 already. Lines are cut at CR, LF or
 * CRLF, their leading number is read and range-checked, and the numbered lines are sorted with
 * later duplicates winning. Errors are collected rather than thrown, so one bad line does not stop
 * the others from loading.
 */
#include "basic/programtext.h"

#include <algorithm>
#include <optional>

#include "basic/limits.h"
#include "platform/files/codecbytes.h"

namespace orvela::basic {

namespace {

// The code point of the UTF-8 sequence at `at`, moving past it; nullopt when the
// bytes there are no well-formed UTF-8.
std::optional<char32_t> utf8at(std::string_view bytes, std::size_t& at) {
    // Reads bytes as unsigned so the mask tests below see 0x80..0xFF rather than negative chars.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may encode; for example 0xC3 gives one extra byte and a starting payload of 0x03.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, lowest = 0x10000;
    } else {
        // Lone continuation bytes (0x80..0xBF) and leads of 0xF8 and above start no sequence.
        return std::nullopt;
    }
    // The last continuation byte sits at at + extra, so that index must be below the size; a
    // sequence cut off by the end of the bytes is rejected.
    if (at + static_cast<std::size_t>(extra) >= bytes.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 floor), values past U+10FFFF and
    // UTF-16 surrogates.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    // at moves only on success, so a failed call leaves it on the bad lead byte.
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

bool validutf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();)
        if (!utf8at(bytes, at)) return false;
    return true;
}

struct RawLine {
    int fileline;
    std::string text;     // Windows-1250
    int badcolumn = 0;    // 1-based column of a character Windows-1250 cannot hold
};

// Each of CR, LF and CRLF is one break, so "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps an
// empty middle line; a last line without a break is kept, and a break at the very end adds no
// empty line.
std::vector<std::string_view> physicallines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] != '\r' && bytes[at] != '\n') continue;
        lines.push_back(bytes.substr(start, at - start));
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
        start = at + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

RawLine decodeutf8(std::string_view line, int fileline) {
    RawLine raw{fileline, {}};
    int column = 0;
    for (std::size_t at = 0; at < line.size();) {
        // The dereference relies on the whole file having passed validutf8; CR and LF never occur
        // inside a multibyte sequence, so each physical line is itself valid UTF-8.
        const char32_t code = *utf8at(line, at);
        // Columns count code points, not bytes, so a two-byte letter advances the column by one.
        ++column;
        const unsigned char byte = code < 0x80 ? static_cast<unsigned char>(code) : codec::cp1250FromUnicode(code);
        // A zero byte, whether from a NUL character or from a code point the codec maps to 0, is
        // dropped; only the first such column is kept for the error.
        if (byte == 0) {
            if (raw.badcolumn == 0) raw.badcolumn = column;
            continue;
        }
        raw.text += static_cast<char>(byte);
    }
    return raw;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool isblank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ProgramText splitprogram(std::string_view bytes) {
    ProgramText program;
    if (bytes.size() > kMaxProgramBytes) {
        program.errors.emplace_back(ErrorKind::programtoolarge, -1);
        return program;
    }
    bool utf8 = validutf8(bytes);
    // The BOM is stripped only from a file taken as UTF-8; in a Windows-1250 file those bytes stay
    // in the text.
    if (utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

    int fileline = 0;
    for (std::string_view physical : physicallines(bytes)) {
        ++fileline;
        RawLine raw = utf8 ? decodeutf8(physical, fileline) : RawLine{fileline, std::string(physical)};
        const std::string& text = raw.text;
        std::size_t at = 0;
        while (at < text.size() && isblank(text[at])) ++at;
        if (at == text.size()) continue;  // blank lines are allowed between lines
        if (!isdigit(text[at])) {
            program.errors.emplace_back(ErrorKind::nolinenumber, -1, std::to_string(fileline));
            continue;
        }
        long number = 0;
        while (at < text.size() && isdigit(text[at])) {
            // Clamping at kHighestLine + 1 keeps long digit runs from overflowing: once past the
            // limit, every further digit clamps again, and the check below rejects the number.
            number = std::min<long>(number * 10 + (text[at] - '0'), kHighestLine + 1L);
            ++at;
        }
        if (number > kHighestLine) {
            program.errors.emplace_back(ErrorKind::badlinenumber, -1, std::to_string(fileline));
            continue;
        }
        const int line = static_cast<int>(number);
        // A bad character rejects the whole line, but only after the number is known, so the error
        // can name the line and give the column.
        if (raw.badcolumn) {
            program.errors.emplace_back(ErrorKind::badcharacter, line, std::to_string(raw.badcolumn));
            continue;
        }
        // The text keeps everything after the digits, including the blank that usually separates
        // number and statement.
        program.lines.push_back({line, text.substr(at)});
    }
    // Stable: of two lines with one number the later one stays.
    std::stable_sort(program.lines.begin(), program.lines.end(),
                     [](const SourceLine& a, const SourceLine& b) { return a.number < b.number; });
    std::vector<SourceLine> unique;
    for (auto& line : program.lines) {
        if (!unique.empty() && unique.back().number == line.number)
            unique.back() = std::move(line);
        else
            unique.push_back(std::move(line));
    }
    program.lines = std::move(unique);
    // The count limit is applied after duplicates are merged, and the lines are still returned
    // alongside the error.
    if (program.lines.size() > kMaxProgramLines) program.errors.emplace_back(ErrorKind::programtoolarge, -1);
    return program;
}

}  // namespace orvela::basic
