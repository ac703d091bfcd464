// The lost-display save acts only when the display was lost: any other exit() from
// inside the event loop (a library giving up, say) ends with its own exit code.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/system/sessionend.h"

namespace orvela {
namespace {

[[noreturn]] void exitInsideTheLoop(int code) {
    SessionEndings endings;
    endings.displayLost = [] { std::fputs("lost-display save\n", stderr); };
    QTimer::singleShot(0, [code] { std::exit(code); });
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    watchSessionEndings(app, endings);
    runEventLoop(app);
    std::abort();  // the loop cannot end otherwise
}

TEST(SessionEndDeathTest, AnExitWithTheDisplayInPlaceKeepsItsCodeAndSavesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The lost-display save would end with 0 after its own line on stderr.
    for (const int code : {1, 3}) EXPECT_EXIT(exitInsideTheLoop(code), ::testing::ExitedWithCode(code), "");
}

}  // namespace
}  // namespace orvela
