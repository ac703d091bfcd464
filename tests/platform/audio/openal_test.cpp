// The sound objects over real OpenAL Soft on its silent null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "model/soundobjects.h"
#include "platform/audio/audiooutput.h"
#include "platform/audio/defaultwaves.h"
#include "platform/audio/openallibrary.h"
#include "platform/audio/soundahead.h"
#include "platform/speechengines/speechaudio.h"
#include "runtime/soundcommands.h"

namespace orvela {
namespace {

class OpenAlSound : public ::testing::Test {
protected:
    void SetUp() override {
        createsoundobjects();
        wavelist->items().load(defaultWaves());
    }
    void TearDown() override { releasesoundobjects(); }
};

template <typename Fn>
double realMs(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(OpenAlSound, WaitingPlayLastsTheWaveAndNoLonger) {
    auto& beep = wavelist->items().find("beep");
    EXPECT_GE(realMs([&] { beep.play(true); }), 199);
    EXPECT_LT(realMs([&] { beep.play(false); }), 50);
    // At twice its rate it lasts half as long.
    beep.setFrequency(88200);
    const auto ms = realMs([&] { beep.play(true); });
    EXPECT_GE(ms, 99);
    EXPECT_LT(ms, 190);
    beep.stop();
}

TEST_F(OpenAlSound, CommandsRunOnTheRealDevice) {
    const auto ms = realMs([] {
        sound({400}, 100, 1);
        sound({300, 450}, 50, 5);
        sound({2000}, 20, 1);
    });
    EXPECT_GE(ms, 169);   // each note lasts its full duration
    EXPECT_FALSE(soundplaying);
    for (int i = 0; i < 30; ++i) click(9);   // copies are reused, never exhausted
    EXPECT_NO_THROW(beep());
}

int threadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Waits until the output has paused; false after five seconds.
bool pausesSoon(const AudioOutput& output) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.mixing()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Paused, the device has no mixer thread to wake the process; every kind of sound
// resumes it before it starts and keeps it going until it is over.
TEST_F(OpenAlSound, TheDeviceMixesOnlyWhileSomethingSounds) {
    const auto output = AudioOutput::acquire();
    ASSERT_NE(output->context(), nullptr);  // its own threads count as quiet
    EXPECT_FALSE(output->mixing()) << "mixing before anything sounded";
    const int quiet = threadsOfThisProcess();

    auto& note = wavelist->items().find("snd11");
    note.setLooped(true);
    note.play(false);
    EXPECT_TRUE(output->mixing());
    EXPECT_EQ(threadsOfThisProcess(), quiet + 1) << "no mixer thread";
    std::this_thread::sleep_for(AudioOutput::kIdleBeforePause + std::chrono::milliseconds(300));
    EXPECT_TRUE(output->mixing()) << "paused under a looping note";
    note.stop();
    ASSERT_TRUE(pausesSoon(*output));
    EXPECT_EQ(threadsOfThisProcess(), quiet);

    wavelist->items().find("beep").play(false);
    EXPECT_TRUE(output->mixing());
    ASSERT_TRUE(pausesSoon(*output));

    click(19);
    ASSERT_TRUE(pausesSoon(*output));

    // The voice's stream holds the output from its first frames until they have played.
    auto speech = SpeechAudio::open();
    ASSERT_TRUE(speech);
    auto stream = speech->createStream();
    const std::vector<std::int16_t> silence(2 * 4410);
    stream->queue(silence.data(), silence.size() / 2, 44100);
    EXPECT_TRUE(output->mixing());
    for (int i = 0; i < 1000 && !stream->finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(stream->finished());
    ASSERT_TRUE(pausesSoon(*output));
    // And until it is stopped.
    stream->queue(silence.data(), silence.size() / 2, 44100);
    EXPECT_TRUE(output->mixing());
    stream->stop();
    ASSERT_TRUE(pausesSoon(*output));
    EXPECT_EQ(threadsOfThisProcess(), quiet);
}

// Input resumes the paused device before anything sounds, so that the resume is over
// when the answer's first audio arrives; with nothing following, it pauses again.
TEST_F(OpenAlSound, InputResumesThePausedDeviceAheadOfTheSound) {
    const auto output = AudioOutput::acquire();
    ASSERT_NE(output->context(), nullptr);
    ASSERT_TRUE(pausesSoon(*output));
    const int quiet = threadsOfThisProcess();
    soundahead();
    EXPECT_TRUE(output->mixing());
    EXPECT_EQ(threadsOfThisProcess(), quiet + 1) << "no mixer thread";
    ASSERT_TRUE(pausesSoon(*output));
    EXPECT_EQ(threadsOfThisProcess(), quiet);
}

// Loading the waves and opening the voice's audio make no context: making one is the
// costliest part of opening the output, and start-up does without it.
TEST_F(OpenAlSound, TheContextWaitsForTheFirstSound) {
    const auto speech = SpeechAudio::open();
    ASSERT_TRUE(speech);
    EXPECT_EQ(openAl().getCurrentContext(), nullptr);
    auto& beep = wavelist->items().find("beep");
    EXPECT_GE(realMs([&] { beep.play(true); }), 199);
    EXPECT_NE(openAl().getCurrentContext(), nullptr);
}

// The context made ahead serves every sound after it.
TEST_F(OpenAlSound, TheContextMadeAheadServesTheSounds) {
    const auto output = AudioOutput::acquire();
    AudioOutput::prepareAhead();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!openAl().getCurrentContext() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    void* const made = openAl().getCurrentContext();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(output->context(), made);
    auto& beep = wavelist->items().find("beep");
    EXPECT_GE(realMs([&] { beep.play(true); }), 199);
    EXPECT_EQ(openAl().getCurrentContext(), made);
}

TEST_F(OpenAlSound, ReleasingTheDeviceBeforeTheWavesIsSafe) {
    wavelist->items().find("snd11").play(false);
    dxsound.reset();
    wavelist->items().find("snd11").stop();
    wavelist.reset();
}

// Every function, or none: a library that is missing or is not OpenAL Soft is refused,
// leaving no function to call.
TEST(OpenAlLibraryTest, FindsEveryFunctionOrRefusesTheLibrary) {
    // The table holds nothing but function pointers.
    constexpr std::size_t kFunctions = sizeof(OpenAlLibrary) / sizeof(void*);
    static_assert(sizeof(OpenAlLibrary) == kFunctions * sizeof(void*));
    const auto functions = [](const OpenAlLibrary& library) {
        void* found[kFunctions];
        std::memcpy(found, &library, sizeof library);
        return static_cast<std::size_t>(std::count_if(found, found + kFunctions, [](void* f) { return f != nullptr; }));
    };
    ASSERT_NE(openAlLibrary(), nullptr);
    EXPECT_EQ(functions(*openAlLibrary()), kFunctions);
    OpenAlLibrary installed{};
    EXPECT_TRUE(loadOpenAlLibrary("libopenal.so.1", installed));
    for (const char* file : {"/nonexistent/libopenal.so.1", "libm.so.6"}) {
        OpenAlLibrary library = installed;
        EXPECT_FALSE(loadOpenAlLibrary(file, library)) << file;
        EXPECT_EQ(functions(library), 0u) << file;
    }
}

}  // namespace
}  // namespace orvela
