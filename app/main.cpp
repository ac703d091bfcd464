#include <QTimer>

#include "app/sessionending.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "platform/system/application.h"
#include "platform/audio/audiooutput.h"
#include "platform/speechengines/espeakengine.h"
#include "platform/system/screenreader.h"

int main(int argc, char** argv) {
    // The sound device and the voice list take a while: they get ready while Qt starts.
    orvela::AudioOutput::openAhead();
    orvela::tts::listVoicesAhead();
    orvela::OrvelaApplication app(argc, argv);
    orvela::createwindows();
    orvela::Form1->show();
    // Showing the window does not need the sound output's context: it is made meanwhile.
    orvela::AudioOutput::prepareAhead();
    // Connecting to the desktop's bus to ask after a screen reader can take a while (without
    // a session bus, Qt tries to launch one): the window comes first.
    QTimer::singleShot(0, &app, orvela::followscreenreader);
    const int result = orvela::runEventLoop(app, orvela::sessionendings());
    orvela::destroywindows();
    return result;
}
