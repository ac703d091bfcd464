// Qt's Wayland platform warns, then calls _exit(1), when the compositor goes away: from the
// main thread or from an event thread of its own while the main thread goes on. The watch
// saves on the main thread first and ends with 0 either way; any other warning before an
// _exit leaves that exit alone.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "platform/system/waylandconnection.h"

namespace orvela {
namespace {

constexpr const char* kBroke = "The Wayland connection broke. Did the Wayland compositor die?";

// What the plugin does, on the thread it does it on.
void warnAndExit(const char* warning) {
    qWarning("%s", warning);
    _exit(1);
}

[[noreturn]] void breakTheConnection(const char* warning, bool fromAnotherThread) {
    const auto mainThread = std::this_thread::get_id();
    catchWaylandConnectionLoss([mainThread] {
        // Slower than the other thread's exit would be, were it let through.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::fputs(std::this_thread::get_id() == mainThread ? "saved on the main thread\n" : "saved elsewhere\n", stderr);
    });
    if (fromAnotherThread) {
        std::thread([warning] { warnAndExit(warning); }).detach();
    } else {
        QTimer::singleShot(0, [warning] { warnAndExit(warning); });
    }
    QCoreApplication::exec();
    std::abort();  // the loop cannot end otherwise
}

TEST(WaylandConnectionDeathTest, ABrokenConnectionSavesOnTheMainThreadAndEndsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "warned on another thread" : "warned on the main thread");
        EXPECT_EXIT(breakTheConnection(kBroke, fromAnotherThread), ::testing::ExitedWithCode(0), "saved on the main thread");
        EXPECT_EXIT(breakTheConnection("The Wayland connection experienced a fatal error: Protocol error", fromAnotherThread),
                    ::testing::ExitedWithCode(0), "saved on the main thread");
    }
}

TEST(WaylandConnectionDeathTest, AnotherWarningBeforeAnExitKeepsItsCodeAndSavesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool fromAnotherThread : {false, true}) {
        EXPECT_EXIT(breakTheConnection("Wayland: something else went wrong", fromAnotherThread),
                    ::testing::ExitedWithCode(1), "something else went wrong");
    }
}

// The user's logging rules may silence warnings: the plugin's still reaches the watch, and
// the others stay as quiet as the rules ask.
TEST(WaylandConnectionDeathTest, SilencedWarningsStillCatchTheBrokenConnection) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QLoggingCategory::setFilterRules("default.warning=false");
            breakTheConnection(kBroke, true);
        },
        ::testing::ExitedWithCode(0), "saved on the main thread");
    EXPECT_EXIT(
        {
            QLoggingCategory::setFilterRules("default.warning=false");
            breakTheConnection("Wayland: something else went wrong", false);
        },
        ::testing::ExitedWithCode(1), ::testing::Not(::testing::HasSubstr("something else")));
}

}  // namespace
}  // namespace orvela
