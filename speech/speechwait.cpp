/*
 * Hands one text over with a callback that sets a shared flag, then handles window events until
 * that flag is set.
 */
#include "speech/speechwait.h"

#include <memory>

#include "platform/system/eventpump.h"

namespace orvela::speech {

void waitfor(const std::function<void(TextDone)>& handover) {
    // Shared, so a callback that is kept after this call returns still writes to a live flag.
    const auto ended = std::make_shared<bool>(false);
    handover([ended](TextEnd) { *ended = true; });
    eventPump().waitUntil([&] { return *ended; });
}

}  // namespace orvela::speech
