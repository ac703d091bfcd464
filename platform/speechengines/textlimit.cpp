#include "platform/speechengines/textlimit.h"

namespace orvela::desktopspeech {
namespace {

// At the slowest rate a letter takes about 110 ms, a digit, spoken as part of a number
// word ("1234": "tisíc dvesto tridsaťštyri"), up to 450 ms.
constexpr int kLetterMs = 120;
constexpr int kDigitMs = 500;
constexpr int kPauseMs = 250;  // , . : ; ! ? and line ends
constexpr int kSpaceMs = 80;
constexpr int kBaseMs = 3000;
constexpr int kMargin = 2;

int costMs(unsigned char c) {
    if (c >= '0' && c <= '9') return kDigitMs;
    if (c == ' ' || c == '\t') return kSpaceMs;
    switch (c) {
        case ',': case '.': case ':': case ';': case '!': case '?': case '\r': case '\n':
            return kPauseMs;
        default:
            return c < ' ' ? 0 : kLetterMs;
    }
}

}  // namespace

int textTimeLimitMs(std::string_view text, bool markup) {
    long long spoken = 0;
    bool inTag = false;
    for (const char c : text) {
        if (markup && c == '<') inTag = true;
        if (!inTag) spoken += costMs(static_cast<unsigned char>(c));
        if (markup && c == '>') inTag = false;
    }
    const long long limit = kBaseMs + kMargin * spoken;
    return limit > 24 * 3600 * 1000 ? 24 * 3600 * 1000 : static_cast<int>(limit);
}

}  // namespace orvela::desktopspeech
