#include "platform/system/process.h"

#include <cstdio>
#include <cstdlib>

namespace orvela {
namespace {
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void endProcessNow(int exitCode) {
    if (hook()) {
        try {
            hook()();
        } catch (ProcessEnded& ended) {
            ended.exitCode = exitCode;
            throw;
        }
    }
    // Only our own streams: flushing every stream would wait on a stream's lock that a
    // library thread holds while it blocks reading its socket.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

void setEndProcessHook(std::function<void()> h) { hook() = std::move(h); }

}  // namespace orvela
