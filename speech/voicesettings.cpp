/*
 * Loads the stored voice choice and its three bars into the voice dialog, and writes them back.
 * Reading looks up the stored voice name in the dialog's list, ignoring case. It selects that row
 * with the list's signals blocked, runs the dialog's click handler and opens the voice. Then it
 * sets pitch, speed and volume, with volume defaulting to 255 and the other two to 0.
 */
#include "speech/voicesettings.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>

#include "model/settings.h"
#include "platform/files/codec.h"
#include "platform/system/messagebox.h"
#include "platform/system/process.h"
#include "model/resourcelocalizer.h"
#include "speech/speechoutput.h"
#include "dialogs/voicedialog.h"

namespace orvela {

void readvoicesettings() {
    if (!voiceallowed || !Form4) return;
    const IniFile ini = settingsfile();
    const std::string name = ini.readString("Voice", "person", "");
    if (name.empty()) return;
    const QString wanted = codec::toQString(name);
    QListWidget* list = Form4->voicelist;
    int match = -1;
    for (int i = 0; i < list->count() && match < 0; ++i)
        if (list->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0) match = i;
    // A stored name that is not in the list shows localized text 43 followed by the name, then
    // ends the process.
    if (match < 0) {
        messageBoxes().message(localized(43) + " " + name);
        endProcessNow();
    }
    {
        // Blocked so that setting the row fires no handler; the click handler is then called once,
        // explicitly, on the next step.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(match);
    }
    Form4->voicelistClick();
    speech::openvoice();
    Form4->setbarposition(Form4->pitchtb, ini.readInteger("Voice", "pitch", 0));
    Form4->setbarposition(Form4->speedtb, ini.readInteger("Voice", "speed", 0));
    Form4->setbarposition(Form4->volumetb, ini.readInteger("Voice", "volume", 255));
}

void writevoicesettings() {
    if (!Form4) return;
    const IniFile ini = settingsfile();
    ini.writeString("Voice", "person", Form4->selectedvoice());
    ini.writeInteger("Voice", "pitch", Form4->pitchtb->value());
    ini.writeInteger("Voice", "speed", Form4->speedtb->value());
    ini.writeInteger("Voice", "volume", Form4->volumetb->value());
}

}  // namespace orvela
