/*
 * Chooses how the desktop speech service is made: open() calls the factory installed through
 * setFactory when one is set, and otherwise opens the real client through openSsip.
 */
#include "platform/speechengines/desktopspeech.h"

#include <utility>

#include "platform/speechengines/ssipclient.h"

namespace orvela::desktopspeech {
namespace {

std::function<std::unique_ptr<Service>(Listener)>& factory() {
    static std::function<std::unique_ptr<Service>(Listener)> installed;
    return installed;
}

}  // namespace

std::unique_ptr<Service> open(Listener listener) {
    if (factory()) return factory()(std::move(listener));
    return openSsip(std::move(listener));
}

void setFactory(std::function<std::unique_ptr<Service>(Listener)> installed) { factory() = std::move(installed); }

}  // namespace orvela::desktopspeech
