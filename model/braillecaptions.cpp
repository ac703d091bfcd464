/*
 * Picks a Braille menu caption from a small per-language table keyed by the string table's base
 * ids, and converts it from UTF-8 to Windows-1250 on every call.
 */
#include "model/braillecaptions.h"

#include <array>

#include "platform/files/codec.h"
#include "model/resourcelocalizer.h"

namespace orvela {

namespace {

struct Captions {
    int base;
    const char* display;  // UTF-8
    const char* slovaktable;
};

constexpr std::array<Captions, 3> kCaptions = {{
    {1000, "Braillský řá&dek", "Slovenská braillská &tabulka"},
    {2000, "Braille &display", "Slovak Braille &table"},
    {3000, "Braillovský ria&dok", "Slovenská braillovská &tabuľka"},
}};

}  // namespace

std::string braillecaption(BrailleCaption which) {
    for (const auto& language : kCaptions)
        if (language.base == languagebase)
            return codec::utf8ToCp1250(which == BrailleCaption::display ? language.display : language.slovaktable);
    // A languagebase that matches no block, such as 4000, yields an empty caption.
    return {};
}

}  // namespace orvela
