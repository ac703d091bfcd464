#pragma once
// BASIC errors: a kind, the program line it happened in and, for some kinds, a detail
// (a runtime message, a name, a column). The message is the user's language's.
#include <string>

#include "platform/system/errors.h"

namespace orvela::basic {

enum class ErrorKind {
    // Load errors
    nolinenumber,      // detail: the file's line
    badlinenumber,
    badcharacter,      // detail: the column
    programtoolarge,
    syntax,
    typemismatch,
    toocomplex,
    // Run errors
    divisionbyzero,
    overflow,
    returnwithoutgosub,
    nextwithoutfor,
    undefinedline,     // detail: the line asked for
    subscript,
    outofdata,
    illegalargument,
    undefinedfunction,
    redimensioned,
    texttoolong,
    outofmemory,
    gosubnesting,
    fornesting,
    functionnesting,
    nodatafile,
    endofdatafile,
    steplimit,
    runtime,           // detail: the runtime's own message ("Wave 'snd32' not found")
};

// The line numbers a program may use.
constexpr int kLowestLine = 0;
constexpr int kHighestLine = 65529;

class BasicError : public OrvelaError {
public:
    // line < 0: no program line is known (a line without a number).
    BasicError(ErrorKind kind, int line, std::string detail = {});
    ErrorKind kind() const { return kind_; }
    int line() const { return line_; }
    const std::string& detail() const { return detail_; }

private:
    ErrorKind kind_;
    int line_;
    std::string detail_;
};

// The message of an error in the selected language (Windows-1250), e.g.
// "Division by zero in line 120".
std::string errormessage(ErrorKind kind, int line, const std::string& detail);

// "Stopped in line 120" in the selected language (Windows-1250): a run ended by STOP or
// by the stop key.
std::string stoppedmessage(int line);

}  // namespace orvela::basic
