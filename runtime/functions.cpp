/*
 * Provides the runtime's number and text functions. It formats a double to 15 significant digits
 * with the locale's separator and keeps one random source, shared by rnd, randomize and resetrnd.
 * It also reads bytes from ramimage within bounds, gives the clock time as text, cuts prefixes,
 * parses numbers for val and returns the first byte of a text. lastrnd and the generator are the
 * only state kept between calls.
 */
#include "runtime/functions.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>

#include "model/datafiles.h"
#include "platform/system/clock.h"
#include "platform/files/codec.h"
#include "platform/system/errors.h"
#include "platform/files/inifile.h"

namespace orvela {

// The value rnd(0) answers: 0 until the first draw and again after resetrnd.
double lastrnd = 0;

namespace {

constexpr int kSignificantDigits = 15;
// Plain notation from 0.0001 up to numbers with 15 integer digits.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = kSignificantDigits - 1;
constexpr std::mt19937_64::result_type kStartSeed = 5489u;

std::string decimalseparator() {
    const std::string separator = codec::fromQString(QLocale().decimalPoint());
    // A separator that Windows-1250 cannot hold as one character falls back to the point.
    return separator.size() == 1 && separator != "?" ? separator : ".";
}

std::mt19937_64& generator() {
    static std::mt19937_64 instance(kStartSeed);
    return instance;
}

// 53 random bits scaled into [0, 1); 1 itself can never come out.
double draw() { return static_cast<double>(generator()() >> 11) * 0x1.0p-53; }

bool decimaldigit(char c) { return c >= '0' && c <= '9'; }

// Moves at past a run of digits and returns that run, which may be empty.
std::string_view digitsFrom(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && decimaldigit(text[at])) ++at;
    return text.substr(start, at - start);
}

// Blanks, a sign, digits with an optional "." part, an optional exponent; nothing else.
std::optional<double> decimalnumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    // The sign is kept apart and applied after conversion, so from_chars only sees an unsigned
    // number.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::string_view whole = digitsFrom(text, at);
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') fraction = digitsFrom(text, ++at);
    // ".5" and "5." pass, but a lone "." or a bare sign does not.
    if (whole.empty() && fraction.empty()) return std::nullopt;

    std::string plain(whole.empty() ? "0" : whole);
    if (!fraction.empty()) plain.append(".").append(fraction);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain += text[at++];
        const std::string_view exponent = digitsFrom(text, at);
        // "1e" or "1e+" is refused.
        if (exponent.empty()) return std::nullopt;
        plain.append(exponent);
    }
    // Anything after the number, trailing blanks too, rejects the whole text.
    if (at != text.size()) return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Beyond the range of a double the text is no number the runtime can hold.
    if (error != std::errc{} || end != plain.data() + plain.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::string numbertext(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0) return "0";

    // d.dddddddddddddde±xx: the value already rounded to 15 significant digits.
    char buffer[64];
    // Example 1234.5: this gives 1.23450000000000e+03, the digits trim to 12345, and exponent 3
    // puts four digits before the separator, giving 1234.5. 0.00012 has exponent -4 and becomes
    // 0.00012; 1e20 lies outside the plain range and becomes 1E20.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits = std::string(1, scientific[0]) + std::string(scientific.substr(2, e - 2));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    // Reads the exponent digits after the e and its sign; the sign is applied on the next line.
    std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), exponent);
    if (scientific[e + 1] == '-') exponent = -exponent;

    // Looked up on every call, so a change of locale shows in the next number.
    const std::string separator = decimalseparator();
    std::string out = x < 0 ? "-" : "";
    if (exponent >= kLowestPlainExponent && exponent <= kHighestPlainExponent) {
        if (exponent < 0) {
            out += "0" + separator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            const auto wholeDigits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= wholeDigits) {
                // Example 100: the digit 1 with three whole places is padded to 100.
                out += digits + std::string(wholeDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, wholeDigits) + separator + digits.substr(wholeDigits);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += separator + digits.substr(1);
        out += "E" + std::string(exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
    }
    return out;
}

double rnd(double x) {
    // NaN is treated like 0; a negative argument reseeds from the clock before drawing.
    if (x == 0 || std::isnan(x)) return lastrnd;
    if (x < 0) randomize();
    const double r = draw();
    // The extra draw keeps rnd(0) from repeating r.
    lastrnd = draw();
    return r;
}

void randomize() {
    const std::int64_t ms = clock().nowMs();
    const std::tm now = clock().localTime();
    // The same clock readings give the same seed and so the same sequence.
    std::seed_seq seed{static_cast<std::uint32_t>(ms), static_cast<std::uint32_t>(ms >> 32),
                       static_cast<std::uint32_t>(now.tm_year), static_cast<std::uint32_t>(now.tm_yday),
                       static_cast<std::uint32_t>(now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)};
    generator().seed(seed);
}

void resetrnd() {
    // Restores the start state: the sequence from program start, with rnd(0) answering 0.
    generator().seed(kStartSeed);
    lastrnd = 0;
}

std::uint8_t peek(double address) {
    // The negated test also turns NaN away. Other addresses are truncated toward zero, so -0.5
    // reads byte 0 and 2.9 reads byte 2.
    if (!(address > -1 && address < static_cast<double>(kRamSize))) return 0;
    return ramimage[static_cast<std::size_t>(static_cast<int>(address))];
}

std::string timetext() {
    const std::tm now = clock().localTime();
    char text[40];
    // Hours, minutes and seconds with a trailing blank, so lefttext(timetext(), 5) keeps the hours
    // and minutes.
    std::snprintf(text, sizeof text, "%02d %02d %02d ", now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

std::string lefttext(const std::string& text, double n) {
    // NaN and values below 1 give an empty text; a fractional n is truncated, so lefttext("abc",
    // 2.7) is "ab".
    if (!(n >= 1)) return {};
    if (n >= static_cast<double>(text.size())) return text;
    return text.substr(0, static_cast<std::size_t>(n));
}

double val(const std::string& text) {
    // A text with % is read as an integer by IniFile::parseInteger after each % becomes $, and a
    // failure throws ConvertError. Any other text that decimalnumber refuses, such as "12abc" or
    // "", gives 0.
    if (text.find('%') != std::string::npos) {
        std::string converted = text;
        std::replace(converted.begin(), converted.end(), '%', '$');
        const auto value = IniFile::parseInteger(converted);
        if (!value) throw ConvertError(converted);
        return *value;
    }
    return decimalnumber(text).value_or(0);
}

// The byte is read unsigned, so characters above 127 give values from 128 to 255.
std::uint8_t asc(const std::string& text) { return text.empty() ? 0 : static_cast<std::uint8_t>(text[0]); }

}  // namespace orvela
