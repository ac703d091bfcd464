#include "app/mainwindowkeys.h"

#include "model/datafiles.h"
#include "model/settings.h"
#include "model/soundobjects.h"
#include "app/mainwindow.h"
#include "app/userprogram.h"
#include "keyboard/braillekeyboard.h"
#include "platform/keys/keys.h"
#include "platform/system/process.h"
#include "runtime/input.h"
#include "runtime/soundcommands.h"
#include "speech/speechoutput.h"
#include "dialogs/reviewwindow.h"

#include <utility>

namespace orvela {

std::string typedkey;
std::string handedatrelease;

namespace {

// A code handed at key-down replaces whatever a key-up handed before it.
void handcode(std::string code) {
    inputline = std::move(code);
    handedatrelease.clear();
}

// Arrow keys that are down, as the device's cursor-key code (0 when none is).
unsigned char cursorkeycode() {
    struct Arrow {
        std::uint16_t key;
        unsigned char weight;
    };
    static constexpr Arrow kArrows[] = {{vk::Up, 1}, {vk::Down, 2}, {vk::Left, 4}, {vk::Right, 8}};
    unsigned char code = 0x80;
    for (const auto& arrow : kArrows)
        if (keydown(arrow.key)) code = static_cast<unsigned char>(code + arrow.weight);
    return code;
}

void arrowkey(unsigned shift) {
    const unsigned char code = cursorkeycode();
    handcode(std::string(1, static_cast<char>(code)));
    const bool upOrDownAlone = code == 0x81 || code == 0x82;
    if (upOrDownAlone && !(shift & ssShift) && !keydown(vk::Space) && programstarted) showvirtualscreen();
    // The review empties the slot so the key never reaches the program.
    if (inputline != std::string(1, static_cast<char>(code))) return;
    unsigned char handed = code;
    if (shift & ssShift) handed = static_cast<unsigned char>(handed + 0x10);
    if (keydown(vk::Space)) handed = static_cast<unsigned char>(handed + 0x20);
    inputline = std::string(1, static_cast<char>(handed));
}

}  // namespace

void FormKeyDown(std::uint16_t key, unsigned shift) {
    // Ctrl+Break, and Ctrl+C as on every terminal, stop a user's program; the built-in
    // game keeps its keys.
    if ((shift & ssCtrl) && (key == vk::Cancel || key == vk::Pause || key == vk::C)) stopuserprogram();
    // A held key's repeats leave the chord as its keys made it, so a chord held down is
    // emitted once, and a key still held after the emission starts no chord of its own.
    if (braillekeys && !keyrepeats()) brlchord.clear();
    speech::stopspeech();
    if (soundplaying) {
        soundplaying = false;
        soundtimer().setEnabled(false);
    }
    switch (key) {
    case vk::Back:
    case vk::F6:
        handcode(std::string(1, (shift & ssShift) ? '\x19' : '\x08'));
        break;
    case vk::Return:
    case vk::F8:
        handcode("\r");
        break;
    case vk::Escape:
        handcode("\x1b");
        break;
    case vk::F7:
        handcode("\x07");
        break;
    case vk::Shift:
    case vk::Control:
    case vk::Menu:
        handcode({});
        break;
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down:
        arrowkey(shift);
        break;
    case vk::F4:
        if (shift & ssAlt) {
            saveram();
            releasesoundobjects();
            endProcessNow();
        }
        break;
    default:
        break;
    }
}

void FormKeyPress(unsigned char character) {
    typedkey = std::string(1, static_cast<char>(character));
    if (braillekeys && !keyrepeats()) readchord();
}

void FormKeyUp(std::uint16_t key, unsigned /*shift*/) {
    // A modifier often comes up before the key it shifted (a digit on the Czech and Slovak
    // layouts); that key still hands its character, and a chord stays for its own keys.
    if (key == vk::Shift || key == vk::Control || key == vk::Menu) return;
    if (braillekeys) typedkey = emitchord();
    if (key >= vk::Space) {
        if (!typedkey.empty()) {
            inputline = typedkey;
            handedatrelease = typedkey;
        } else if (inputline != handedatrelease) {
            // Keys let go together come up back to back, before the program polls: the
            // chord's other keys, or the second of two letters, must not take away what the
            // first key-up handed. A code handed at key-down still lasts until a key-up.
            inputline.clear();
        }
    }
    typedkey.clear();
}

void keyslost() {
    typedkey.clear();
    brlchord.clear();
}

}  // namespace orvela
