/*
 * Every event delivery runs through guarded. An exception from any handler shows the error box,
 * and the event then counts as unhandled.
 */
#include "platform/system/application.h"

#include "platform/system/messagebox.h"

namespace orvela {

OrvelaApplication::OrvelaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvelaApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace orvela
