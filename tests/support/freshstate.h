#pragma once
// Every test starts from the state the process started with, so no test has to
// remember to put back what an earlier one changed.
#include <gtest/gtest.h>

namespace orvela::testing {

// Installed once by the test main, before the first test runs: it takes the
// program-wide values as they are then, at their start values, and gives every test a
// fresh copy of them, a cleared screen, the first random sequence and no voice.
void installfreshstate(::testing::TestEventListeners& listeners);

}  // namespace orvela::testing
