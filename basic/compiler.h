#pragma once
// Turns a program's numbered lines into code for the machine, collecting every load
// error with its line.
#include "basic/code.h"
#include "basic/programtext.h"

namespace orvela::basic {

// Program::code is empty when errors were found.
Program compileprogram(const ProgramText& text, std::vector<BasicError>& errors);

}  // namespace orvela::basic
