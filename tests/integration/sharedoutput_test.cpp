// Device sounds and the directly driven voice play through one OpenAL output: with an
// in-memory output installed, both reach what that output mixes, alone and together.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "model/soundobjects.h"
#include "platform/audio/audiooutput.h"
#include "platform/files/codec.h"
#include "platform/audio/defaultwaves.h"
#include "platform/speechengines/espeakengine.h"

namespace orvela {
namespace {

constexpr int kRate = 44100;

struct Mix {
    std::vector<std::int16_t> left;
    double rms() const {
        double sum = 0;
        for (auto s : left) sum += static_cast<double>(s) * s;
        return left.empty() ? 0 : std::sqrt(sum / static_cast<double>(left.size()));
    }
    // The level of one frequency (Goertzel), on the scale of rms().
    double level(double hertz) const {
        const double w = 2 * std::numbers::pi * hertz / kRate;
        double s1 = 0, s2 = 0;
        for (auto x : left) {
            const double s = x + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        return std::sqrt(2 * power) / static_cast<double>(left.size());
    }
};

class SharedOutput : public ::testing::Test {
protected:
    void SetUp() override {
        output = AudioOutput::acquireInMemory(kRate);
        createsoundobjects();
        wavelist->items().load(defaultWaves());
        tts::Engine& engine = tts::espeakEngine();
        destination = engine.openOutput();
        ASSERT_TRUE(destination);
        ASSERT_FALSE(engine.voices().empty());
        voice = engine.open(engine.voices().front().id, destination);
    }
    void TearDown() override {
        voice.reset();
        destination.reset();
        releasesoundobjects();
        output.reset();
    }

    Mix render(int ms) {
        std::vector<std::int16_t> stereo(static_cast<std::size_t>(kRate * ms / 1000) * 2);
        output->render(stereo.data(), stereo.size() / 2);
        Mix mix;
        for (std::size_t i = 0; i < stereo.size(); i += 2) mix.left.push_back(stereo[i]);
        return mix;
    }
    void playNote() {
        auto& note = wavelist->items().find("snd11");
        note.setLooped(true);
        note.setFrequency(400 * 64);
        note.play(false);
    }
    // Returns once a second of speech is queued: the output mixes faster than the voice speaks.
    void speak() {
        auto queued = std::make_shared<std::atomic<std::size_t>>(0);
        auto trace = std::make_shared<tts::AudioTrace>();
        trace->onQueued = [queued](std::size_t frames, int) { *queued += frames; };
        tts::setAudioTrace(trace);
        voice->say(codec::utf8ToCp1250("Dobrý deň, toto je skúška spoločného výstupu."), {});
        for (int i = 0; i < 500 && *queued < 22050; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tts::setAudioTrace(nullptr);
        ASSERT_GE(*queued, 22050u);
    }

    std::shared_ptr<AudioOutput> output;
    std::shared_ptr<tts::Output> destination;
    std::unique_ptr<tts::Voice> voice;
};

TEST_F(SharedOutput, SpeechAndANoteMixIntoTheOneOutput) {
    ASSERT_LT(render(50).rms(), 1.0) << "silent before anything plays";

    playNote();
    const Mix note = render(300);
    EXPECT_GT(note.level(400), 1000) << "the note reaches the output";

    speak();
    const Mix both = render(300);
    EXPECT_GT(both.level(400), note.level(400) * 0.8) << "the note keeps sounding under the speech";
    // Speech adds what a pure 400 Hz tone does not have.
    const double rest = std::sqrt(std::max(0.0, both.rms() * both.rms() - both.level(400) * both.level(400) / 2));
    const double noteRest = std::sqrt(std::max(0.0, note.rms() * note.rms() - note.level(400) * note.level(400) / 2));
    EXPECT_GT(rest, noteRest + 300) << "the speech reaches the same output";

    wavelist->items().find("snd11").stop();
    const Mix speech = render(300);
    EXPECT_LT(speech.level(400), note.level(400) * 0.2);
    EXPECT_GT(speech.rms(), 300) << "the speech goes on alone";
    voice->cutoff();
    render(20);
    EXPECT_LT(render(50).rms(), 1.0) << "silent once both have stopped";
}

// espeak-ng starts many texts with some 12 ms of exact silence (this one among them); the
// voice queues a text from its first sound, so a line is heard that much sooner.
TEST_F(SharedOutput, ATextIsQueuedFromItsFirstSound) {
    ASSERT_LT(render(50).rms(), 1.0) << "silent before anything plays";
    auto queued = std::make_shared<std::atomic<std::size_t>>(0);
    auto trace = std::make_shared<tts::AudioTrace>();
    trace->onQueued = [queued](std::size_t frames, int) { *queued += frames; };
    tts::setAudioTrace(trace);
    voice->say(codec::utf8ToCp1250("hra logik."), {});
    for (int i = 0; i < 500 && *queued < 2205; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tts::setAudioTrace(nullptr);
    ASSERT_GE(*queued, 2205u);
    const Mix start = render(30);
    const auto heard = std::find_if(start.left.begin(), start.left.end(), [](std::int16_t x) { return std::abs(x) > 64; });
    ASSERT_NE(heard, start.left.end());
    EXPECT_LT(static_cast<double>(heard - start.left.begin()) * 1000 / kRate, 3.0) << "ms of silence first";
    voice->cutoff();
}

// An output that never pauses (this in-memory one, OpenAL Soft's file writer) holds
// nothing, yet a waiting play still lasts its wave.
TEST_F(SharedOutput, AWaitingPlayLastsItsWaveOnAnOutputThatNeverPauses) {
    const auto start = std::chrono::steady_clock::now();
    wavelist->items().find("beep").play(true);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(199));
    EXPECT_TRUE(output->mixing());
}

}  // namespace
}  // namespace orvela
