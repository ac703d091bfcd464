/*
 * Turns the keys of a Braille display into program input by writing inputline, after cutting
 * speech and a playing SOUND off as any key going down does.
 */
#include "braille/displaykeys.h"

#include "keyboard/brailletable.h"
#include "runtime/input.h"
#include "runtime/soundcommands.h"
#include "speech/speechoutput.h"

namespace orvela {

namespace {

void keygoesdown() {
    speech::stopspeech();
    if (soundplaying) {
        soundplaying = false;
        soundtimer().setEnabled(false);
    }
}

constexpr unsigned kSixDots = 0x3F;

// The keys of the two lower dots alone, as the main window's Backspace and Enter hand them.
struct DotKey {
    unsigned dots;
    char code;
};
constexpr DotKey kDotKeys[] = {{0x40, '\x08'}, {0x80, '\r'}};

}  // namespace

std::string dotschord(unsigned dots) {
    std::string chord;
    for (unsigned dot = 0; dot < 6; ++dot)
        if (dots & (1u << dot)) chord += static_cast<char>('1' + dot);
    return chord;
}

void typedisplaychord(const std::string& chord) {
    keygoesdown();
    if (!chord.empty()) inputline = brltranslate(chord);
}

void typedisplaydots(unsigned dots) {
    for (const DotKey& key : kDotKeys)
        if (dots == key.dots) {
            keygoesdown();
            inputline.assign(1, key.code);
            return;
        }
    // Any dot beyond the six empties the chord, so speech and sound still stop while inputline
    // stays as it was.
    typedisplaychord((dots & ~kSixDots) != 0 ? std::string() : dotschord(dots));
}

void typedisplayenter() {
    keygoesdown();
    inputline.assign(1, '\r');
}

}  // namespace orvela
