#include "app/settingsmenu.h"

#include <QAction>
#include <QCheckBox>
#include <cstdint>

#include "app/mainwindow.h"
#include "app/voicesettings.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "platform/system/messagebox.h"
#include "speech/speechoutput.h"

namespace orvela {

namespace {

// OK: a voice newly allowed is listed and opened, unless there is no engine that can
// speak (as at the first start: an engine that lists voices but cannot load one counts
// as none, rather than failing the open and losing the other settings).
void allowvoice(TForm5& form) {
    if (form.voicecheckbox->isChecked() && !voiceallowed) {
        if (!speech::directcanspeak()) {
            form.voicecheckbox->setChecked(false);
            messageBoxes().message(localized(40));
        } else {
            listvoices();
            openvoice();
            writevoicesettings();
        }
    }
    voiceallowed = form.voicecheckbox->isChecked();
    if (Form1) Form1->Voicesubmenu->setEnabled(voiceallowed);
    orvelasounds = form.orvelasoundschk->isChecked();
    writesettings();
}

}  // namespace

void environmentsubmenuClick() {
    if (!Form3) return;
    const TForm3::LanguageChoice choice = Form3->chooselanguage();
    if (!choice.accepted) return;
    storelanguage(languagebase);
    if (choice.changed) messageBoxes().message(localized(6));
}

void soundssubmenuClick() {
    if (!Form5) return;
    TForm5& form = *Form5;
    form.showsettings();
    const std::int32_t remembered = sndvolume;
    form.voicecheckbox->setFocus();
    if (form.exec() == QDialog::Accepted) {
        allowvoice(form);
    } else {
        sndvolume = remembered;
    }
}

}  // namespace orvela
