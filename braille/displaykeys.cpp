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

void typedisplayenter() {
    keygoesdown();
    inputline.assign(1, '\r');
}

}  // namespace orvela
