#include "keyboard/brailletablechoice.h"

#include <algorithm>
#include <iterator>

#include "model/settings.h"
#include "keyboard/brailletable.h"

namespace orvela {

namespace {

constexpr const char* kTables[] = {kBrailleTableFile, kSlovakBrailleTableFile};
constexpr const char* kSection = "keyboard";
constexpr const char* kKey = "brailletable";

bool shipped(const std::string& name) {
    return std::find(std::begin(kTables), std::end(kTables), name) != std::end(kTables);
}

}  // namespace

std::string chosenbrailletable() {
    const std::string name = settingsfile().readString(kSection, kKey, kBrailleTableFile);
    return shipped(name) ? name : kBrailleTableFile;
}

void choosebrailletable(const std::string& name) {
    const std::string previous = chosenbrailletable();
    try {
        loadbrailletable(name);
    } catch (...) {
        // Put the table in use back in full before the error is shown.
        loadbrailletable(previous);
        brlprefix.clear();
        throw;
    }
    brlprefix.clear();
    settingsfile().writeString(kSection, kKey, name);
}

}  // namespace orvela
