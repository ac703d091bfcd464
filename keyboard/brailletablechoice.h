#pragma once
// Which of the shipped Braille tables the chords go through: the Czech one unless the
// settings choose the Slovak one.
#include <string>

namespace orvela {

inline constexpr const char* kSlovakBrailleTableFile = "slovak.obt";

// The table named in the settings; the Czech table when none or an unknown one is named.
std::string chosenbrailletable();
// Loads the table, empties the prefix, and keeps the choice in the settings. A table that
// cannot be read raises, and the table in use stays.
void choosebrailletable(const std::string& name);

}  // namespace orvela
