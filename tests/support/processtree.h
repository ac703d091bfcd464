#pragma once
// Nothing a test starts outlives it. superviseProcessTree() forks the test process off a
// supervisor that adopts every process the test leaves without a parent (a subreaper),
// reaps them as they end, and when the test ends (passed, failed, crashed or killed), or
// runs past its time, ends whatever is still running below it and names it.
namespace orvela::testing {

// Returns in the test process; the supervisor never returns, it exits with the test's
// status (1 when the test ran out of time). Call first in main, before any thread.
void superviseProcessTree(int timeoutSeconds);

}  // namespace orvela::testing
