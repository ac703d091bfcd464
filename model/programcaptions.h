#pragma once
// The texts of the user's programs in the window: the Program menu's new items and what
// loading a program says. They live beside the string table, in its three languages.
#include <string>

namespace orvela {

enum class ProgramCaption {
    openprogram,    // the menu item, with its accelerator and "..."
    builtingame,    // the menu item
    builtinchosen,  // said when the built-in game is chosen again
    loaded,         // "%1 loaded, lines: %2"
    cannotread,     // "Cannot read %1: %2"
    filefilter,     // the file dialog's filter
};

// The selected language's text (Windows-1250), %1 and %2 replaced by the arguments given.
std::string programcaption(ProgramCaption which, const std::string& first = {}, const std::string& second = {});

}  // namespace orvela
