#pragma once
// The session bus of this test: the first call starts a private dbus-daemon and points
// DBUS_SESSION_BUS_ADDRESS of this process at it, so every program the test starts from
// then on (the program, the daemons, the compositor) finds a bus the test owns and none
// launches one of its own. Any user may connect (sway runs as "nobody"); it offers no
// services to start. It is stopped when the process ends.
#include <QString>

namespace orvela::testing {

QString ownSessionBus();

}  // namespace orvela::testing
