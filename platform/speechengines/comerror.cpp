/*
 * Turns a COM result code into message text: each of the seven codes in the table takes the text
 * of its speech fault, and any other code prints as "OLE error" with eight hex digits.
 */
#include "platform/speechengines/comerror.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/speechengines/speecherror.h"

namespace orvela {
namespace {

const std::array<std::pair<HResult, SpeechFault>, 7> kFaults = {{
    {E_NOTIMPL, SpeechFault::notImplemented},
    {E_FAIL, SpeechFault::unspecified},
    {E_INVALIDARG, SpeechFault::badParameter},
    {E_OUTOFMEMORY, SpeechFault::outOfMemory},
    {REGDB_E_CLASSNOTREG, SpeechFault::notRegistered},
    {CO_E_SERVER_EXEC_FAILURE, SpeechFault::serverFailed},
    {RPC_E_DISCONNECTED, SpeechFault::disconnected},
}};

}  // namespace

std::string comErrorText(HResult result) {
    for (const auto& [code, fault] : kFaults)
        if (code == result) return faulttext(fault);
    char buffer[32];
    // The precision pads to at least eight digits, so 0x1234 prints "OLE error 00001234"; the 18
    // characters fit the buffer.
    std::snprintf(buffer, sizeof buffer, "OLE error %.8x", static_cast<unsigned>(result));
    return buffer;
}

}  // namespace orvela
