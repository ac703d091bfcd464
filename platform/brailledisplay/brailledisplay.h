#pragma once
// A refreshable Braille display reached through the screen reader's Braille server. The
// connection is asked for in the background and handed over on the main thread. Its calls
// return at once: the server is talked to on the connection's own thread, so a server that
// stops answering never holds up a window. Keys, size changes and the server going away
// are reported on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvela::braille {

// The display's own keys, as far as Orvela uses them.
enum class Command { panLeft, panRight, lineUp, lineDown, route, dots, space, enter };

struct Key {
    Command command;
    // route: the cell, 1 for the leftmost; dots: the dots raised, dot 1 = 1 ... dot 8 = 128.
    unsigned argument = 0;
};

struct DisplayEvents {
    std::function<void(Key)> onKey;
    // The number of cells changed (a display announced itself or went away).
    std::function<void()> onSizeChanged;
    // The server went away; the connection is of no further use.
    std::function<void()> onLost;
};

class Display {
public:
    virtual ~Display() = default;
    // Cells of the display's one line; 0 while no display is ready.
    virtual unsigned cells() const = 0;
    // Takes the display for the X window with this id, or for the whole session when the
    // id is 0: the server gives it to the client whose window has the focus. Refused while
    // it is already taken. False when refused or the server is gone.
    virtual bool claim(std::uint64_t window) = 0;
    // Lets the display go back to the screen reader. False when it was not taken.
    virtual bool release() = 0;
    virtual bool claimed() const = 0;
    // Shows Windows-1250 text from the first cell, cut or padded with blanks to the cells,
    // with the cursor on cell `cursor` (1 the leftmost, 0 for none). Refused unless the
    // display is taken and ready and the cursor is on it. Of writes made while the server is
    // busy only the newest reaches it.
    virtual bool write(const std::string& text, unsigned cursor) = 0;
    virtual bool lost() const = 0;
};

// Hands over the new connection, or nullptr when no server answered. Runs on the main thread.
using Connected = std::function<void(std::unique_ptr<Display>)>;
// Asks for a connection with the library's defaults (BRLAPI_HOST, BRLAPI_AUTH). Events are
// held weakly: once they are gone nothing more is reported.
using Connector = std::function<void(std::weak_ptr<DisplayEvents> events, Connected done)>;

void connect(std::weak_ptr<DisplayEvents> events, Connected done);
// Tests install a double; an empty connector puts the real server back.
void setConnector(Connector connector);

}  // namespace orvela::braille
