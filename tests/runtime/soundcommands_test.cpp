// SOUND, BEEP and CLICK against the recording device on virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/settings.h"
#include "model/soundobjects.h"
#include "platform/system/errors.h"
#include "platform/testing/recordingsound.h"
#include "platform/testing/virtualtime.h"
#include "runtime/soundcommands.h"

namespace orvela {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each test runs on the virtual clock in time, so a SOUND's duration shows as virtual
// milliseconds, and sounds records every play and stop of a wave as one line of text.
class SoundCommands : public ::testing::Test {
protected:
    // Runs fn and returns the virtual milliseconds it took.
    template <typename Fn>
    std::int64_t timed(Fn fn) {
        const auto start = time.nowMs();
        fn();
        return time.nowMs() - start;
    }
    // A key pressed in the main window at the given moment, as its handler does it.
    std::unique_ptr<Timer> keyAt(int ms) {
        auto key = time.createTimer();
        key->setInterval(ms);
        // The handler disables its own timer so it fires once, then clears soundplaying and
        // disables soundtimer, which is what ends the wait inside sound.
        key->onTimer = [k = key.get()] {
            k->setEnabled(false);
            soundplaying = false;
            soundtimer().setEnabled(false);
        };
        key->setEnabled(true);
        return key;
    }

    testing::VirtualTime time;
    testing::RecordingSound sounds;
};

// One sound call: the notes played together, the duration in milliseconds and the octave.
struct Call {
    std::vector<double> notes;
    double duration;
    double octave;
};

// caller labels the case in the trace, transcript is what sounds records, and ms is the virtual
// time all the calls take together.
struct CallCase {
    const char* caller;
    std::vector<Call> calls;
    std::vector<std::string> transcript;
    std::int64_t ms;
};

// The calls the system makes; the rate is 64 times the note value.
TEST_F(SoundCommands, CallTablePlaysNamedWavesAtSixtyFourTimesTheNote) {
    // The wave is snd followed by the note's position and the octave, and its rate is the note
    // times 64: 400 at octave 3 plays snd13 at 25600 Hz, and the second of two notes at octave 5
    // plays snd25. Fractions are cut, so 400.9, 99.9 and 3.7 act as 400, 99 and 3, and note 0
    // plays at 128 Hz, which is 2 × 64. All notes of one call start before any of them stops.
    const std::vector<CallCase> cases{
        {"braille on",
         {{{400}, 50, 3}, {{600}, 50, 3}},
         {"play snd13 looped 25600 Hz 0 cB", "stop snd13", "play snd13 looped 38400 Hz 0 cB", "stop snd13"},
         100},
        {"braille off",
         {{{600}, 50, 3}, {{400}, 50, 3}},
         {"play snd13 looped 38400 Hz 0 cB", "stop snd13", "play snd13 looped 25600 Hz 0 cB", "stop snd13"},
         100},
        {"screen review",
         {{{300, 450}, 100, 5}},
         {"play snd15 looped 19200 Hz 0 cB", "play snd25 looped 28800 Hz 0 cB", "stop snd15", "stop snd25"},
         100},
        {"capital letter", {{{2000}, 20, 1}}, {"play snd11 looped 128000 Hz 0 cB", "stop snd11"}, 20},
        {"volume track bar", {{{1000}, 100, 1}}, {"play snd11 looped 64000 Hz 0 cB", "stop snd11"}, 100},
        {"digit nine", {{{500 + 70 * 9}, 200, 1}}, {"play snd11 looped 72320 Hz 0 cB", "stop snd11"}, 200},
        {"sweep top", {{{1400}, 15, 3}}, {"play snd13 looped 89600 Hz 0 cB", "stop snd13"}, 15},
        {"melody", {{{335}, 380, 0}}, {"play snd10 looped 21440 Hz 0 cB", "stop snd10"}, 380},
        {"closing sweep end", {{{50}, 60, 0}}, {"play snd10 looped 3200 Hz 0 cB", "stop snd10"}, 60},
        {"fractions truncate", {{{400.9}, 99.9, 3.7}}, {"play snd13 looped 25600 Hz 0 cB", "stop snd13"}, 99},
        {"note 0 plays as 2", {{{0}, 10, 1}}, {"play snd11 looped 128 Hz 0 cB", "stop snd11"}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        sounds.events.clear();
        const auto ms = timed([&] {
            for (const auto& call : c.calls) sound(call.notes, call.duration, call.octave);
        });
        EXPECT_THAT(sounds.texts(), ElementsAreArray(c.transcript));
        // The time is the sum of the durations, since each call waits its full length before the
        // next starts.
        EXPECT_EQ(ms, c.ms);
        EXPECT_FALSE(soundplaying);
        EXPECT_FALSE(soundtimer().enabled());
    }
}

// An octave above nine, 9.5 included, plays in the last octave used (1, so snd11) without changing
// it; 9 itself is taken and kept.
TEST_F(SoundCommands, OctaveAboveNineRepeatsTheLastOctave) {
    sound({400}, 500, 1);
    sound({500}, 500, 10);
    sound({500}, 10, 9.5);
    sound({500}, 10, 9);
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd11 looped 25600 Hz 0 cB", "stop snd11",
                                            "play snd11 looped 32000 Hz 0 cB", "stop snd11",
                                            "play snd11 looped 32000 Hz 0 cB", "stop snd11",
                                            "play snd19 looped 32000 Hz 0 cB", "stop snd19"));
    EXPECT_EQ(lastoctave, 9);
}

TEST_F(SoundCommands, NegativeDurationRepeatsTheLastDuration) {
    // Any negative duration, even -0.5, repeats the last one; before any SOUND it is 1 ms.
    EXPECT_EQ(timed([] { sound({400}, -5, 1); }), 1);   // first after start: 1 ms
    EXPECT_EQ(timed([] { sound({400}, 300, 1); }), 300);
    EXPECT_EQ(timed([] { sound({400}, -0.5, 1); }), 300);
    EXPECT_EQ(lastduration, 300);
}

// With orvelasounds off no wave plays, no time passes, and lastoctave and lastduration keep 3 and
// 10. The later octave 10 therefore falls back to 3 and plays snd13.
TEST_F(SoundCommands, SoundsOffPlayNothingAndKeepTheOctave) {
    sound({400}, 10, 3);
    sounds.events.clear();
    orvelasounds = false;
    const auto ms = timed([] {
        sound({400}, 500, 5);
        sound({400}, -1, 2);
        beep();
        click(9);
    });
    EXPECT_EQ(ms, 0);
    EXPECT_THAT(sounds.events, IsEmpty());
    EXPECT_EQ(lastoctave, 3);
    EXPECT_EQ(lastduration, 10);
    orvelasounds = true;
    sound({400}, 10, 10);
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd13 looped 25600 Hz 0 cB", "stop snd13"));
}

// sndvolume applies to every wave; beep and clicks play once at 44100 Hz and wait for their end.
TEST_F(SoundCommands, EveryWavePlaysAtTheSetVolume) {
    sndvolume = -600;
    sound({400}, 10, 1);
    beep();
    click(16);
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd11 looped 25600 Hz -600 cB", "stop snd11",
                                            "play beep once 44100 Hz -600 cB wait",
                                            "play click16 once 44100 Hz -600 cB wait"));
}

// What the device refuses is ignored: the wave keeps what it had.
TEST_F(SoundCommands, RefusedFrequencyAndVolumeKeepThePreviousOnes) {
    sndvolume = -300;
    // This call leaves snd11 at 25600 Hz and -300 cB. Every later rate here, and the -20000 cB
    // volume, is refused, so each later play still shows those values.
    sound({400}, 10, 1);
    sndvolume = -20000;
    sound({1}, 10, 1);        // 64 Hz is below what a device takes
    sound({-400}, 10, 1);     // negative rate
    sound({1e300}, 10, 1);    // far above
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd11 looped 25600 Hz -300 cB", "stop snd11",
                                            "play snd11 looped 25600 Hz -300 cB", "stop snd11",
                                            "play snd11 looped 25600 Hz -300 cB", "stop snd11",
                                            "play snd11 looped 25600 Hz -300 cB", "stop snd11"));
}

TEST_F(SoundCommands, BeepAndClicksPlayOnceAndTakeTheirLength) {
    struct Case {
        double n;
        const char* played;
    };
    // 9.99 plays click9, so the number is cut; a click takes between 1 and 20 ms, and the beep
    // takes 200 ms.
    for (auto [n, played] : {Case{9, "play click9 once 44100 Hz 0 cB wait"},
                             Case{9.99, "play click9 once 44100 Hz 0 cB wait"},
                             Case{16, "play click16 once 44100 Hz 0 cB wait"},
                             Case{19, "play click19 once 44100 Hz 0 cB wait"}}) {
        SCOPED_TRACE(n);
        sounds.events.clear();
        const auto ms = timed([n = n] { click(n); });
        EXPECT_THAT(sounds.texts(), ElementsAre(played));
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, 20);
    }
    sounds.events.clear();
    EXPECT_EQ(timed([] { beep(); }), 200);
    EXPECT_THAT(sounds.texts(), ElementsAre("play beep once 44100 Hz 0 cB wait"));
}

TEST_F(SoundCommands, MissingWaveRaisesAndStartsNothing) {
    struct Case {
        std::function<void()> command;
        const char* message;
    };
    // Nine notes at octave 1 make the ninth one snd91. Octave -1 is not repeated like one above
    // nine but named snd1-1. Every missing name raises before any wave of the call starts.
    const std::vector<Case> cases{
        {[] { sound({1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 1); }, "Wave 'snd91' not found"},
        {[] { sound({400}, 100, 10 - 11); }, "Wave 'snd1-1' not found"},
        {[] { click(21); }, "Wave 'click21' not found"},
        {[] { click(-9); }, "Wave 'click-9' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.command();
            ADD_FAILURE() << "no error";
        } catch (const OrvelaError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_THAT(sounds.events, IsEmpty());
        EXPECT_FALSE(soundplaying);
    }
}

TEST_F(SoundCommands, WithoutWaveListEveryWaveIsMissing) {
    // With the wave list released, even beep and a note of a known wave raise OrvelaError.
    releasesoundobjects();
    EXPECT_THROW(beep(), OrvelaError);
    EXPECT_THROW(sound({400}, 10, 1), OrvelaError);
}

TEST_F(SoundCommands, KeyEndsSoundAtOnce) {
    // The key at 300 ms ends the 1000 ms SOUND. The second SOUND still takes its full 500 ms, so
    // the first one's timer does not cut it short.
    auto key = keyAt(300);
    EXPECT_EQ(timed([] { sound({400}, 1000, 1); }), 300);
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd11 looped 25600 Hz 0 cB", "stop snd11"));
    EXPECT_FALSE(soundtimer().enabled());
    // The timer of the ended SOUND must not fire into the next one.
    EXPECT_EQ(timed([] { sound({400}, 500, 1); }), 500);
}

TEST_F(SoundCommands, BelowOneMillisecondSoundsUntilAKey) {
    // onStall runs when the virtual clock has nothing left to do, and the posted handler acts as a
    // key. The duration 0.5 is cut to 0, no time passes, and the SOUND lasts until that key.
    time.onStall = [this] {
        time.post([] {
            soundplaying = false;
            soundtimer().setEnabled(false);
        });
    };
    EXPECT_EQ(timed([] { sound({400}, 0.5, 1); }), 0);
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd11 looped 25600 Hz 0 cB", "stop snd11"));
    EXPECT_EQ(lastduration, 0);
}

// A wait that fails still stops its notes: nothing is left looping.
TEST_F(SoundCommands, FailedWaitStopsTheNotes) {
    // With duration 0 and no onStall, the wait has nothing to run and the virtual clock throws,
    // yet both notes are stopped.
    EXPECT_THROW(sound({300, 450}, 0, 5), std::logic_error);   // virtual time: no key ever comes
    EXPECT_THAT(sounds.texts(), ElementsAre("play snd15 looped 19200 Hz 0 cB", "play snd25 looped 28800 Hz 0 cB",
                                            "stop snd15", "stop snd25"));
}

// A SOUND started inside another one's wait ends both when it ends.
TEST_F(SoundCommands, NestedSoundEndsTheOuterOne) {
    auto menu = time.createTimer();
    menu->setInterval(200);
    // At 200 ms this timer starts a 100 ms SOUND inside the outer one's wait. When it ends at 300
    // ms it stops its own notes first, then the outer note, and the settings stay at its octave 5
    // and duration 100.
    menu->onTimer = [m = menu.get()] {
        m->setEnabled(false);
        sound({300, 450}, 100, 5);
    };
    menu->setEnabled(true);
    EXPECT_EQ(timed([] { sound({400}, 1000, 1); }), 300);
    EXPECT_THAT(sounds.texts(),
                ElementsAre("play snd11 looped 25600 Hz 0 cB", "play snd15 looped 19200 Hz 0 cB",
                            "play snd25 looped 28800 Hz 0 cB", "stop snd15", "stop snd25", "stop snd11"));
    EXPECT_EQ(lastoctave, 5);
    EXPECT_EQ(lastduration, 100);
}

TEST_F(SoundCommands, HugeNumbersConvertSafely) {
    // 1e12 ms is clamped to the largest int32, and the virtual clock still reaches that timer.
    sound({400}, 1e12, 1);   // ends on its timer, however far away
    EXPECT_EQ(lastduration, std::numeric_limits<std::int32_t>::max());
    // 1e300 as a click number, and NaN as a duration with -1e300 as the octave, both raise
    // OrvelaError.
    EXPECT_THROW(click(1e300), OrvelaError);
    EXPECT_THROW(sound({400}, std::numeric_limits<double>::quiet_NaN(), -1e300), OrvelaError);
}

}  // namespace
}  // namespace orvela
