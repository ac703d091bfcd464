#pragma once
// The error a failing speech engine raises, with the text the user sees in the error box.
#include <string>

#include "platform/system/errors.h"

namespace orvela {

enum class SpeechFault {
    notImplemented,
    unspecified,
    badParameter,
    outOfMemory,
};

std::string faulttext(SpeechFault fault);

class SpeechError : public OrvelaError {
public:
    explicit SpeechError(SpeechFault fault) : OrvelaError(faulttext(fault)), fault_(fault) {}
    SpeechFault fault() const { return fault_; }

private:
    SpeechFault fault_;
};

}  // namespace orvela
