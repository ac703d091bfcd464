#include "platform/audio/idlepause.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvela {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device that counts its pauses and resumes and notes when it was last paused.
class IdlePauseTest : public ::testing::Test {
protected:
    static constexpr auto kIdle = 20ms;

    std::atomic<int> pauses{0};
    std::atomic<int> resumes{0};
    std::atomic<Clock::time_point> pausedAt{};
    IdlePause idle{kIdle,
                   [this] {
                       ++pauses;
                       pausedAt = Clock::now();
                   },
                   [this] { ++resumes; }};

    // Waits for the device to pause; false after five seconds.
    bool pausesSoon() {
        const auto giveUp = Clock::now() + 5s;
        while (!idle.paused()) {
            if (Clock::now() > giveUp) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_F(IdlePauseTest, StartsPausedResumesForAHoldAndPausesOnlyAfterTheLastGoes) {
    EXPECT_TRUE(idle.paused());
    EXPECT_EQ(resumes, 0);
    Clock::time_point released;
    {
        auto first = idle.hold();
        EXPECT_EQ(resumes, 1);   // before the sound starts, on the caller's thread
        EXPECT_FALSE(idle.paused());
        auto second = idle.hold();
        first.release();
        std::this_thread::sleep_for(10 * kIdle);
        EXPECT_FALSE(idle.paused()) << "paused while a hold lives";
        EXPECT_EQ(pauses, 0);
        released = Clock::now();   // the last hold goes just after
    }
    ASSERT_TRUE(pausesSoon());
    EXPECT_GE(pausedAt.load() - released, kIdle);
    EXPECT_EQ(pauses, 1);

    auto again = idle.hold();
    EXPECT_EQ(resumes, 2);
    EXPECT_FALSE(idle.paused());
}

TEST_F(IdlePauseTest, ASoundOfKnownLengthKeepsTheDeviceRunningForItsLengthAndTheIdleTime) {
    const auto started = Clock::now();
    idle.holdFor(300ms);
    EXPECT_EQ(resumes, 1);
    ASSERT_TRUE(pausesSoon());
    EXPECT_GE(pausedAt.load() - started, 300ms + kIdle);
    // A hold taken and dropped meanwhile does not cut a longer sound short.
    const auto second = Clock::now();
    idle.holdFor(300ms);
    idle.hold().release();
    ASSERT_TRUE(pausesSoon());
    EXPECT_GE(pausedAt.load() - second, 300ms + kIdle);
    EXPECT_EQ(pauses, 2);
}

TEST_F(IdlePauseTest, AMovedHoldIsReleasedOnce) {
    IdlePause::Hold outer;
    EXPECT_FALSE(outer);
    {
        auto inner = idle.hold();
        outer = std::move(inner);
        EXPECT_FALSE(inner);
    }
    std::this_thread::sleep_for(10 * kIdle);
    EXPECT_FALSE(idle.paused()) << "the moved-from hold let go";
    outer = IdlePause::Hold();
    ASSERT_TRUE(pausesSoon());
}

// Holds come and go from another thread, sometimes just after the pause is due.
TEST_F(IdlePauseTest, EveryResumeIsFollowedByOnePause) {
    std::atomic<bool> stop{false};
    std::thread clicker([&] {
        while (!stop) {
            auto held = idle.hold();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            held.release();
            std::this_thread::sleep_for(kIdle + 1ms);
        }
    });
    std::this_thread::sleep_for(500ms);
    stop = true;
    clicker.join();
    ASSERT_TRUE(pausesSoon());
    EXPECT_EQ(resumes.load(), pauses.load());
}

}  // namespace
}  // namespace orvela
