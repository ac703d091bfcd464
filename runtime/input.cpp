#include "runtime/input.h"

#include <optional>
#include <utility>

#include "platform/system/clock.h"
#include "platform/system/eventpump.h"

namespace orvela {

std::string inputline;

namespace {

// A program that polls again at once has nothing else to do: it sleeps in the event
// loop until something happens, at most this long. A pass that spent its time on
// something else (a click) polls without waiting.
constexpr int kIdleWaitMs = 100;
constexpr std::int64_t kAtOnceMs = 2;

std::optional<std::int64_t> lastReturn;
std::function<void(const std::string&)> inputwatch;

bool polledAgainAtOnce() {
    if (!lastReturn) return false;
    const std::int64_t since = clock().nowMs() - *lastReturn;
    return since >= 0 && since < kAtOnceMs;
}

}  // namespace

std::string getinput() {
    eventPump().processPending();
    if (inputline.empty()) eventPump().waitBriefly(polledAgainAtOnce() ? kIdleWaitMs : 0);
    std::string result;
    result.swap(inputline);
    lastReturn = clock().nowMs();
    if (inputwatch) inputwatch(result);
    return result;
}

void setinputwatch(std::function<void(const std::string&)> watch) { inputwatch = std::move(watch); }

}  // namespace orvela
