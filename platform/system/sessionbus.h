#pragma once
// The desktop's session bus, asked once at start whether it answers at all. Qt connects
// to it once per process, on its own thread, and its menu bar and accessibility bridge
// then wait on the main thread for that connection with no limit: a bus that accepts and
// never answers would keep the window away for ever. So the program asks first, with a
// limit of its own, and hides a bus that stays silent from Qt for this run: the window
// comes and speaks, without accessibility. Without an address at all, no bus is launched
// (libdbus would fork a launcher from Qt's thread of a busy process, and wait for it).
#include <QProcessEnvironment>
#include <string>

namespace orvela {

enum class SessionBusAnswer {
    answers,  // it answered, or it is of a kind only libdbus knows how to ask
    absent,   // nothing listens there: libdbus finds that out at once itself
    silent,   // it accepts and does not answer within the limit
};

// Asks the bus at a D-Bus address list (the value of DBUS_SESSION_BUS_ADDRESS) the
// first step of a conversation, as libdbus would reach it: the first entry that accepts
// decides.
SessionBusAnswer asksessionbus(const std::string& address, int limitMs);

// Run first in main, before any thread starts: asks the bus in DBUS_SESSION_BUS_ADDRESS,
// and points Qt at no bus when there is none to ask or it is silent.
void checksessionbus(int limitMs = 1000);

// The environment for the programs this one starts: the desktop's own session bus
// address, as this process found it.
QProcessEnvironment desktopenvironment();

}  // namespace orvela
