#include "app/windows.h"

#include "app/unit1.h"
#include "braille/brailleoutput.h"
#include "program/orvprog.h"
#include "settings/unit3.h"
#include "settings/unit5.h"
#include "settings/unit7.h"
#include "speech/speechsetup.h"
#include "speech/unit4.h"
#include "speech/unit6.h"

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
    new BrailleOutput();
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
