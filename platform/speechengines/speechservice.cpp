/*
 * Connects through the connector tests installed, or through speech-dispatcher when none is set.
 */
#include "platform/speechengines/speechservice.h"

#include "platform/speechengines/speechdservice.h"

namespace orvela::sapi5 {
namespace {

Connector& installed() {
    static Connector connector;
    return connector;
}

}  // namespace

std::unique_ptr<Service> connect(std::weak_ptr<StreamEvents> events) {
    // An empty std::function tests false, so setConnector({}) restores the real service.
    if (installed()) return installed()(std::move(events));
    return connectSpeechDispatcher(std::move(events));
}

void setConnector(Connector connector) { installed() = std::move(connector); }

}  // namespace orvela::sapi5
