/*
 * Gives out the engine in use: the double a test installed, otherwise espeak's engine.
 */
#include "platform/speechengines/ttsengine.h"

#include "platform/speechengines/espeakengine.h"

namespace orvela::tts {
namespace {
Engine* installed = nullptr;
}  // namespace

Engine& engine() { return installed ? *installed : espeakEngine(); }

void setEngine(Engine* replacement) { installed = replacement; }

}  // namespace orvela::tts
