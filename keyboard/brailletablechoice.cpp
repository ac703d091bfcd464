/*
 * Decides which shipped table the chords use and switches between tables. Only names in the
 * shipped list are taken from the settings, and a switch stores the choice only after its load has
 * succeeded.
 */
#include "keyboard/brailletablechoice.h"

#include <algorithm>
#include <iterator>

#include "model/settings.h"
#include "keyboard/brailletable.h"

namespace orvela {

namespace {

constexpr const char* kTables[] = {kBrailleTableFile, kSlovakBrailleTableFile};

bool shipped(const std::string& name) {
    return std::find(std::begin(kTables), std::end(kTables), name) != std::end(kTables);
}

}  // namespace

std::string chosenbrailletable() {
    const std::string name = storedbrailletable(kBrailleTableFile);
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
    storebrailletable(name);
}

}  // namespace orvela
