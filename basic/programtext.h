#pragma once
// A program file's text as numbered lines: decoded to Windows-1250, split at line ends,
// each line's number read, sorted by number (a later line of a number replaces an
// earlier one, as typing it again would).
#include <string>
#include <string_view>
#include <vector>

#include "basic/basicerror.h"

namespace orvela::basic {

struct SourceLine {
    int number;
    std::string text;  // after the number, Windows-1250
};

struct ProgramText {
    std::vector<SourceLine> lines;
    std::vector<BasicError> errors;
};

// The file's bytes: UTF-8 when they are valid UTF-8 (a leading BOM is dropped),
// Windows-1250 otherwise.
ProgramText splitprogram(std::string_view bytes);

}  // namespace orvela::basic
