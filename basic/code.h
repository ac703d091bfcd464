#pragma once
// A loaded program: compact code for one loop, its constants, its DATA and what the
// loop needs to know of its variables. Texts are Windows-1250.
#include <cstdint>
#include <string>
#include <vector>

#include "basic/interpreter.h"

namespace orvela::basic {

// Operand stacks: numbers and texts apart, each op knows which it uses.
enum class Op : std::uint16_t {
    // numbers
    pushnum,      // n
    loadnum,      // a: variable
    storenum,     // a
    loadnumarray, // a: array, b: subscripts
    storenumarray,
    add, sub, mul, div, pow, neg,
    eq, ne, lt, gt, le, ge,
    land, lor, lnot,
    numfunction,  // a: Keyword of a function taking and giving numbers; b: arguments
    // texts
    pushtext,     // a: constant
    loadtext,
    storetext,
    loadtextarray,
    storetextarray,
    concat,
    texteq, textne, textlt, textgt, textle, textge,
    textfunction, // a: Keyword; gives a text
    textnumber,   // a: Keyword; takes a text, gives a number (LEN, VAL, ASC)
    // arrays
    dimnum,       // a: array, b: dimensions
    dimtext,
    // control
    jump,         // a: target
    jumpfalse,
    gosub,
    ret,
    ongoto,       // b: targets; the targets follow as `target` ops
    ongosub,
    target,       // a
    forinit,      // a: variable; takes the limit and the step
    next,         // a: variable, or -1 for the innermost loop
    undefinedline,// a: the line asked for
    end,
    stop,
    deffn,        // a: function
    callfn,
    fnreturn,
    // commands
    printtext,    // b: ending
    printnumber,
    tab,
    spc,
    zone,         // a "," with no item before it: to the next print zone
    input,        // a: input form; reads a line into the pending values
    takenum,      // the next pending value as a number
    taketext,
    read,         // a: 0 number, 1 text: the next DATA item onto its stack
    restore,      // a: DATA item
    fileinput,    // a: how many values; reads them from data.dta into the pending values
    fileline,     // a line of data.dta onto the text stack
    sound,        // b: notes
    beep,
    click,
    pause,
    poke,
    cls,
    randomize,
};

struct Instr {
    Op op;
    std::uint16_t b = 0;
    std::int32_t a = 0;
    double n = 0;
};

struct LineStart {
    std::int32_t pc;
    std::int32_t line;
};

struct DataItem {
    std::string text;
    bool isnumber;
    double number;
};

struct Function {
    std::string name;          // after FN, with its `$`
    bool text = false;         // gives a text
    std::vector<std::int32_t> params;   // variables; a text's has its bit in paramtext
    std::vector<bool> paramtext;
    std::int32_t body = -1;    // pc of its expression
};

struct InputForm {
    std::int32_t prompt = -1;  // text constant, or -1
    bool question = true;      // "? " after the prompt
    std::vector<bool> text;    // the kind of each variable
};

struct Program {
    std::vector<Instr> code;
    std::vector<std::string> texts;
    std::vector<LineStart> lines;        // by pc
    std::vector<DataItem> data;
    std::vector<LineStart> datalines;    // pc: first DATA item of the line or after it
    std::vector<Function> functions;
    std::vector<InputForm> inputs;
    std::vector<std::string> numarrays;  // names, for messages
    std::vector<std::string> textarrays;
    std::int32_t numvariables = 0;
    std::int32_t textvariables = 0;
    std::size_t stackneed = 0;           // operands one line can push at most

    int lineat(std::int32_t pc) const;
};

}  // namespace orvela::basic
