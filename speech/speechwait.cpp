#include "speech/speechwait.h"

#include <memory>

#include "platform/system/eventpump.h"

namespace orvela::speech {
namespace {

// Before the first word a voice may still be starting up. The slowest rate, 80 words a
// minute, is about 8 characters a second; twice that time is allowed.
constexpr std::int64_t kStartMs = 2000;
constexpr std::int64_t kMsPerCharacter = 250;
// A digit or a colon is read as a word of its own ("1234": "tisíc dvesto tridsaťštyri").
constexpr std::int64_t kCharactersPerDigit = 7;

bool readasword(char c) { return (c >= '0' && c <= '9') || c == ':'; }

}  // namespace

std::int64_t longestspeech(const std::string& text) {
    std::int64_t characters = 0;
    for (const char c : text) characters += readasword(c) ? kCharactersPerDigit : 1;
    return kStartMs + kMsPerCharacter * characters;
}

void waitfor(const std::function<void(TextDone)>& handover, const std::function<void()>& eachpass) {
    const auto ended = std::make_shared<bool>(false);
    handover([ended](TextEnd) { *ended = true; });
    eventPump().waitUntil([&] {
        if (!*ended) eachpass();
        return *ended;
    });
}

}  // namespace orvela::speech
