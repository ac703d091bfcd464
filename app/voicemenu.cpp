/*
 * Two voice menu commands. One shows the voice dialog for the direct engine: it opens a voice
 * first when none is ready, loads the saved settings into the dialog, and on OK saves them and
 * reads them back. The other switches between the direct engine and the speech service, disabling
 * the Voice command while the service is in use and storing the choice.
 */
#include "app/voicemenu.h"

#include <QAction>
#include <QListWidget>

#include "model/settings.h"
#include "app/mainwindow.h"
#include "app/voicesettings.h"
#include "platform/files/codec.h"
#include "platform/system/messagebox.h"
#include "runtime/soundcommands.h"
#include "model/resourcelocalizer.h"
#include "speech/besidescreenreader.h"
#include "speech/speechoutput.h"
#include "dialogs/voicedialog.h"

namespace orvela {

void VoicesubmenuClick() {
    if (!voiceallowed) {
        messageBoxes().message(localized(18));
        return;
    }
    if (!Form4) return;
    // Without a ready voice, one is opened and its selection written to the settings before they
    // are read back below.
    if (!speech::voiceready()) {
        openvoice();
        writevoicesettings();
    }
    readvoicesettings();
    Form4->voicelist->setFocus();
    const bool chosen = Form4->exec() == QDialog::Accepted;
    if (chosen) {
        writevoicesettings();
        // Reading back after writing reopens the chosen voice with the stored bar positions.
        readvoicesettings();
    }
    // A screen reader announces the main window the focus returns to.
    if (speech::screenreaderspeaks()) return;
    // Without a screen reader the program speaks itself: message 19 after OK, the window title
    // after any other close.
    speech::speakandwait(chosen ? localized(19) : codec::fromQString(Form1->windowTitle()));
}

void usesapi5submenuClick() {
    QAction* item = Form1->usesapi5submenu;
    // The check mark is flipped here, and its new state then drives the service, the Voice command
    // and the stored setting.
    item->setChecked(!item->isChecked());
    const bool checked = item->isChecked();
    speech::useservice(checked);
    Form1->Voicesubmenu->setEnabled(!checked);
    storeusesapi5(checked);
    // A rising pair when the service takes over, a falling pair when it hands back.
    const double first = checked ? 400 : 600;
    const double second = checked ? 600 : 400;
    sound({first}, 50, 3);
    sound({second}, 50, 3);
}

}  // namespace orvela
