#include "app/windows.h"

#include "app/brailleviews.h"
#include "app/mainwindow.h"
#include "braille/brailleoutput.h"
#include "program/orvprog.h"
#include "dialogs/environmentdialog.h"
#include "dialogs/soundsdialog.h"
#include "dialogs/aboutbox.h"
#include "speech/speechsetup.h"
#include "dialogs/voicedialog.h"
#include "dialogs/reviewwindow.h"

namespace orvela {

void createwindows() {
    new TForm1();
    setprogram(orvprog);
    new TForm3();
    new TForm4();
    speech::setupspeech();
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
