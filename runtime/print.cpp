/*
 * Writes a PRINT's text or number to the screen model with printtext, then speaks it with
 * speakandwait, so each call returns once its speech has ended. A run of leading punctuation
 * becomes silence instead of speech.
 */
#include "runtime/print.h"

#include <string_view>

#include "platform/system/clock.h"
#include "runtime/functions.h"
#include "runtime/screen.h"
#include "speech/speechoutput.h"

namespace orvela {

namespace {

constexpr int kPunctuationPauseMs = 300;
constexpr std::string_view kPausingPunctuation = ".,;?";

bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
bool pausing(char c) { return kPausingPunctuation.find(c) != std::string_view::npos; }

}  // namespace

void printandspeak(const std::string& text, std::uint8_t ending) {
    // Set first, because printtext reads printend to decide where the cursor goes after the text.
    printend = ending;
    printtext(text);
    if (text.empty()) return;

    std::size_t start = 0;
    while (start < text.size() && blankOrControl(text[start])) ++start;
    // For "  ..Hi", start reaches 2, the two periods give 600 ms of silence and only "Hi" is
    // spoken. A text made only of blanks is spoken whole.
    if (start == text.size() || !pausing(text[start])) {
        speech::speakandwait(text);
        return;
    }
    // Punctuation at the start is how programs put silences into their speech.
    while (start < text.size() && pausing(text[start])) {
        clock().sleepMs(kPunctuationPauseMs);
        ++start;
    }
    if (start < text.size()) speech::speakandwait(text.substr(start));
}

void printnumber(std::uint8_t ending, double x) {
    const std::string text = numbertext(x);
    printend = ending;
    printtext(text);
    if (!text.empty()) speech::speakandwait(text);
}

}  // namespace orvela
