#pragma once
// What the program does when the desktop session ends it rather than the user.
#include "platform/system/sessionend.h"

namespace orvela {

// A signal closes the main window as the user would (FormClose saves the image and
// releases the sound objects) and ends the process; an image that cannot be written
// ends it too, with its cause on standard error and exit code 1 rather than a box that
// would keep the shutdown waiting. A session manager's commit saves the image. A lost
// display leaves no window to close: the same saving happens without it.
SessionEndings sessionendings();

}  // namespace orvela
