#include "keyboard/echochar.h"

#include "keyboard/echokeys.h"
#include "keyboard/miniCZ.h"
#include "runtime/soundcommands.h"
#include "speech/speechoutput.h"

namespace orvela {

void echochar(const std::string& text) {
    if (!speech::voiceready()) return;
    // The screen review passes code 0 for the place after the last character.
    if (text.empty() || text == std::string(1, '\0')) return;
    if (text.size() == 1 && iscapital(static_cast<unsigned char>(text[0]), kWindows1250Pairs)) sound({2000}, 20, 1);
    const auto name = keyname(static_cast<unsigned char>(text[0]));
    if (!name || name->empty()) return;
    speech::sayname(*name);
}

}  // namespace orvela
