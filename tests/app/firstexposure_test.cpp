// Work put off until the main window is on the screen runs then, and only once.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "app/firstexposure.h"

namespace orvela {
namespace {

void processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(FirstExposure, WaitsForTheWindowAndRunsOnce) {
    QWidget window;
    window.winId();  // a native window that is not on the screen yet
    int runs = 0;
    atfirstexposure(window, [&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "ran before the window was shown";

    window.show();
    processEventsUntil([&] { return runs > 0; });
    EXPECT_EQ(runs, 1);

    window.hide();
    window.show();
    processEventsUntil([&] { return window.windowHandle()->isExposed(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1) << "ran again at a later exposure";
}

TEST(FirstExposure, RunsAtOnceForAWindowAlreadyOnTheScreen) {
    QWidget window;
    window.show();
    processEventsUntil([&] { return window.windowHandle()->isExposed(); });
    int runs = 0;
    atfirstexposure(window, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace orvela
