/*
 * Handles three checkable menu items of Form1. Each one flips its item's check mark and passes the
 * new state on. Only the keyboard item plays notes and calls writesettings here.
 */
#include "app/braillemenu.h"

#include <QAction>

#include "app/mainwindow.h"
#include "braille/brailleoutput.h"
#include "keyboard/braillekeyboard.h"
#include "keyboard/brailletable.h"
#include "keyboard/brailletablechoice.h"
#include "model/settings.h"
#include "runtime/soundcommands.h"

namespace orvela {

// setbraillekeyboard reads the check mark after it is flipped, so the mode always matches what the
// menu shows.
void braillekeyboarditemClick() {
    QAction* item = Form1->braillekeyboarditem;
    if (item->isChecked()) {
        item->setChecked(false);
        sound({600}, 50, 3);
        sound({400}, 50, 3);
    } else {
        sound({400}, 50, 3);
        sound({600}, 50, 3);
        item->setChecked(true);
    }
    setbraillekeyboard(item->isChecked());
    writesettings();
}

void brailledisplayitemClick() {
    QAction* item = Form1->brailledisplayitem;
    const bool on = !item->isChecked();
    item->setChecked(on);
    choosebrailledisplay(on);
}

void slovakbrailleitemClick() {
    QAction* item = Form1->slovakbrailleitem;
    const bool slovak = !item->isChecked();
    // The table file is chosen from the new state, and only then does the check mark follow it.
    choosebrailletable(slovak ? kSlovakBrailleTableFile : kBrailleTableFile);
    item->setChecked(slovak);
}

}  // namespace orvela
