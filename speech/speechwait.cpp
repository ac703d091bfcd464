#include "speech/speechwait.h"

#include "platform/system/clock.h"
#include "platform/system/eventpump.h"

namespace orvela::speech {
namespace {

// The slowest rate of the voices, 80 words a minute, is about 8 characters a second;
// before the first word a voice may still be starting up.
constexpr std::int64_t kStartMs = 2000;
constexpr std::int64_t kMsPerCharacter = 150;

// Counts the voice's reports; a wait notes when the count last changed.
std::uint64_t reports = 0;

}  // namespace

std::int64_t longestspeech(const std::string& text) {
    return kStartMs + kMsPerCharacter * static_cast<std::int64_t>(text.size());
}

void heardvoice() { ++reports; }

void waitforend(bool& speaking, const std::string& text) {
    std::int64_t since = clock().nowMs();
    std::uint64_t seen = reports;
    const std::int64_t limit = longestspeech(text);
    eventPump().waitUntil([&] {
        if (!speaking) return true;
        const std::int64_t now = clock().nowMs();
        if (reports != seen) {
            seen = reports;
            since = now;
        }
        if (now - since <= limit) return false;
        speaking = false;
        return true;
    });
}

}  // namespace orvela::speech
