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
    orvela::followscreenreader();
    orvela::createwindows();
    orvela::Form1->show();
    const int result = orvela::runEventLoop(app, orvela::sessionendings());
    orvela::destroywindows();
    return result;
}
