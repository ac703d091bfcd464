// The directly driven engine for real: espeak-ng synthesises, OpenAL Soft plays through
// its wave output driver into a file, whose audible part is then measured.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/codec.h"
#include "platform/speechengines/espeakengine.h"
#include "platform/speechengines/espeaklibrary.h"
#include "platform/speechengines/speecherror.h"
#include "platform/system/eventpump.h"
#include "support/waituntil.h"

namespace orvela {
namespace {

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Seconds between the first and the last sample louder than the noise floor.
double audibleSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return -1;
    int channels = 0, bits = 0, format = 0, rate = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::size_t size = littleEndian(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (b.compare(at, 4, "fmt ") == 0) {
            format = static_cast<int>(littleEndian(b, body, 2));
            channels = static_cast<int>(littleEndian(b, body + 2, 2));
            rate = static_cast<int>(littleEndian(b, body + 4, 4));
            bits = static_cast<int>(littleEndian(b, body + 14, 2));
            if (format == 0xFFFE) format = static_cast<int>(littleEndian(b, body + 24, 2));
        } else if (b.compare(at, 4, "data") == 0) {
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            const std::size_t step = static_cast<std::size_t>(bits / 8 * channels);
            long first = -1, last = -1, index = 0;
            for (std::size_t frame = body; frame + step <= body + size; frame += step, ++index) {
                double level = 0;
                if (format == 3 && bits == 32) {
                    float value;
                    const std::uint32_t raw = littleEndian(b, frame, 4);
                    std::memcpy(&value, &raw, 4);
                    level = std::fabs(value);
                } else if (bits == 16) {
                    level = std::abs(static_cast<std::int16_t>(littleEndian(b, frame, 2))) / 32768.0;
                }
                if (level > 0.01) {
                    if (first < 0) first = index;
                    last = index;
                }
            }
            return first < 0 ? 0 : static_cast<double>(last - first) / rate;
        }
        at = body + size + (size & 1);
    }
    return -1;
}

using testing::pumpUntil;

// Records how each text ended and when, on the main thread.
struct Ends {
    std::vector<tts::TextEnd> ends;
    std::vector<qint64> atMs;
    QElapsedTimer clock;
    tts::TextDone done() {
        return [this](tts::TextEnd end) {
            ends.push_back(end);
            atMs.push_back(clock.elapsed());
        };
    }
};

// Counts the PCM frames handed to OpenAL, and when the first and the last came.
struct Frames {
    std::mutex mutex;
    std::size_t count = 0;
    int rate = 0;
    qint64 firstMs = -1;
    qint64 silentMs = -1;
    std::size_t get() {
        const std::lock_guard lock(mutex);
        return count;
    }
};

class EspeakTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir().isValid());
        const std::string conf = dir().filePath("alsoft.conf").toStdString();
        std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wavePath() << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
        ends.clock.start();
        auto watcher = std::make_shared<tts::AudioTrace>();
        watcher->onQueued = [this](std::size_t count, int rate) {
            const std::lock_guard lock(frames.mutex);
            if (frames.count == 0) frames.firstMs = ends.clock.elapsed();
            frames.count += count;
            frames.rate = rate;
        };
        watcher->onSilent = [this] {
            const std::lock_guard lock(frames.mutex);
            frames.silentMs = ends.clock.elapsed();
        };
        tts::setAudioTrace(watcher);
    }
    void TearDown() override { tts::setAudioTrace(nullptr); }

    // OpenAL reads its configuration once per process: every test writes the same file,
    // which each new device starts afresh.
    static QTemporaryDir& dir() {
        static QTemporaryDir shared;
        return shared;
    }
    static std::string wavePath() { return dir().filePath("speech.wav").toStdString(); }

    // Opens the voice of that name.
    std::unique_ptr<tts::Voice> open(const std::string& name) {
        tts::Engine& engine = tts::espeakEngine();
        output = engine.openOutput();
        if (!output) return nullptr;
        for (const tts::VoiceInfo& voice : engine.voices())
            if (voice.name == name) return engine.open(voice.id, output);
        return nullptr;
    }

    // Drops the voice and the device, which finishes the wave file.
    void close(std::unique_ptr<tts::Voice>& voice) {
        voice.reset();
        output.reset();
    }

    Ends ends;
    Frames frames;
    std::shared_ptr<tts::Output> output;
};

TEST_F(EspeakTest, VoicesListSlovakCzechAndEnglishFirstAndTheFirstCanSpeak) {
    tts::Engine& engine = tts::espeakEngine();
    std::vector<std::string> names;
    for (const tts::VoiceInfo& voice : engine.voices()) names.push_back(voice.name);
    ASSERT_GT(names.size(), 3u);
    EXPECT_EQ(names[0], "Slovak");
    EXPECT_EQ(names[1], "Czech");
    EXPECT_EQ(names[2].rfind("English", 0), 0u) << names[2];
    EXPECT_TRUE(engine.canSpeak());
    EXPECT_THROW(engine.open("no-such-voice", engine.openOutput()), SpeechError);
}

struct Sentence {
    const char* voice;
    const char* text;  // UTF-8 here, Windows-1250 for the engine
    int words;
};

class EspeakSentenceTest : public EspeakTest, public ::testing::WithParamInterface<Sentence> {};

TEST_P(EspeakSentenceTest, SpeaksTheSentenceForAboutItsLengthAndEndsItWhenItHasPlayedOut) {
    const Sentence& sentence = GetParam();
    auto voice = open(sentence.voice);
    ASSERT_TRUE(voice) << "no voice " << sentence.voice;
    voice->say(codec::utf8ToCp1250(sentence.text), ends.done());
    ASSERT_TRUE(pumpUntil([&] { return !ends.ends.empty(); }, 20000, 10));
    EXPECT_EQ(ends.ends, (std::vector<tts::TextEnd>{tts::TextEnd::spoken}));

    // At the normal 175 words a minute.
    const double expected = sentence.words * 60.0 / 175.0;
    ASSERT_GT(frames.rate, 0);
    const double synthesised = static_cast<double>(frames.get()) / frames.rate;
    EXPECT_GT(synthesised, expected * 0.5);
    EXPECT_LT(synthesised, expected * 2.0);
    // The audio really played out before the text ended.
    EXPECT_GT((ends.atMs.front() - frames.firstMs) / 1000.0, synthesised * 0.8);
    close(voice);
    const double audible = audibleSeconds(wavePath());
    EXPECT_GT(audible, synthesised * 0.7);
    EXPECT_LT(audible, synthesised + 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    CzechAndSlovak, EspeakSentenceTest,
    ::testing::Values(Sentence{"Czech", "Dobrý den, dnes je krásný slunečný den a všichni jsou venku.", 11},
                      Sentence{"Slovak", "Dobrý deň, dnes je pekný slnečný deň a všetci sú vonku.", 11}),
    [](const auto& info) { return std::string(info.param.voice); });

TEST_F(EspeakTest, ACutoffSilencesTheAudioWithinOneBufferAndEndsEveryTextInHand) {
    auto voice = open("Slovak");
    ASSERT_TRUE(voice);
    voice->say(codec::utf8ToCp1250("Toto je dlhá veta, ktorá by trvala veľmi dlho, keby ju nikto neprerušil, "
                                   "ale kláves ju preruší skôr, než dohovorí svoje posledné slová."),
               ends.done());
    voice->say(codec::utf8ToCp1250("Druhá veta čaká."), ends.done());
    ASSERT_TRUE(pumpUntil([&] { return frames.get() > 0; }, 10000, 10));
    ASSERT_TRUE(pumpUntil([] { return false; }, 600, 10) == false);
    const qint64 cutMs = ends.clock.elapsed();
    voice->cutoff();
    ASSERT_TRUE(pumpUntil([&] { return ends.ends.size() >= 2; }, 2000, 10));
    EXPECT_EQ(ends.ends, (std::vector<tts::TextEnd>{tts::TextEnd::cutoff, tts::TextEnd::cutoff}));
    EXPECT_LT(frames.silentMs - cutMs, 100);
    const double played = (cutMs - frames.firstMs) / 1000.0;
    close(voice);
    const double audible = audibleSeconds(wavePath());
    // 40 ms buffers; allow the device's own period and scheduling on a busy machine.
    EXPECT_GT(audible, played - 0.25);
    EXPECT_LT(audible, played + 0.15);
}

TEST_F(EspeakTest, TheRateReachesTheEngineAsANumberForTheTextsThatFollow) {
    auto voice = open("Czech");
    ASSERT_TRUE(voice);
    const std::string text = codec::utf8ToCp1250("Jedna dva tři čtyři pět šest sedm osm devět deset.");
    std::vector<double> seconds;
    for (const int rate : {100, 400}) {
        voice->set(tts::Setting::rate, rate);
        const std::size_t before = frames.get();
        const std::size_t ended = ends.ends.size();
        voice->say(text, ends.done());
        ASSERT_TRUE(pumpUntil([&] { return ends.ends.size() > ended; }, 20000, 10));
        seconds.push_back(static_cast<double>(frames.get() - before) / frames.rate);
    }
    EXPECT_GT(seconds[0], seconds[1] * 2.0) << seconds[0] << " s against " << seconds[1] << " s";
    close(voice);
}

// At the slowest rate the Slovak voice takes seconds for a number, a time or a line of
// digits; each text ends only once its audio has been heard whole, so the next sound
// (here the next text, handed over at that end) begins after it.
TEST_F(EspeakTest, AtTheSlowestRateATextWithNumbersIsHeardWholeBeforeItEnds) {
    auto voice = open("Slovak");
    ASSERT_TRUE(voice);
    const auto slowest = voice->range(tts::Setting::rate);
    ASSERT_TRUE(slowest);
    voice->set(tts::Setting::rate, slowest->lo);
    double heard = 0;
    for (const char* text : {"1234", "12:34", "riadok 12, stĺpec 45", "1234567890 1234567890"}) {
        const std::size_t before = frames.get();
        const std::size_t ended = ends.ends.size();
        const qint64 saidMs = ends.clock.elapsed();
        voice->say(codec::utf8ToCp1250(text), ends.done());
        ASSERT_TRUE(pumpUntil([&] { return ends.ends.size() > ended; }, 60000, 10)) << text;
        EXPECT_EQ(ends.ends.back(), tts::TextEnd::spoken) << text;
        const double synthesised = static_cast<double>(frames.get() - before) / frames.rate;
        // The text's whole audio played before its end was reported.
        EXPECT_GE((ends.atMs.back() - saidMs) / 1000.0, synthesised * 0.95) << text;
        EXPECT_GT(synthesised, 2.0) << text << ": not the slowest rate";
        heard += synthesised;
    }
    close(voice);
    // One text after the other, none over another: the file sounds for all of them.
    EXPECT_GT(audibleSeconds(wavePath()), heard * 0.9);
}

bool complete(const tts::EspeakLibrary& l) {
    return l.initializePath && l.initialize && l.listVoices && l.setSynthCallback && l.setVoiceByName &&
           l.setParameter && l.synth;
}

bool empty(const tts::EspeakLibrary& l) {
    return !l.initializePath && !l.initialize && !l.listVoices && !l.setSynthCallback && !l.setVoiceByName &&
           !l.setParameter && !l.synth;
}

// The installed library is found whole; a missing file or a library without espeak-ng's
// functions is refused, with no function left to call.
TEST(EspeakLibraryTest, FindsEveryFunctionOrRefusesTheLibrary) {
    ASSERT_NE(tts::espeakLibrary(), nullptr);
    EXPECT_TRUE(complete(*tts::espeakLibrary()));
    tts::EspeakLibrary installed{};
    EXPECT_TRUE(tts::loadEspeakLibrary("libespeak-ng.so.1", installed));
    EXPECT_TRUE(complete(installed));
    for (const char* file : {"/nonexistent/libespeak-ng.so.1", "libsonic.so.0"}) {
        tts::EspeakLibrary library = installed;
        EXPECT_FALSE(tts::loadEspeakLibrary(file, library)) << file;
        EXPECT_TRUE(empty(library)) << file;
    }
}

}  // namespace
}  // namespace orvela
