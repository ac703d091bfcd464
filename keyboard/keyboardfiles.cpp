/*
 * Loads the chosen Braille table, empties brlprefix, then loads the selected language's key names
 * from string 24 plus ".oky".
 */
#include "keyboard/keyboardfiles.h"

#include "keyboard/brailletable.h"
#include "keyboard/brailletablechoice.h"
#include "keyboard/echokeys.h"
#include "model/resourcelocalizer.h"

namespace orvela {

std::string echokeysfile() { return localized(24) + ".oky"; }

void loadkeyboardfiles() {
    loadbrailletable(chosenbrailletable());
    brlprefix.clear();
    loadechokeys(echokeysfile());
}

}  // namespace orvela
