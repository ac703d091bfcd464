/*
 * Moves the direct engine's voice between the settings file and Form4. Every function here
 * tolerates a missing dialog; without it, openvoice opens the engine's voice with no ranges shown.
 * With the dialog, each setting's range reaches showsetting through a callback, and the bars are
 * enabled only when the open succeeds.
 */
#include "app/voicesettings.h"

#include "dialogs/voicedialog.h"
#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "platform/system/messagebox.h"
#include "platform/system/process.h"
#include "speech/speechoutput.h"

namespace orvela {

void listvoices() {
    if (Form4) Form4->listvoices();
}

void openvoice() {
    if (!Form4) {
        speech::openvoice();
        return;
    }
    if (speech::openvoice([](speech::VoiceSetting setting, const speech::SettingRange& range) {
            if (Form4) Form4->showsetting(setting, range);
        }))
        Form4->enablebars();
}

void readvoicesettings() {
    // Nothing is read while voice is not allowed or when no voice was saved, so the dialog's
    // selection stays as it is.
    if (!voiceallowed || !Form4) return;
    const StoredVoice saved = storedvoice();
    if (saved.person.empty()) return;
    const int match = Form4->findvoice(saved.person);
    // A saved voice missing from the list ends the process after the message, so the lines below
    // run only with a found index.
    if (match < 0) {
        messageBoxes().message(localized(43) + " " + saved.person);
        endProcessNow();
    }
    Form4->selectvoice(match);
    openvoice();
    Form4->showbarpositions(saved);
}

void writevoicesettings() {
    if (Form4) storevoice(Form4->chosenvoice());
}

}  // namespace orvela
