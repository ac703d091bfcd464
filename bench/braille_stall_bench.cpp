// How long the main thread is held by the Braille display while brltty stops answering (a
// hung or swapped-out daemon, here SIGSTOPped): a private brltty with its virtual driver
// and a fake 40-cell display; each round lets the display go, claims it again for another
// window and writes a line, as a change of the focus does, and handles the waiting events.
// Target: at most 100 ms for a round, also while brltty is stopped.
// Prints the median and the worst of the rounds, with brltty answering and stopped.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/brailledisplay/brailledisplay.h"
#include "platform/system/eventpump.h"
#include "support/brailleserver.h"

namespace {

using namespace orvela;

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-24s median %8.3f ms   worst %8.3f ms\n", what, ms[ms.size() / 2], ms.back());
}

std::vector<double> rounds(braille::Display& display, int count) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        display.release();
        display.claim(static_cast<std::uint64_t>(i % 2 + 1));
        display.write("round " + std::to_string(i), 0);
        eventPump().waitBriefly(0);
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::BrailleServer server;
    if (!server.ready()) {
        std::fprintf(stderr, "brltty did not start\n");
        return 1;
    }
    const QProcessEnvironment env = server.clientEnvironment();
    for (const char* name : {"BRLAPI_HOST", "BRLAPI_AUTH"}) ::setenv(name, env.value(name).toLocal8Bit().constData(), 1);
    auto events = std::make_shared<braille::DisplayEvents>();
    std::unique_ptr<braille::Display> display;
    bool answered = false;
    braille::connect(events, [&](std::unique_ptr<braille::Display> connected) {
        display = std::move(connected);
        answered = true;
    });
    QElapsedTimer waited;
    waited.start();
    while ((!answered || (display && display->cells() == 0)) && waited.elapsed() < 20000) eventPump().waitBriefly(20);
    if (!display || !display->claim(1)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    report("brltty answering", rounds(*display, 200));
    server.stop();
    report("brltty stopped", rounds(*display, 200));
    server.resume();
    return 0;
}
