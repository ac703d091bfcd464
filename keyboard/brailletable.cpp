/*
 * Holds the Braille table that turns chords into text. Loading reads a sectioned text file into
 * fixed arrays of prefix signs and character entries, and brltranslate looks chords up there. The
 * prefix state brlprefix is shared with the keyboard code: a prefix chord sets it, a matching
 * character entry may clear it, and a space clears it.
 */
#include "keyboard/brailletable.h"

#include <vector>

#include "keyboard/datafilelines.h"
#include "platform/system/errors.h"

namespace orvela {

std::array<brlpreftype, kBrlPrefixLimit> brlprefixes;
std::uint8_t brlprefixcount = 0;
std::array<brlchartype, kBrlCharLimit> brlchars;
std::uint8_t brlcharcount = 0;
std::string brlprefix;

namespace {

bool isheader(std::string_view line) { return !line.empty() && line.front() == '['; }

// Splits at the first "="; a line without one gives the whole line on both sides.
std::pair<std::string, std::string> splitentry(std::string_view line) {
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c".
    const std::size_t at = line.find('=');
    if (at == std::string_view::npos) return {std::string(line), std::string(line)};
    return {std::string(line.substr(0, at)), std::string(line.substr(at + 1))};
}

[[noreturn]] void raisefull(const std::string& name, std::size_t limit, const char* what) {
    throw OrvelaError("The Braille table " + name + " has more than " + std::to_string(limit) + " " + what + ".");
}

}  // namespace

// Character entries are counted from zero on each load, but the prefix count restarts only when a
// [prefixes] section is read.
void loadbrailletabletext(std::string_view content, const std::string& name) {
    brlcharcount = 0;
    const std::vector<std::string_view> lines = splitlines(content);
    std::size_t at = 0;
    while (at < lines.size() && !isheader(lines[at])) ++at;
    while (at < lines.size()) {
        const std::string_view header = lines[at++];
        // The header's first and last characters are dropped whatever they are: "[#n]" gives "#n".
        const std::string_view section = header.size() < 2 ? std::string_view() : header.substr(1, header.size() - 2);
        const bool prefixes = section == "prefixes";
        const bool characters = section == "characters" || (!section.empty() && section.front() == '#');
        if (prefixes) brlprefixcount = 0;
        for (; at < lines.size() && !isheader(lines[at]); ++at) {
            const std::string_view line = lines[at];
            if (prefixes && !line.empty() && line.front() == '#') {
                // Going over a limit throws and leaves the entries read so far in place.
                if (brlprefixcount == kBrlPrefixLimit) raisefull(name, kBrlPrefixLimit, "prefix signs");
                auto [left, right] = splitentry(line);
                brlprefixes[brlprefixcount++] = {std::move(left), std::move(right)};
            } else if (characters && !line.empty()) {
                if (brlcharcount == kBrlCharLimit) raisefull(name, kBrlCharLimit, "character entries");
                auto [left, right] = splitentry(line);
                // Entries under a "[#n]" header carry "#n" as their prefix and match only while
                // that prefix is set; "[characters]" entries need no prefix.
                const std::string prefix = section == "characters" ? std::string() : std::string(section);
                brlchars[brlcharcount++] = {prefix, std::move(left), std::move(right)};
            }
        }
    }
}

void loadbrailletable(const std::string& path) {
    brlcharcount = 0;
    const std::string content = readdatafile(path);
    loadbrailletabletext(content, path);
}

std::string brltranslate(const std::string& chord) {
    if (chord == " ") {
        brlprefix.clear();
        return " ";
    }
    // Prefix signs are tried first, so a chord that is both a prefix sign and a character only
    // sets the prefix.
    for (std::size_t i = 0; i < brlprefixcount; ++i) {
        if (brlprefixes[i].dots == chord) {
            brlprefix = brlprefixes[i].name;
            return {};
        }
    }
    for (std::size_t i = 0; i < brlcharcount; ++i) {
        const brlchartype& entry = brlchars[i];
        // The capital prefix is dropped after one character; any other prefix stays set for the
        // chords that follow.
        if (entry.dots == chord && entry.prefix == brlprefix) {
            if (brlprefix == kCapitalPrefix) brlprefix.clear();
            return entry.character;
        }
    }
    // An unknown chord gives no text and leaves the prefix as it was.
    return {};
}

void resetbrailletable() {
    brlprefixes.fill({});
    brlprefixcount = 0;
    brlchars.fill({});
    brlcharcount = 0;
    brlprefix.clear();
}

}  // namespace orvela
