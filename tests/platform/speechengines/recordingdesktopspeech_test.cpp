// The double of the desktop speech service keeps the real client's promises: a completion
// per text, posted, in order; one failed() per failure; answering() after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/speechengines/desktopspeech.h"
#include "platform/system/eventpump.h"
#include "platform/testing/recordingdesktopspeech.h"
#include "platform/testing/virtualtime.h"

namespace orvela::testing {
namespace {

using desktopspeech::TextEnd;

TEST(RecordingDesktopSpeech, KeepsTheClientsPromises) {
    VirtualTime time;
    RecordingDesktopSpeech double_;
    std::vector<std::string> events;
    desktopspeech::Listener listener;
    listener.failed = [&](const std::string& message) { events.push_back("failed " + message); };
    listener.answering = [&] { events.push_back("answering"); };
    const auto service = desktopspeech::open(listener);
    auto done = [&](const std::string& name) {
        return [&events, name](TextEnd end) {
            events.push_back(name + (end == TextEnd::spoken ? " spoken" : end == TextEnd::cutoff ? " cutoff" : " failed"));
        };
    };

    service->say("a", false, done("a"));
    service->say("Enter", true, done("b"));
    EXPECT_TRUE(events.empty());  // never inside say()
    time.waitUntil([&] { return events.size() == 2; });
    EXPECT_EQ(events, (std::vector<std::string>{"a spoken", "b spoken"}));

    double_.setEnds(RecordingDesktopSpeech::Ends::manual);
    service->say("c", false, done("c"));
    service->say("d", false, done("d"));
    service->cancel();
    double_.fail();
    service->say("e", false, done("e"));
    double_.fail();
    time.processPending();
    EXPECT_EQ(events, (std::vector<std::string>{"a spoken", "b spoken", "c cutoff", "d cutoff",
                                                "failed Server execution failed", "e failed"}));
    EXPECT_FALSE(service->answering());
    double_.answer();
    time.processPending();
    EXPECT_TRUE(service->answering());
    EXPECT_EQ(events.back(), "answering");
    EXPECT_EQ(double_.calls(), (std::vector<std::string>{"open", "say a", "say markup Enter", "say c", "say d",
                                                          "cancel", "say e"}));
}

// A daemon down before the service is opened: the service fails at once, as the real
// client's first connection does. A service destroyed hears nothing more, and a double
// made while another lives serves until it goes.
TEST(RecordingDesktopSpeech, FailsAServiceOpenedWhileDownAndTellsNothingToOneGone) {
    VirtualTime time;
    RecordingDesktopSpeech outer;
    int failures = 0;
    int answerings = 0;
    desktopspeech::Listener listener;
    listener.failed = [&](const std::string&) { ++failures; };
    listener.answering = [&] { ++answerings; };
    {
        RecordingDesktopSpeech inner;
        inner.fail();
        auto service = desktopspeech::open(listener);
        time.processPending();
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(service->answering());
        inner.answer();
        service.reset();
        time.processPending();
        EXPECT_EQ(answerings, 0);
        EXPECT_EQ(inner.calls(), std::vector<std::string>{"open"});
    }
    const auto service = desktopspeech::open(listener);
    service->retry();
    EXPECT_EQ(outer.calls(), (std::vector<std::string>{"open", "retry"}));
}

}  // namespace
}  // namespace orvela::testing
