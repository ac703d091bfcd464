/*
 * Chooses how a Braille connection is made: a connector installed through setConnector takes every
 * request, and while it is empty the BrlAPI connection is used.
 */
#include "platform/brailledisplay/brailledisplay.h"

#include "platform/brailledisplay/brlapidisplay.h"

namespace orvela::braille {

namespace {
Connector& installed() {
    static Connector connector;
    return connector;
}
}  // namespace

void connect(std::weak_ptr<DisplayEvents> events, Connected done) {
    if (installed())
        installed()(std::move(events), std::move(done));
    else
        connectBrlapi(std::move(events), std::move(done));
}

void setConnector(Connector connector) { installed() = std::move(connector); }

}  // namespace orvela::braille
