#pragma once
// Waiting for what another process or this program's own threads do: they answer in their
// own time, and the limits only keep a fault from hanging the suite.
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "platform/system/eventpump.h"

namespace orvela::testing {

// True as soon as done() holds; false when it still does not after timeoutMs.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs = 50) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}

// The same while handling this program's events, which carry what its threads report,
// sliceMs at a time.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000, int sliceMs = 20) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        eventPump().waitBriefly(sliceMs);
    }
    return true;
}

}  // namespace orvela::testing
