#pragma once
// "End the process at once": exit code 0, no close handlers, nothing saved.
#include <functional>

namespace orvela {

// A failure code is only for an ending that could not do what it had to (its cause went
// to standard error first).
[[noreturn]] void endProcessNow(int exitCode = 0);

// Tests replace the ending with a hook that must not return (it throws).
void setEndProcessHook(std::function<void()> hook);

// Thrown by the test hook so a test can observe the end of the process; it carries the
// exit code the process would have had.
struct ProcessEnded {
    int exitCode = 0;
};

}  // namespace orvela
