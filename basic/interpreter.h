#pragma once
// A user's BASIC program: loaded from its text once, run on the runtime as often as
// wanted. Every failure is a BasicError that names its kind and its line. The dialect
// is described in docs/basic.md.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "basic/basicerror.h"

namespace orvela::basic {

struct Program;

struct Loaded {
    // Null when the text has load errors.
    std::shared_ptr<const Program> program;
    // Every load error of the text, in line order.
    std::vector<BasicError> errors;
    // Numbered lines of the program.
    int linecount = 0;
};

// Program text as UTF-8 (when it is valid UTF-8) or Windows-1250.
Loaded loadprogram(std::string_view bytes);

struct RunLimits {
    // Statements (jumps, loop turns, calls and commands) after which the run ends with
    // an error; 0 for no limit. For fuzzing.
    std::int64_t steps = 0;
};

struct RunOutcome {
    // True when STOP or a stop request ended the run; line is where it stopped.
    bool stopped = false;
    int line = 0;
};

// Runs the program on the runtime from its first line to END or its last line, and
// raises a BasicError for a run error. Window events are handled while it computes.
RunOutcome runprogram(const Program& program, const RunLimits& limits = {});

// Asks the running program to stop at its next statement; safe from a key handler
// inside the run. A run that starts clears it.
void requeststop();

}  // namespace orvela::basic
