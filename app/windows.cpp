#include "app/windows.h"

#include "app/brailleviews.h"
#include "app/mainwindow.h"
#include "app/voicesettings.h"
#include "braille/brailleoutput.h"
#include "model/settings.h"
#include "platform/system/messagebox.h"
#include "program/orvprog.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "dialogs/aboutbox.h"
#include "speech/speechsetup.h"
#include "dialogs/voicedialog.h"
#include "dialogs/reviewwindow.h"

namespace orvela {

void createwindows() {
    createmainwindow();
    createdialogs();
}

void createmainwindow() {
    new TForm1();
    setprogram(orvprog);
}

void createdialogs() {
    new TForm3();
    new TForm4();
    // The file has the last word on the voice, also when writing it at a first start failed.
    voiceallowed = storedvoiceallowed();
    speech::setupspeech();
    // Failing to list the voices skips no other step of the start.
    if (voiceallowed) guarded([] { listvoices(); });
    new TForm5();
    new TForm6();
    new TAboutbox();
    // The display follows the main window and the review, so it comes after them.
    new BrailleOutput(windowbrailleviews());
    brailleoutput->setenabled(Form1->brailledisplayitem->isChecked());
}

void destroywindows() {
    delete brailleoutput;
    delete Aboutbox;
    delete Form6;
    delete Form5;
    speech::teardownspeech();
    delete Form4;
    delete Form3;
    delete Form1;
}

}  // namespace orvela
