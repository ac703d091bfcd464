#include <QTimer>

#include "app/console.h"
#include "app/firstexposure.h"
#include "app/sessionending.h"
#include "app/mainwindow.h"
#include "app/userprogram.h"
#include "app/windows.h"
#include "platform/system/application.h"
#include "platform/audio/audiooutput.h"
#include "platform/speechengines/espeakengine.h"
#include "platform/system/screenreader.h"
#include "platform/system/sessionbus.h"

int main(int argc, char** argv) {
    // Before any thread starts, as it may change the environment.
    orvela::checksessionbus();
    // A program run in a terminal: no window, no display needed.
    if (orvela::wantsconsole(argc, argv)) return orvela::runconsole(argc, argv);
    // The menu bar stays in the window: asking the session bus for a global menu would
    // wait for the bus on the main thread.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The sound device and the voice list take a while: they get ready while Qt starts
    // and the windows are made. The voices are listed once Qt has loaded its plugins, so
    // that loading espeak-ng's library does not hold the dynamic loader up meanwhile.
    orvela::AudioOutput::openAhead();
    orvela::OrvelaApplication app(argc, argv);
    orvela::tts::listVoicesAhead();
    orvela::createmainwindow();
    // A session that ends once the window is there finds the image saved.
    orvela::watchSessionEndings(app, orvela::sessionendings());
    // Shown before the hidden windows are made: input reaches it only once they all exist.
    orvela::Form1->show();
    orvela::createdialogs();
    // The sound output's context is not needed to show the window: it is made once the
    // window is on the screen, before the first sound can need it.
    orvela::atfirstexposure(*orvela::Form1, orvela::AudioOutput::prepareAhead);
    // Connecting to the desktop's bus to ask after a screen reader can take a while: the
    // window comes first.
    QTimer::singleShot(0, &app, orvela::followscreenreader);
    // orvela PROGRAM.bas opens with that program; without one, the program of last time.
    QTimer::singleShot(0, &app, [&app] { orvela::openstartprogram(orvela::programargument(app.arguments())); });
    const int result = orvela::runEventLoop(app);
    orvela::destroywindows();
    return result;
}
