/*
 * Compiles the numbered lines of a program text, one line at a time, into the flat instruction
 * list and tables of a Program. Each line gets its own Scanner, and the statement and expression
 * routines pull tokens from it and emit instructions as they go. Any LineError thrown while a line
 * compiles undoes everything that line added to code, texts, jumps, RESTOREs and FN calls, and
 * records the error under that line's number. Line-number jumps, RESTORE targets and FN calls are
 * only recorded during the pass. resolve patches or checks them after the last line, because they
 * may refer forward, and then appends a closing end instruction. Expressions are parsed by
 * recursive descent and return their static Type, so type mismatches are caught at load time.
 */
#include "basic/compiler.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "basic/keyboardinput.h"
#include "basic/limits.h"
#include "basic/scanner.h"

namespace orvela::basic {

namespace {

// Static type of a value; a name ending in '$' is text, and any other name is a number.
enum class Type { number, text };

// Ends the compiling of one line.
struct LineError {
    // Becomes the kind of the BasicError that compileline records for the line.
    ErrorKind kind;
};

// Unwinds to the catch in compileline, which rolls back the whole current line; a plain call means
// a syntax error.
[[noreturn]] void fail(ErrorKind kind = ErrorKind::syntax) { throw LineError{kind}; }

// A place a value can be stored. slot indexes the variable or array table of its type, and
// subscripts is how many index expressions were already emitted for an array element.
struct Target {
    Type type;
    bool array;
    std::int32_t slot;
    std::uint16_t subscripts;
};

// One FN use, kept so resolve can check it against the DEF, which may come on a later line. line
// is where a mismatch is reported.
struct FnCall {
    std::int32_t function;
    std::vector<Type> arguments;
    int line;
};

// Built-in keywords that take one number and give a number; functioncall emits them all as
// numfunction, with the keyword's value as the id.
bool isnumberfunction(Keyword k) {
    switch (k) {
    case Keyword::Int: case Keyword::Abs: case Keyword::Sgn: case Keyword::Sqr: case Keyword::Sin:
    case Keyword::Cos: case Keyword::Tan: case Keyword::Atn: case Keyword::Exp: case Keyword::Log:
    case Keyword::Rnd: case Keyword::Peek: case Keyword::Eof:
        return true;
    default:
        return false;
    }
}

// One instance serves one compile. s_, tokens_ and lineends_ are reset per line, while the name
// maps and the jump, restore and call lists live across lines until resolve.
class Compiler {
public:
    Compiler(Program& program, std::vector<BasicError>& errors) : p_(program), errors_(errors) {}

    // resolve must come after every line has been compiled, since a jump or FN call may name a
    // line or function defined later.
    void compile(const ProgramText& text) {
        for (const SourceLine& line : text.lines) compileline(line);
        resolve();
    }

private:
    // --- emitting -----------------------------------------------------------------
    std::int32_t here() const { return static_cast<std::int32_t>(p_.code.size()); }
    // Appends an instruction whose fields are filled in the order op, b, a, n. The returned index
    // lets callers patch a or b once a later position or count is known.
    std::int32_t emit(Op op, std::int32_t a = 0, std::uint16_t b = 0, double n = 0) {
        p_.code.push_back({op, b, a, n});
        return here() - 1;
    }
    // Texts are not shared: the same literal used twice gets two entries and two indexes.
    std::int32_t constant(const std::string& text) {
        p_.texts.push_back(text);
        return static_cast<std::int32_t>(p_.texts.size()) - 1;
    }
    // First sight of a name takes the current count as its slot and bumps the count; later sights
    // return the same slot.
    static std::int32_t slot(std::map<std::string, std::int32_t>& names, const std::string& name,
                             std::int32_t& count) {
        const auto [it, added] = names.try_emplace(name, count);
        if (added) ++count;
        return it->second;
    }
    // Text and number variables use separate maps and counters, so A and A$ get independent slots.
    std::int32_t variable(const std::string& name, Type type) {
        return type == Type::text ? slot(textvars_, name, p_.textvariables) : slot(numvars_, name, p_.numvariables);
    }
    // The table's name list is the counter, so a new array's index equals its position in that
    // list. For example, with A and B listed, a new C gets 2 and is appended as the third name.
    std::int32_t array(const std::string& name, Type type) {
        auto& names = type == Type::text ? p_.textarrays : p_.numarrays;
        auto& map = type == Type::text ? textarrays_ : numarrays_;
        std::int32_t count = static_cast<std::int32_t>(names.size());
        const std::int32_t at = slot(map, name, count);
        if (at == static_cast<std::int32_t>(names.size())) names.push_back(name);
        return at;
    }
    // A function entry is created on its first mention, whether by DEF or by an FN call, with its
    // text flag taken from a trailing '$'. Its body is filled in only by def.
    std::int32_t function(const std::string& name) {
        const auto [it, added] = functions_.try_emplace(name, static_cast<std::int32_t>(p_.functions.size()));
        if (added) {
            Function f;
            f.name = name;
            f.text = name.back() == '$';
            p_.functions.push_back(f);
        }
        return it->second;
    }

    // --- tokens -------------------------------------------------------------------
    void advance() {
        // A bad token with empty text is reported as an overflow, and any other bad token as a
        // syntax error. tokens_ counts the line's tokens to size the stack.
        if (s_->next() == Token::bad) fail(s_->text().empty() ? ErrorKind::overflow : ErrorKind::syntax);
        ++tokens_;
    }
    void expect(std::string_view symbol) {
        if (!s_->issymbol(symbol)) fail();
        advance();
    }
    void expectkeyword(Keyword k) {
        if (!s_->iskeyword(k)) fail();
        advance();
    }
    // ELSE also ends a statement, which lets the THEN branch of an IF stop in front of it.
    bool statementend() const { return s_->kind() == Token::end || s_->issymbol(":") || s_->iskeyword(Keyword::Else); }
    static Type typeof(const std::string& name) { return name.back() == '$' ? Type::text : Type::number; }
    static void need(Type got, Type wanted) {
        if (got != wanted) fail(ErrorKind::typemismatch);
    }
    // A line number after GOTO, GOSUB, THEN or in ON's list.
    int linenumber() {
        if (s_->kind() != Token::number) fail();
        const double n = s_->number();
        if (n < kLowestLine || n > kHighestLine || n != static_cast<int>(n)) fail(ErrorKind::badlinenumber);
        advance();
        return static_cast<int>(n);
    }
    // Until resolve, operand a holds the source line number, not a code position.
    void jumpto(Op op, int line) {
        const std::int32_t at = emit(op, line);
        linejumps_.push_back(at);
    }

    // --- lines ----------------------------------------------------------------------
    void compileline(const SourceLine& line) {
        line_ = line.number;
        // Sizes taken before the line starts, so a failing line can be cut back to exactly this
        // point.
        const std::size_t codeat = p_.code.size();
        const std::size_t textsat = p_.texts.size();
        const std::size_t jumpsat = linejumps_.size();
        const std::size_t restoresat = restores_.size();
        const std::size_t callsat = calls_.size();
        // The line start is recorded even for a line that fails. After rollback here() equals
        // codeat, so a jump to that line lands where the next line's code begins.
        p_.lines.push_back({here(), line_});
        // An overlong line is reported and never scanned, and it emits no code.
        if (line.text.size() > kMaxLineBytes) {
            errors_.emplace_back(ErrorKind::programtoolarge, line_);
            return;
        }
        Scanner scanner(line.text);
        // s_ points at a local Scanner and is valid only during this call.
        s_ = &scanner;
        tokens_ = 0;
        lineends_.clear();
        try {
            // Loads the first token; every parser routine expects the current token to be already
            // read.
            advance();
            statements(false);
            // Anything left after the statement list, such as a stray ELSE, is a syntax error.
            if (s_->kind() != Token::end) fail();
        } catch (const LineError& e) {
            errors_.emplace_back(e.kind, line_);
            p_.code.resize(codeat);
            p_.texts.resize(textsat);
            linejumps_.resize(jumpsat);
            restores_.resize(restoresat);
            calls_.resize(callsat);
            return;
        }
        // Every exit recorded for this line (IF skips and jumps over ELSE) is pointed at the first
        // instruction after the line's code.
        for (std::int32_t at : lineends_) p_.code[static_cast<std::size_t>(at)].a = here();
        // stackneed grows to the largest token count of any line plus four.
        p_.stackneed = std::max(p_.stackneed, tokens_ + 4);
    }

    // With inif set, an ELSE ends the list and control returns to ifstatement to handle it;
    // outside an IF an ELSE fails.
    void statements(bool inif) {
        for (;;) {
            statement();
            if (s_->issymbol(":")) {
                advance();
                continue;
            }
            if (s_->iskeyword(Keyword::Else) && inif) return;
            if (s_->kind() == Token::end) return;
            fail();
        }
    }

    // A statement may be empty, for example between two colons, but an ELSE found where a
    // statement should start is an error.
    void statement() {
        if (statementend()) {
            if (s_->iskeyword(Keyword::Else)) fail();
            return;  // an empty statement
        }
        if (s_->issymbol("?")) {
            advance();
            print();
            return;
        }
        if (s_->kind() == Token::name) {
            const std::string& name = s_->text();
            // Any name starting with REM, such as REMARK, is a remark, and the rest of the line is
            // skipped.
            if (name.rfind("REM", 0) == 0) {
                s_->skiprest();
                advance();
            } else if (name == "GO") {
                advance();
                if (s_->iskeyword(Keyword::To)) {
                    advance();
                    jumpto(Op::jump, linenumber());
                } else if (s_->kind() == Token::name && s_->text() == "SUB") {
                    advance();
                    jumpto(Op::gosub, linenumber());
                } else {
                    fail();
                }
            } else {
                assignment();
            }
            return;
        }
        if (s_->kind() != Token::keyword) fail();
        const Keyword k = s_->keyword();
        // DATA items are read raw from right after the keyword.
        if (k == Keyword::Data) {
            data();
            return;
        }
        advance();
        switch (k) {
        case Keyword::Rem: s_->skiprest(); advance(); break;
        case Keyword::Let: assignment(); break;
        case Keyword::Print: print(); break;
        case Keyword::Input: input(false); break;
        case Keyword::Line:
            expectkeyword(Keyword::Input);
            input(true);
            break;
        case Keyword::If: ifstatement(); break;
        case Keyword::Goto: jumpto(Op::jump, linenumber()); break;
        case Keyword::Gosub: jumpto(Op::gosub, linenumber()); break;
        case Keyword::Return: emit(Op::ret); break;
        case Keyword::On: onstatement(); break;
        case Keyword::For: forstatement(); break;
        case Keyword::Next: nextstatement(); break;
        case Keyword::Dim: dim(); break;
        case Keyword::Def: def(); break;
        case Keyword::Read: read(); break;
        case Keyword::Restore:
            // RESTORE with no line number emits -1 and is not recorded, so resolve leaves it as it
            // is.
            if (statementend()) {
                emit(Op::restore, -1);
            } else {
                const std::int32_t at = emit(Op::restore, linenumber());
                restores_.push_back(at);
            }
            break;
        case Keyword::End: emit(Op::end); break;
        case Keyword::Stop: emit(Op::stop); break;
        case Keyword::Randomize:
            // b = 1 marks that a seed value was compiled onto the stack; a bare RANDOMIZE leaves b
            // at 0.
            if (statementend()) {
                emit(Op::randomize);
            } else {
                need(expression(), Type::number);
                emit(Op::randomize, 0, 1);
            }
            break;
        case Keyword::Sound: sound(); break;
        case Keyword::Beep: emit(Op::beep); break;
        case Keyword::Click: numberargument(Op::click); break;
        case Keyword::Pause: numberargument(Op::pause); break;
        case Keyword::Poke:
            need(expression(), Type::number);
            expect(",");
            need(expression(), Type::number);
            emit(Op::poke);
            break;
        case Keyword::Cls: emit(Op::cls); break;
        default: fail();
        }
    }

    // Compiles one number expression, then the statement's instruction.
    void numberargument(Op op) {
        need(expression(), Type::number);
        emit(op);
    }

    // --- assignment and targets -------------------------------------------------------
    Target target() {
        // An FN name cannot be assigned to.
        if (s_->kind() != Token::name || s_->text().rfind("FN", 0) == 0) fail();
        const std::string name = s_->text();
        const Type type = typeof(name);
        advance();
        // A name followed by '(' is an array element, and its subscripts are compiled at once,
        // before the value.
        if (!s_->issymbol("(")) return {type, false, variable(name, type), 0};
        const std::int32_t at = array(name, type);
        return {type, true, at, subscripts()};
    }
    // Accepts 1 to 255 number subscripts, so the 256th fails with toocomplex. It also consumes the
    // closing ')'.
    std::uint16_t subscripts() {
        expect("(");
        std::uint16_t count = 0;
        for (;;) {
            need(expression(), Type::number);
            if (++count > 255) fail(ErrorKind::toocomplex);
            if (s_->issymbol(")")) break;
            expect(",");
        }
        advance();
        return count;
    }
    // An array store carries its subscript count in b, so it can take that many indexes along with
    // the value.
    void store(const Target& t) {
        if (t.array)
            emit(t.type == Type::text ? Op::storetextarray : Op::storenumarray, t.slot, t.subscripts);
        else
            emit(t.type == Type::text ? Op::storetext : Op::storenum, t.slot);
    }
    // The code order is subscripts, then the value, then the store instruction.
    void assignment() {
        const Target t = target();
        expect("=");
        need(expression(), t.type);
        store(t);
    }

    // --- statements -----------------------------------------------------------------
    void print() {
        // newline stays true while the statement has not ended on a separator, so a bare PRINT or
        // a trailing TAB or SPC still gets an empty text that ends the line.
        bool newline = true;
        while (!statementend()) {
            if (s_->issymbol(";")) {
                advance();
                newline = false;
                continue;
            }
            if (s_->issymbol(",")) {
                advance();
                // A comma standing alone, with no item before it, emits its own zone step.
                emit(Op::zone);
                newline = false;
                continue;
            }
            if (s_->iskeyword(Keyword::Tab) || s_->iskeyword(Keyword::Spc)) {
                const Op op = s_->iskeyword(Keyword::Tab) ? Op::tab : Op::spc;
                advance();
                expect("(");
                need(expression(), Type::number);
                expect(")");
                emit(op);
                newline = true;
                // A ';' right after TAB or SPC keeps the line open.
                if (s_->issymbol(";")) {
                    advance();
                    newline = false;
                }
                continue;
            }
            const Type type = expression();
            std::uint16_t ending = 1;  // two items side by side print as with ";"
            newline = false;
            if (s_->issymbol(";")) {
                advance();
            } else if (s_->issymbol(",")) {
                advance();
                ending = 2;
            } else if (statementend()) {
                ending = 0;
            }
            emit(type == Type::text ? Op::printtext : Op::printnumber, 0, ending);
        }
        if (newline) {
            emit(Op::pushtext, constant(""));
            emit(Op::printtext, 0, 0);
        }
    }

    void input(bool wholeline) {
        if (s_->issymbol("#")) {
            advance();
            // Only the literal channel #1 is accepted; any other value or an expression fails with
            // illegalargument.
            if (s_->kind() != Token::number || s_->number() != 1) fail(ErrorKind::illegalargument);
            advance();
            expect(",");
            if (wholeline) {
                const Target t = target();
                need(t.type, Type::text);
                // Subscripts were compiled before the line is read: as READ does.
                emit(Op::fileline);
                store(t);
                return;
            }
            filetargets();
            return;
        }
        // form.question decides whether a question mark follows the prompt, and form.text later
        // gets one flag for each target, true when that target is text.
        InputForm form;
        // LINE INPUT asks with its prompt alone.
        form.question = !wholeline;
        if (s_->kind() == Token::text) {
            form.prompt = constant(s_->text());
            advance();
            // A comma after the prompt drops the question mark, while ';' keeps it; any other
            // symbol fails.
            if (s_->issymbol(",")) {
                form.question = false;
            } else if (!s_->issymbol(";")) {
                fail();
            }
            advance();
        }
        const std::int32_t formindex = static_cast<std::int32_t>(p_.inputs.size());
        p_.inputs.push_back(form);
        // a is the form's index in p_.inputs, and b is 1 for LINE INPUT.
        emit(Op::input, formindex, wholeline ? 1 : 0);
        std::vector<bool> kinds;
        for (;;) {
            const Target t = target();
            kinds.push_back(t.type == Type::text);
            // The value goes below the subscripts: take it after them, store at once.
            emit(t.type == Type::text ? Op::taketext : Op::takenum);
            store(t);
            if (!s_->issymbol(",")) break;
            advance();
        }
        // LINE INPUT needs exactly one text target. The check comes after the loop, so the code
        // already emitted for it is undone by the rollback in compileline.
        if (wholeline && (kinds.size() != 1 || !kinds[0])) fail(ErrorKind::typemismatch);
        p_.inputs[static_cast<std::size_t>(formindex)].text = kinds;
    }

    void filetargets() {
        // The target count is not known yet, so it is patched into a after the loop.
        const std::int32_t at = emit(Op::fileinput, 0);
        std::int32_t count = 0;
        for (;;) {
            const Target t = target();
            emit(t.type == Type::text ? Op::taketext : Op::takenum);
            store(t);
            ++count;
            if (!s_->issymbol(",")) break;
            advance();
        }
        p_.code[static_cast<std::size_t>(at)].a = count;
    }

    void ifstatement() {
        // IF inside THEN inside IF...: as deep as an expression may be.
        Depth nested(depth_);
        need(expression(), Type::number);
        // Its target is set later, either to the start of the ELSE branch or to the end of the
        // line.
        const std::int32_t skip = emit(Op::jumpfalse);
        if (s_->iskeyword(Keyword::Goto)) {
            advance();
            jumpto(Op::jump, linenumber());
        } else {
            expectkeyword(Keyword::Then);
            // THEN followed by a number is shorthand for THEN GOTO.
            if (s_->kind() == Token::number)
                jumpto(Op::jump, linenumber());
            else
                statements(true);
        }
        // A nested IF in the THEN branch stops at the first ELSE and takes it itself, so an ELSE
        // binds to the innermost open IF.
        if (s_->iskeyword(Keyword::Else)) {
            advance();
            // The THEN branch ends with a jump to the end of the line, so it does not also run the
            // ELSE branch.
            const std::int32_t over = emit(Op::jump);
            lineends_.push_back(over);
            p_.code[static_cast<std::size_t>(skip)].a = here();
            if (s_->kind() == Token::number)
                jumpto(Op::jump, linenumber());
            else
                statements(true);
        } else {
            // A false condition skips the rest of the line.
            lineends_.push_back(skip);
        }
    }

    // The code is the selector value, then ongoto or ongosub with the list length in b, followed
    // by one target instruction per listed line.
    void onstatement() {
        need(expression(), Type::number);
        Op op;
        if (s_->iskeyword(Keyword::Goto)) {
            op = Op::ongoto;
        } else if (s_->iskeyword(Keyword::Gosub)) {
            op = Op::ongosub;
        } else {
            fail();
        }
        advance();
        const std::int32_t at = emit(op);
        std::uint16_t count = 0;
        for (;;) {
            jumpto(Op::target, linenumber());
            // At most 255 lines may be listed.
            if (++count > 255) fail(ErrorKind::toocomplex);
            if (!s_->issymbol(",")) break;
            advance();
        }
        p_.code[static_cast<std::size_t>(at)].b = count;
    }

    void forstatement() {
        // The control variable must be a plain number variable, not an array element or a text.
        const Target t = target();
        if (t.array || t.type != Type::number) fail(ErrorKind::typemismatch);
        expect("=");
        need(expression(), Type::number);
        // The start value is stored before the limit is compiled, then the limit and the step (1
        // by default) are left for forinit.
        store(t);
        expectkeyword(Keyword::To);
        need(expression(), Type::number);
        if (s_->iskeyword(Keyword::Step)) {
            advance();
            need(expression(), Type::number);
        } else {
            emit(Op::pushnum, 0, 0, 1);
        }
        emit(Op::forinit, t.slot);
    }

    void nextstatement() {
        if (statementend()) {
            // A bare NEXT emits -1 in place of a variable slot.
            emit(Op::next, -1);
            return;
        }
        // NEXT I, J emits one next instruction for each named variable, in the order written.
        for (;;) {
            const Target t = target();
            if (t.array || t.type != Type::number) fail(ErrorKind::typemismatch);
            emit(Op::next, t.slot);
            if (!s_->issymbol(",")) break;
            advance();
        }
    }

    void dim() {
        for (;;) {
            if (s_->kind() != Token::name) fail();
            const std::string name = s_->text();
            const Type type = typeof(name);
            advance();
            const std::int32_t at = array(name, type);
            const std::uint16_t count = subscripts();
            // The sizes are expressions compiled just before this, and b carries how many
            // dimensions there are.
            emit(type == Type::text ? Op::dimtext : Op::dimnum, at, count);
            if (!s_->issymbol(",")) break;
            advance();
        }
    }

    // FNA or FN A: the function's name after FN.
    std::string fnname() {
        if (s_->kind() != Token::name || s_->text().rfind("FN", 0) != 0) fail();
        // The returned name has the FN prefix removed, so FNA gives A, and FN A (two tokens) gives
        // the next name, A.
        std::string name = s_->text().substr(2);
        advance();
        if (name.empty()) {
            if (s_->kind() != Token::name) fail();
            name = s_->text();
            advance();
        }
        return name;
    }

    void def() {
        const std::int32_t f = function(fnname());
        // Read now: a function named in the body grows the table, which may move it.
        const bool givestext = p_.functions[static_cast<std::size_t>(f)].text;
        // A second DEF of the same name fails with redimensioned.
        if (p_.functions[static_cast<std::size_t>(f)].body >= 0) fail(ErrorKind::redimensioned);
        std::vector<std::int32_t> params;
        std::vector<bool> paramtext;
        if (s_->issymbol("(")) {
            advance();
            for (;;) {
                if (s_->kind() != Token::name || s_->text().rfind("FN", 0) == 0) fail();
                const Type type = typeof(s_->text());
                // Parameters take ordinary variable slots, so a parameter X shares its slot with
                // the program's variable X.
                params.push_back(variable(s_->text(), type));
                paramtext.push_back(type == Type::text);
                advance();
                if (s_->issymbol(")")) break;
                expect(",");
            }
            advance();
        }
        expect("=");
        // The layout is deffn, then a jump over the body, then the body expression, then fnreturn;
        // the jump is patched to point past fnreturn.
        emit(Op::deffn, f);
        const std::int32_t over = emit(Op::jump);
        const std::int32_t body = here();
        need(expression(), givestext ? Type::text : Type::number);
        emit(Op::fnreturn, f);
        p_.code[static_cast<std::size_t>(over)].a = here();
        // Looked up again here, because the body may have added functions since f was read.
        Function& defined = p_.functions[static_cast<std::size_t>(f)];
        defined.params = params;
        defined.paramtext = paramtext;
        defined.body = body;
    }

    void read() {
        for (;;) {
            const Target t = target();
            // Operand a is 1 when a text item is wanted and 0 for a number; the store follows, as
            // in an assignment.
            emit(Op::read, t.type == Type::text ? 1 : 0);
            store(t);
            if (!s_->issymbol(",")) break;
            advance();
        }
    }

    void data() {
        // Each DATA line records where its items start in p_.data, which is what RESTORE with a
        // line number resolves against.
        p_.datalines.push_back({static_cast<std::int32_t>(p_.data.size()), line_});
        std::string item;
        bool quoted = false;
        while (s_->dataitem(item, quoted)) {
            DataItem d{item, false, 0};
            // Quoted items always stay text, and an unquoted item is also marked as a number when
            // readnumber accepts it.
            if (!quoted) d.isnumber = readnumber(item, d.number);
            p_.data.push_back(std::move(d));
        }
        // dataitem has consumed the rest of the line, and this loads the token that follows it.
        advance();
    }

    void sound() {
        std::uint16_t count = 0;
        for (;;) {
            need(expression(), Type::number);
            // Needs 3 to 257 numbers. b is the count less two, so three numbers give b = 1.
            if (++count > 257) fail(ErrorKind::toocomplex);
            if (!s_->issymbol(",")) break;
            advance();
        }
        if (count < 3) fail();
        emit(Op::sound, 0, static_cast<std::uint16_t>(count - 2));
    }

    // --- expressions -------------------------------------------------------------------
    struct Depth {
        explicit Depth(int& depth) : depth_(depth) {
            if (++depth_ > kMaxExpressionDepth) fail(ErrorKind::toocomplex);
        }
        ~Depth() { --depth_; }
        int& depth_;
    };

    // Precedence from loosest to tightest: OR, AND, NOT, comparisons, + and -, * and /, a leading
    // sign, ^, then primaries. Each call to expression counts one level of depth.
    Type expression() {
        Depth nested(depth_);
        Type left = conjunction();
        while (s_->iskeyword(Keyword::Or)) {
            need(left, Type::number);
            advance();
            need(conjunction(), Type::number);
            emit(Op::lor);
        }
        return left;
    }
    Type conjunction() {
        Type left = negation();
        while (s_->iskeyword(Keyword::And)) {
            need(left, Type::number);
            advance();
            need(negation(), Type::number);
            emit(Op::land);
        }
        return left;
    }
    Type negation() {
        // NOT applies to a whole comparison, so NOT A = B negates the result of A = B.
        if (s_->iskeyword(Keyword::Not)) {
            Depth nested(depth_);
            advance();
            need(negation(), Type::number);
            emit(Op::lnot);
            return Type::number;
        }
        return comparison();
    }
    Type comparison() {
        Type left = sum();
        for (;;) {
            static const std::pair<std::string_view, Op> kOps[] = {
                {"=", Op::eq}, {"<>", Op::ne}, {"<", Op::lt}, {">", Op::gt}, {"<=", Op::le}, {">=", Op::ge}};
            const auto found = std::find_if(std::begin(kOps), std::end(kOps),
                                            [&](const auto& o) { return s_->issymbol(o.first); });
            if (found == std::end(kOps)) return left;
            advance();
            // Both sides must have the same type.
            need(sum(), left);
            // The text comparison ops are assumed to follow texteq in the same order as the number
            // ops follow eq; for example, a text '<' becomes texteq + 2.
            const int offset = static_cast<int>(found->second) - static_cast<int>(Op::eq);
            const Op op = left == Type::text ? static_cast<Op>(static_cast<int>(Op::texteq) + offset) : found->second;
            emit(op);
            // The result is a number, so A < B < C compares the 0 or 1 result with C.
            left = Type::number;
        }
    }
    Type sum() {
        Type left = product();
        for (;;) {
            if (s_->issymbol("+")) {
                advance();
                need(product(), left);
                // For text, '+' joins the two texts; '-' below is for numbers only.
                emit(left == Type::text ? Op::concat : Op::add);
            } else if (s_->issymbol("-")) {
                need(left, Type::number);
                advance();
                need(product(), Type::number);
                emit(Op::sub);
            } else {
                return left;
            }
        }
    }
    Type product() {
        Type left = unary();
        for (;;) {
            Op op;
            if (s_->issymbol("*")) {
                op = Op::mul;
            } else if (s_->issymbol("/")) {
                op = Op::div;
            } else {
                return left;
            }
            need(left, Type::number);
            advance();
            need(unary(), Type::number);
            emit(op);
        }
    }
    // "-2^2" is -4: the sign binds looser than the power.
    Type unary() {
        if (s_->issymbol("-") || s_->issymbol("+")) {
            Depth nested(depth_);
            // A '+' sign emits nothing, and a '-' is applied after the power, so -2^2 compiles as
            // pow and then neg.
            const bool minus = s_->issymbol("-");
            advance();
            need(unary(), Type::number);
            if (minus) emit(Op::neg);
            return Type::number;
        }
        return power();
    }
    Type power() {
        Type left = primary();
        // The loop makes ^ left-associative: 2^3^2 is (2^3)^2 = 64.
        while (s_->issymbol("^")) {
            need(left, Type::number);
            advance();
            Depth nested(depth_);
            // The exponent may carry a sign of its own: 2^-1.
            if (s_->issymbol("-") || s_->issymbol("+")) {
                const bool minus = s_->issymbol("-");
                advance();
                // Only one sign and a primary may follow here, so 2^-1 compiles as push 2, push 1,
                // neg, pow.
                need(primary(), Type::number);
                if (minus) emit(Op::neg);
            } else {
                need(primary(), Type::number);
            }
            emit(Op::pow);
        }
        return left;
    }
    Type primary() {
        switch (s_->kind()) {
        case Token::number:
            emit(Op::pushnum, 0, 0, s_->number());
            advance();
            return Type::number;
        case Token::text:
            // A text literal longer than kMaxTextLength fails with texttoolong.
            if (s_->text().size() > kMaxTextLength) fail(ErrorKind::texttoolong);
            emit(Op::pushtext, constant(s_->text()));
            advance();
            return Type::text;
        // A name starting with FN is a function call; any other name is a variable or an array
        // element.
        case Token::name: return s_->text().rfind("FN", 0) == 0 ? fncall() : variablevalue();
        case Token::keyword: return functioncall();
        default: break;
        }
        if (s_->issymbol("(")) {
            advance();
            const Type t = expression();
            expect(")");
            return t;
        }
        // fail never returns, so no value is needed after it.
        fail();
    }
    Type variablevalue() {
        const std::string name = s_->text();
        const Type type = typeof(name);
        advance();
        // A name followed by '(' reads an array element, so A and A(1) refer to different tables.
        if (s_->issymbol("(")) {
            const std::int32_t at = array(name, type);
            const std::uint16_t count = subscripts();
            emit(type == Type::text ? Op::loadtextarray : Op::loadnumarray, at, count);
        } else {
            emit(type == Type::text ? Op::loadtext : Op::loadnum, variable(name, type));
        }
        return type;
    }
    Type fncall() {
        const std::int32_t f = function(fnname());
        FnCall call{f, {}, line_};
        if (s_->issymbol("(")) {
            advance();
            for (;;) {
                // Argument types are only recorded here; resolve checks them against the DEF,
                // which may come later.
                call.arguments.push_back(expression());
                if (s_->issymbol(")")) break;
                expect(",");
            }
            advance();
        }
        calls_.push_back(call);
        emit(Op::callfn, f);
        // The result type comes from the function's name, whether or not it has been defined yet.
        return p_.functions[static_cast<std::size_t>(f)].text ? Type::text : Type::number;
    }
    // Arguments in parentheses, each of the type asked for.
    void arguments(std::initializer_list<Type> types, std::size_t optional = 0) {
        expect("(");
        std::size_t i = 0;
        for (Type t : types) {
            if (i > 0) {
                if (i >= types.size() - optional && s_->issymbol(")")) break;
                expect(",");
            }
            need(expression(), t);
            ++i;
        }
        expect(")");
        argumentcount_ = i;
    }
    Type functioncall() {
        const Keyword k = s_->keyword();
        advance();
        const auto id = static_cast<std::int32_t>(k);
        if (isnumberfunction(k)) {
            arguments({Type::number});
            // The id is the keyword's own numeric value, which the machine uses to pick the
            // function.
            emit(Op::numfunction, id);
            return Type::number;
        }
        switch (k) {
        case Keyword::Len: case Keyword::Val: case Keyword::Asc:
            arguments({Type::text});
            emit(Op::textnumber, id);
            return Type::number;
        case Keyword::Left: case Keyword::Right:
            arguments({Type::text, Type::number});
            // b is the number of number arguments, so MID$ with two numbers gets 2 and with one
            // number gets 1.
            emit(Op::textfunction, id, 1);
            return Type::text;
        case Keyword::Mid:
            arguments({Type::text, Type::number, Type::number}, 1);
            emit(Op::textfunction, id, static_cast<std::uint16_t>(argumentcount_ - 1));
            return Type::text;
        case Keyword::Chr: case Keyword::Str:
            arguments({Type::number});
            emit(Op::textfunction, id, 1);
            return Type::text;
        // TIME$ and INKEY$ take no parentheses.
        case Keyword::Time: case Keyword::Inkey:
            emit(Op::textfunction, id, 0);
            return Type::text;
        default: fail();
        }
    }

    // --- after the last line ---------------------------------------------------------------
    void resolve() {
        std::map<int, std::int32_t> starts;
        // Maps each source line number to the first instruction of its code.
        for (const LineStart& l : p_.lines) starts.emplace(l.line, l.pc);
        for (std::int32_t at : linejumps_) {
            Instr& i = p_.code[static_cast<std::size_t>(at)];
            const auto found = starts.find(i.a);
            if (found != starts.end()) {
                i.a = found->second;
            } else if (i.op == Op::target) {
                i.a = -1 - i.a;  // told when the ON picks it
            } else {
                // Any other jump to a missing line becomes an undefinedline instruction that keeps
                // the line number in a.
                i.op = Op::undefinedline;
            }
        }
        for (std::int32_t at : restores_) {
            Instr& i = p_.code[static_cast<std::size_t>(at)];
            // Picks the first recorded DATA line whose number is at least the RESTORE number; with
            // none, the index points past the last item.
            const auto found = std::find_if(p_.datalines.begin(), p_.datalines.end(),
                                            [&](const LineStart& d) { return d.line >= i.a; });
            i.a = found == p_.datalines.end() ? static_cast<std::int32_t>(p_.data.size()) : found->pc;
        }
        for (const FnCall& call : calls_) {
            const Function& f = p_.functions[static_cast<std::size_t>(call.function)];
            // A call to a function that is never defined is not reported here.
            if (f.body < 0) continue;  // told when it is called
            // A call fits when it has the same number of arguments as the DEF and each argument's
            // text-ness matches its parameter.
            bool fits = call.arguments.size() == f.params.size();
            for (std::size_t i = 0; fits && i < f.params.size(); ++i)
                fits = (call.arguments[i] == Type::text) == f.paramtext[i];
            if (!fits) errors_.emplace_back(ErrorKind::typemismatch, call.line);
        }
        // Running past the last line reaches this end instruction.
        emit(Op::end);
    }

    Program& p_;
    std::vector<BasicError>& errors_;
    Scanner* s_ = nullptr;
    int line_ = 0;
    int depth_ = 0;
    std::size_t tokens_ = 0;
    std::size_t argumentcount_ = 0;
    // Exits of the current line that are patched to the line's end.
    std::vector<std::int32_t> lineends_;
    // Every line-number jump in the program, resolved after the last line.
    std::vector<std::int32_t> linejumps_;
    // RESTORE instructions that carry a line number.
    std::vector<std::int32_t> restores_;
    std::vector<FnCall> calls_;
    // Name-to-index maps; only the variable maps keep their counters in Program, while the array
    // and function counts come from the Program tables.
    std::map<std::string, std::int32_t> numvars_, textvars_, numarrays_, textarrays_, functions_;
};

}  // namespace

Program compileprogram(const ProgramText& text, std::vector<BasicError>& errors) {
    Program program;
    Compiler(program, errors).compile(text);
    // The errors from resolve come after all the per-line errors, so the list is sorted by line
    // alone.
    std::sort(errors.begin(), errors.end(),
              [](const BasicError& a, const BasicError& b) { return a.line() < b.line(); });
    // Any error, including any that were already in the vector, leaves the program without code.
    if (!errors.empty()) program.code.clear();
    return program;
}

}  // namespace orvela::basic
