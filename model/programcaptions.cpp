/*
 * Builds the program-related texts from a per-language table of six UTF-8 templates, indexed by
 * the ProgramCaption value and chosen by languagebase. The template is converted to Windows-1250
 * and its %1 and %2 marks filled in.
 */
#include "model/programcaptions.h"

#include <array>

#include "model/resourcelocalizer.h"
#include "platform/files/codecbytes.h"

namespace orvela {

namespace {

struct Captions {
    int base;
    std::array<const char*, 6> texts;  // UTF-8, in the order of ProgramCaption
};

constexpr std::array<Captions, 3> kCaptions = {{
    {1000,
     {"&Otevřít program...", "&Vestavěná hra", "Vestavěná hra.", "Program %1 načten, řádků: %2.",
      "Soubor %1 nelze přečíst: %2", "Programy v BASICu (*.bas);;Všechny soubory (*)"}},
    {2000,
     {"&Open program...", "&Built-in game", "The built-in game.", "Program %1 loaded, lines: %2.",
      "Cannot read %1: %2", "BASIC programs (*.bas);;All files (*)"}},
    {3000,
     {"&Otvoriť program...", "&Zabudovaná hra", "Zabudovaná hra.", "Program %1 načítaný, riadkov: %2.",
      "Súbor %1 sa nedá prečítať: %2", "Programy v BASICu (*.bas);;Všetky súbory (*)"}},
}};

// Replaces only the first occurrence of mark; a text without it is left unchanged.
void substitute(std::string& text, const std::string& mark, const std::string& value) {
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
}

}  // namespace

std::string programcaption(ProgramCaption which, const std::string& first, const std::string& second) {
    for (const auto& language : kCaptions) {
        if (language.base != languagebase) continue;
        // The enum's order must match the order of the texts in each block.
        std::string text = codec::utf8ToCp1250(language.texts[static_cast<std::size_t>(which)]);
        // The file name goes in last, so a "%2" in it stays as it is.
        substitute(text, "%2", second);
        substitute(text, "%1", first);
        return text;
    }
    // No block for languagebase gives an empty text, whatever the arguments.
    return {};
}

}  // namespace orvela
