// Every test executable runs inside the application object, off screen unless told
// otherwise, with the folders of this build in its environment, under a supervisor that
// ends whatever the test leaves running. Tests that start programs give them a session
// bus of their own.
#include <cstdlib>
#include <string_view>
#include <gtest/gtest.h>

#include "platform/system/application.h"
#include "support/freshstate.h"
#include "support/processtree.h"
#include "support/sessionbus.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {
void setDefault(const char* name, const char* value) { setenv(name, value, 0); }
}  // namespace

int main(int argc, char** argv) {
    // Ahead of CTest's own limit, so that the supervisor, not CTest, ends the test.
    orvela::testing::superviseProcessTree(ORVELA_TEST_TIMEOUT - 20);
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("ALSOFT_DRIVERS", "null");
    setDefault("ORVELA_SOURCE_DIR", ORVELA_SOURCE_DIR);
    setDefault("ORVELA_RUN_DIR", ORVELA_RUN_DIR);
    setDefault("ORVELA_BINARY_DIR", ORVELA_BINARY_DIR);
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string_view(argv[i]) == "--gtest_list_tests";
    if (ORVELA_STARTS_PROGRAMS && !listing) orvela::testing::ownSessionBus();
    orvela::OrvelaApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    orvela::testing::installfreshstate(::testing::UnitTest::GetInstance()->listeners());
    return RUN_ALL_TESTS();
}
