#pragma once
// How a text handed to a voice ended, the same for every engine and for the drivers over them.
#include <functional>

namespace orvela {

// Spoken to its end, cut off (or dropped before it began), or failed.
enum class TextEnd { spoken, cutoff, failed };
using TextDone = std::function<void(TextEnd)>;

}  // namespace orvela
