#include "keyboard/braillekeyboard.h"

#include "model/settings.h"
#include "keyboard/brailletable.h"
#include "platform/keys/keys.h"

namespace orvela {

std::string brlchord;

namespace {

struct DotKey {
    char dot;
    std::uint16_t key;
};
constexpr DotKey kDotKeys[] = {{'1', 0x46}, {'2', 0x44}, {'3', 0x53}, {'4', 0x4A}, {'5', 0x4B}, {'6', 0x4C}};

}  // namespace

void readchord() {
    brlchord.clear();
    for (const auto& dot : kDotKeys)
        if (keydown(dot.key)) brlchord += dot.dot;
    if (!brlchord.empty()) return;
    // The space bar alone is the Braille space and ends a prefix as soon as it goes down;
    // a key that is no chord cancels a prefix too.
    if (keydown(vk::Space)) brlchord.assign(1, ' ');
    brlprefix.clear();
}

std::string emitchord() {
    // The keys of a chord after its first release give no text and leave the prefix alone.
    std::string text = brlchord.empty() ? std::string() : brltranslate(brlchord);
    brlchord.clear();
    return text;
}

void setbraillekeyboard(bool on) {
    braillekeys = on;
    // A chord begun in one mode is not finished in the other: a key held over the switch
    // would otherwise hand it at its release.
    brlchord.clear();
}

}  // namespace orvela
