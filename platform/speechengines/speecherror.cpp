/*
 * Maps each SpeechFault to the text a SpeechError shows, by a linear search of a fixed table.
 */
#include "platform/speechengines/speecherror.h"

#include <array>
#include <utility>

namespace orvela {
namespace {

const std::array<std::pair<SpeechFault, const char*>, 4> kTexts = {{
    {SpeechFault::notImplemented, "Not implemented"},
    {SpeechFault::unspecified, "Unspecified error"},
    {SpeechFault::badParameter, "The parameter is incorrect"},
    {SpeechFault::outOfMemory, "Not enough storage is available to complete this operation"},
}};

}  // namespace

std::string faulttext(SpeechFault fault) {
    for (const auto& [known, text] : kTexts)
        if (known == fault) return text;
    // A fault with no table entry gives an empty string.
    return {};
}

}  // namespace orvela
