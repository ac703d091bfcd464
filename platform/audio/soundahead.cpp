#include "platform/audio/soundahead.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "platform/audio/audiooutput.h"

namespace orvela {
namespace {

std::function<void()>& installedWake() {
    static std::function<void()> wake;
    return wake;
}

}  // namespace

void soundahead() {
    if (installedWake())
        installedWake()();
    else
        AudioOutput::resumeOpen();
}

std::function<void()> setsoundahead(std::function<void()> wake) {
    return std::exchange(installedWake(), std::move(wake));
}

InputWakesSound::InputWakesSound(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputWakesSound::~InputWakesSound() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool InputWakesSound::eventFilter(QObject* /*receiver*/, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A key held down repeats as presses, and keeps the output running with it.
        soundahead();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace orvela
