#pragma once
// The program's key input: one slot that the key handlers replace and getinput empties.
#include <functional>
#include <string>

namespace orvela {

// Text of the most recent key handed to the program; empty when none is pending.
extern std::string inputline;

// Handles the waiting window events, then takes and empties inputline. Called again
// at once with no key pending, it blocks in the event loop until an event is handled
// (at most a tenth of a second), so a program polling in a loop neither spins a core
// nor wakes needlessly; a key arriving meanwhile is returned at once.
std::string getinput();

// Told each text getinput returns, also an empty one: the key path's tests compare what
// the program received with what the keys gave. Empty function: no one watches.
void setinputwatch(std::function<void(const std::string&)> watch);

}  // namespace orvela
