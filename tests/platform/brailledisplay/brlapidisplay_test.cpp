// The real BrlAPI connection against a private brltty that stops answering, as a hung or
// swapped-out daemon does.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/brailledisplay/brailledisplay.h"
#include "platform/system/eventpump.h"
#include "support/brailleserver.h"
#include "support/waituntil.h"

namespace orvela {
namespace {

using testing::pumpUntil;

// Continues brltty should a call of the main thread wait for it; the call then returns
// only after that, and the test sees it.
class Rescue {
public:
    explicit Rescue(qint64 pid)
        : thread_([this, pid] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(20), [this] { return over_; })) {
                  ::kill(static_cast<pid_t>(pid), SIGCONT);
                  needed_ = true;
              }
          }) {}
    // True when brltty had to be continued for the calls to return.
    bool end() {
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        ended_.notify_all();
        thread_.join();
        return needed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::atomic<bool> needed_{false};
    std::thread thread_;
};

class BrlapiDisplayTest : public ::testing::Test {
protected:
    BrlapiDisplayTest() {
        const QProcessEnvironment env = server.clientEnvironment();
        for (const char* name : {"BRLAPI_HOST", "BRLAPI_AUTH"})
            ::setenv(name, env.value(name).toLocal8Bit().constData(), 1);
    }
    ~BrlapiDisplayTest() override {
        ::unsetenv("BRLAPI_HOST");
        ::unsetenv("BRLAPI_AUTH");
    }
    // Connects and takes the display for the whole session.
    void connect() {
        bool answered = false;
        braille::connect(events, [&](std::unique_ptr<braille::Display> connected) {
            display = std::move(connected);
            answered = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return answered; }, 20000));
        ASSERT_TRUE(display);
        ASSERT_TRUE(pumpUntil([&] { return display->cells() == 40; }, 20000));
        ASSERT_TRUE(display->claim(0));
    }
    bool shows(const QString& text) {
        return pumpUntil([&] { return server.waitForShown(text, 0, 20) >= 0; }, 20000);
    }

    testing::BrailleServer server;
    std::shared_ptr<braille::DisplayEvents> events = std::make_shared<braille::DisplayEvents>();
    std::unique_ptr<braille::Display> display;
};

TEST_F(BrlapiDisplayTest, AStoppedServerHoldsUpNoCallAndTheNewestTextShowsWhenItGoesOn) {
    ASSERT_TRUE(server.ready());
    connect();
    ASSERT_TRUE(display->write("prvy", 0));
    ASSERT_TRUE(shows("prvy"));

    server.stop();
    Rescue rescue(server.pid());
    // Letting go and claiming again, as the windows do at each change of the focus.
    EXPECT_TRUE(display->release());
    EXPECT_TRUE(display->claim(0));
    EXPECT_TRUE(display->write("druhy", 0));
    EXPECT_TRUE(display->release());
    EXPECT_TRUE(display->claim(7));
    EXPECT_TRUE(display->write("treti", 3));
    pumpUntil([] { return false; }, 200);
    EXPECT_FALSE(rescue.end()) << "a call waited for the stopped server";
    EXPECT_FALSE(display->lost());

    server.resume();
    EXPECT_TRUE(shows("treti"));
}

TEST_F(BrlapiDisplayTest, LettingGoOfTheConnectionDoesNotWaitForAStoppedServer) {
    ASSERT_TRUE(server.ready());
    connect();
    server.stop();
    Rescue rescue(server.pid());
    display->write("koniec", 0);
    display.reset();
    EXPECT_FALSE(rescue.end()) << "closing waited for the stopped server";
    server.resume();
}

}  // namespace
}  // namespace orvela
