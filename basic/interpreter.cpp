/*
 * Loads program bytes by splitting them into numbered lines and compiling those lines. Split
 * errors come before compile errors, and program is set only when neither step reported an error.
 */
#include "basic/interpreter.h"

#include "basic/code.h"
#include "basic/compiler.h"
#include "basic/programtext.h"

namespace orvela::basic {

Loaded loadprogram(std::string_view bytes) {
    ProgramText text = splitprogram(bytes);
    Loaded loaded;
    loaded.linecount = static_cast<int>(text.lines.size());
    loaded.errors = std::move(text.errors);
    std::vector<BasicError> compileerrors;
    auto program = std::make_shared<Program>(compileprogram(text, compileerrors));
    loaded.errors.insert(loaded.errors.end(), compileerrors.begin(), compileerrors.end());
    if (loaded.errors.empty()) loaded.program = std::move(program);
    return loaded;
}

}  // namespace orvela::basic
