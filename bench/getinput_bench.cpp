// A program polling getinput with the device sounds off: the wake-ups and processor
// time while nothing is typed, and the delay from a key event (posted from another
// thread, as the display's reader thread does) to getinput returning its text.
// Targets: at most 20 wake-ups a second; every key within 1 ms.
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <thread>
#include <vector>

#include "model/settings.h"
#include "bench/processortime.h"
#include "runtime/input.h"
#include "runtime/soundcommands.h"

namespace {

using Clock = std::chrono::steady_clock;

class KeyTarget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override { orvela::inputline = event->text().toStdString(); }
};

// One pass of the game's wait for a key: a click (silent with the device sounds off), a poll.
std::string waitpass() {
    orvela::click(9);
    return orvela::getinput();
}

// Wake-ups a second while nothing is typed.
double idlePolling() {
    const double cpuBefore = orvela::bench::processSeconds();
    const long switchesBefore = orvela::bench::threadUses()[gettid()].switches;
    const auto start = Clock::now();
    long polls = 0;
    while (Clock::now() - start < std::chrono::seconds(2)) {
        waitpass();
        ++polls;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = orvela::bench::processSeconds() - cpuBefore;
    const long switches = orvela::bench::threadUses()[gettid()].switches - switchesBefore;
    std::printf("idle polling: %.2f s, %ld polls, %.1f wake-ups a second (target <= 20), processor %.3f s = %.3f %% of "
                "one core\n",
                wall, polls, static_cast<double>(switches) / wall, cpu, 100.0 * cpu / wall);
    return static_cast<double>(switches) / wall;
}

// The longest delay, in milliseconds.
double keyLatency(KeyTarget& target) {
    constexpr int kKeys = 100;
    std::vector<double> delays;
    std::mt19937 random(1);
    for (int i = 0; i < kKeys; ++i) {
        std::atomic<Clock::rep> sent{0};
        // Often in the middle of a long idle wait, sometimes just after one began.
        const int afterUs = std::uniform_int_distribution<int>(2000, 150000)(random);
        std::thread typist([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(afterUs));
            sent = Clock::now().time_since_epoch().count();
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        });
        while (waitpass().empty()) {
        }
        const auto returned = Clock::now().time_since_epoch().count();
        typist.join();
        delays.push_back(std::chrono::duration<double, std::milli>(Clock::duration(returned - sent.load())).count());
    }
    const auto slowest = std::max_element(delays.begin(), delays.end()) - delays.begin();
    std::printf("slowest key: number %ld of %d\n", static_cast<long>(slowest) + 1, kKeys);
    std::sort(delays.begin(), delays.end());
    std::printf("key to getinput: %d keys, median %.3f ms, 95th %.3f ms, max %.3f ms (target < 1 ms)\n", kKeys,
                delays[delays.size() / 2], delays[delays.size() * 95 / 100], delays.back());
    return delays.back();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Key events made on the typist thread need the keyboard device to exist already.
    QInputDevice::primaryKeyboard();
    orvela::orvelasounds = false;
    KeyTarget target;
    const double wakeups = idlePolling();
    const double worst = keyLatency(target);
    return wakeups <= 20 && worst < 1 ? 0 : 1;
}
