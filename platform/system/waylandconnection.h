#pragma once
// Qt's Wayland platform ends the process at once (_exit(1)) when its connection to the
// compositor breaks: the compositor crashed, or the session took it away. It warns just
// before, on the main thread or on one of its own event threads; that warning is caught
// here, so the process can end in order instead.
#include <functional>

namespace orvela {

// From here on, a broken Wayland connection runs lost on the calling (main) thread and then
// ends the process with exit code 0. On another platform nothing changes.
void watchWaylandConnection(std::function<void()> lost);
// The same on any platform, for a test that plays the Wayland platform's part.
void catchWaylandConnectionLoss(std::function<void()> lost);
// Qt's own course again.
void unwatchWaylandConnection();

}  // namespace orvela
