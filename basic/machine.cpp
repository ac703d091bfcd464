// The loop that runs a loaded program: one pass per instruction, numbers and texts on
// stacks of their own, the runtime for everything a user sees and hears.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "basic/code.h"
#include "basic/keyboardinput.h"
#include "basic/limits.h"
#include "basic/scanner.h"
#include "model/datafiles.h"
#include "platform/system/clock.h"
#include "platform/system/eventpump.h"
#include "program/stack.h"
#include "runtime/functions.h"
#include "runtime/input.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"

namespace orvela::basic {

namespace {

// Atomic so requeststop can set it from another thread while the loop reads it with relaxed loads;
// runprogram clears it at each start.
std::atomic<bool> stoprequested{false};

// Jumps, loop turns and calls between two looks at the window and the stop request.
constexpr int kCheckEvery = 4096;
// How often window events are let in while a program computes.
constexpr std::int64_t kEventsEveryMs = 5;
// The print zones of ",".
constexpr int kZoneWidth = 8;

// One active FOR: the loop variable's slot in numbers_, the limit and step as evaluated at FOR,
// and body, the instruction after forinit that NEXT jumps back to.
struct ForLoop {
    std::int32_t variable;
    double limit;
    double step;
    const Instr* body;
};

// Empty bounds mean not yet dimensioned. size multiplies bound+1 over the dimensions, so bounds
// {9,4} give 10*5 = 50 elements.
struct Array {
    std::vector<std::size_t> bounds;  // highest subscript of each dimension
    std::size_t size() const {
        std::size_t n = 1;
        for (std::size_t b : bounds) n *= b + 1;
        return n;
    }
};

// A user function call in progress. back is the instruction after the call; numbers and texts hold
// the parameter variables' values from before the call, in last-to-first parameter order, for
// fnreturn to put back.
struct FnFrame {
    std::int32_t function;
    const Instr* back;
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

// Stops the run where it is.
struct Stopped {};

// AND, OR and NOT work on the bits of whole numbers.
std::int32_t logical(double x) {
    // NaN gives 0; other values are truncated and held in the int32 range before the bitwise step,
    // so -1 AND 5 is 5 and NOT 0 is -1, matching the -1 that comparisons push for true.
    if (std::isnan(x)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

int compare(const std::string& a, const std::string& b) { return a.compare(b); }

class Machine {
public:
    // Each variable, array and function gets a slot by its index in the program. Both value stacks
    // get stackneed*4+64 slots; callfn refuses a call unless stackneed+2 slots remain on each.
    Machine(const Program& program, const RunLimits& limits)
        : p_(program),
          numbers_(static_cast<std::size_t>(program.numvariables), 0.0),
          texts_(static_cast<std::size_t>(program.textvariables)),
          numarrays_(program.numarrays.size()),
          numarrayvalues_(program.numarrays.size()),
          textarrays_(program.textarrays.size()),
          textarrayvalues_(program.textarrays.size()),
          fndefined_(program.functions.size(), false),
          nstack_(program.stackneed * 4 + 64),
          tstack_(program.stackneed * 4 + 64),
          steps_(limits.steps) {}

    // A run can end inside subroutines, so GOSUB returns still on returns_ are handed to clear
    // here.
    ~Machine() { clear(returns_); }

    // ip_ is set first because pc() in the handlers reads it to name the line. A stop request
    // returns with the first field true, as STOP does. Other OrvelaErrors and allocation failures
    // become BasicErrors at the current line, and BasicErrors pass through unchanged.
    RunOutcome run() {
        ip_ = p_.code.data();
        lastevents_ = clock().nowMs();
        try {
            return loop();
        } catch (const Stopped&) {
            return {true, p_.lineat(pc())};
        } catch (const BasicError&) {
            throw;
        } catch (const OrvelaError& e) {
            throw BasicError(ErrorKind::runtime, p_.lineat(pc()), e.what());
        } catch (const std::bad_alloc&) {
            throw BasicError(ErrorKind::outofmemory, p_.lineat(pc()));
        }
    }

private:
    // ip_ already points past the instruction being executed, so one is taken off to name it.
    std::int32_t pc() const { return static_cast<std::int32_t>(ip_ - p_.code.data()) - 1; }

    [[noreturn]] void raise(ErrorKind kind, std::string detail = {}) {
        throw BasicError(kind, p_.lineat(pc()), std::move(detail));
    }

    // Every few thousand jumps, and at every command: the stop request, the step limit,
    // and the window's events once some milliseconds have passed.
    void check() {
        if (stoprequested.load(std::memory_order_relaxed)) throw Stopped{};
        if (steps_ > 0) {
            // countdown_ falls from kCheckEvery by one per TICK, so the ticks since the last reset
            // are added in one batch instead of per jump.
            stepped_ += kCheckEvery - countdown_ + 1;
            if (stepped_ > steps_) raise(ErrorKind::steplimit);
        }
        countdown_ = kCheckEvery;
        const std::int64_t now = clock().nowMs();
        // Window events are processed at most once per kEventsEveryMs however often check runs;
        // the stop flag is read again because processing them may set it.
        if (now - lastevents_ >= kEventsEveryMs) {
            lastevents_ = now;
            eventPump().processPending();
            if (stoprequested.load(std::memory_order_relaxed)) throw Stopped{};
        }
    }
    // After a command of the runtime, which may have waited for a long time.
    void aftercommand() {
        if (stoprequested.load(std::memory_order_relaxed)) throw Stopped{};
        // A runtime command counts as one step and is checked at once, since it may have blocked
        // for a long time.
        if (steps_ > 0 && ++stepped_ > steps_) raise(ErrorKind::steplimit);
    }

    void checktext(const std::string& text) {
        if (text.size() > kMaxTextLength) raise(ErrorKind::texttoolong);
    }
    // databytes_ is the running total of text characters and array slots; a text replaced by a
    // shorter one gives bytes back through less. In settext the raise comes before the slot is
    // changed.
    void usebytes(std::size_t more, std::size_t less) {
        databytes_ = databytes_ + more - less;
        if (databytes_ > kMaxDataBytes) raise(ErrorKind::outofmemory);
    }
    void settext(std::string& slot, std::string&& value) {
        usebytes(value.size(), slot.size());
        slot = std::move(value);
    }

    // --- arrays -------------------------------------------------------------------------
    void dimension(Array& array, const double* subscripts, std::size_t count, std::size_t slotbytes,
                   const std::string& name) {
        // An array dimensioned by its first use counts as dimensioned, so a later DIM of it raises
        // redimensioned too.
        if (!array.bounds.empty()) raise(ErrorKind::redimensioned, name);
        std::vector<std::size_t> bounds;
        double elements = 1;
        for (std::size_t i = 0; i < count; ++i) {
            const double b = std::trunc(subscripts[i]);
            // !(b >= 0) also rejects NaN, and the upper check keeps the size_t cast in range.
            if (!(b >= 0) || b > static_cast<double>(kMaxDataBytes)) raise(ErrorKind::subscript);
            bounds.push_back(static_cast<std::size_t>(b));
            elements *= b + 1;
        }
        // The element count is built in double so it cannot wrap; DIM A(9,4) of numbers gives 50
        // elements and charges 400 bytes.
        if (elements * static_cast<double>(slotbytes) > static_cast<double>(kMaxDataBytes))
            raise(ErrorKind::outofmemory);
        usebytes(static_cast<std::size_t>(elements) * slotbytes, 0);
        array.bounds = std::move(bounds);
    }
    // The slot of the element; an array first used is given 0 to 10 in each dimension.
    template <typename Values>
    std::size_t element(Array& array, Values& values, const double* subscripts, std::size_t count,
                        std::size_t slotbytes, const std::string& name) {
        // First use without DIM: every dimension gets bound 10, so A(3) on a fresh array makes 11
        // elements, and the values vector is sized to match.
        if (array.bounds.empty()) {
            const std::vector<double> tens(count, 10.0);
            dimension(array, tens.data(), count, slotbytes, name);
            values.resize(array.size());
        }
        if (count != array.bounds.size()) raise(ErrorKind::subscript);
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const double s = std::trunc(subscripts[i]);
            if (!(s >= 0) || s > static_cast<double>(array.bounds[i])) raise(ErrorKind::subscript);
            // Row-major index: with bounds {9,4}, subscripts (2,3) give 0*10+2 = 2, then 2*5+3 =
            // 13.
            at = at * (array.bounds[i] + 1) + static_cast<std::size_t>(s);
        }
        return at;
    }

    // --- functions ----------------------------------------------------------------------
    double numberfunction(Keyword k, double x) {
        switch (k) {
        case Keyword::Int: return std::floor(x);
        case Keyword::Abs: return std::fabs(x);
        case Keyword::Sgn: return x > 0 ? 1 : (x < 0 ? -1 : 0);
        case Keyword::Sqr:
            if (x < 0) raise(ErrorKind::illegalargument);
            return std::sqrt(x);
        case Keyword::Sin: return std::sin(x);
        case Keyword::Cos: return std::cos(x);
        // finite turns an infinite result into overflow and NaN into illegalargument.
        case Keyword::Tan: return finite(std::tan(x));
        case Keyword::Atn: return std::atan(x);
        case Keyword::Exp: return finite(std::exp(x));
        case Keyword::Log:
            if (!(x > 0)) raise(ErrorKind::illegalargument);
            return std::log(x);
        case Keyword::Rnd: return rnd(x);
        case Keyword::Peek:
            // The test admits the open range (-1, kRamSize), so a fraction such as -0.5 is passed
            // on to peek.
            if (!(x > -1 && x < static_cast<double>(kRamSize))) raise(ErrorKind::illegalargument);
            return peek(x);
        case Keyword::Eof:
            // Only file number 1 is accepted, and it must be open; EOF then gives -1 at the end
            // and 0 otherwise.
            datafile(x);
            return datafileatend() ? -1 : 0;
        default: raise(ErrorKind::syntax);
        }
    }
    void datafile(double number) {
        if (std::trunc(number) != 1) raise(ErrorKind::illegalargument);
        if (!datafileopen()) raise(ErrorKind::nodatafile);
    }
    double finite(double x) {
        if (std::isnan(x)) raise(ErrorKind::illegalargument);
        if (std::isinf(x)) raise(ErrorKind::overflow);
        return x;
    }
    // A whole number for a count or a position; beyond every text's length it is held there.
    static double whole(double x) {
        // NaN becomes 0 and the rest is held between -1 and kMaxTextLength+1. The size_t casts in
        // the text functions stay in range, yet zero, negative and past-the-end counts stay apart.
        const double t = std::trunc(x);
        if (std::isnan(t)) return 0;
        return std::fmin(std::fmax(t, -1.0), static_cast<double>(kMaxTextLength) + 1);
    }
    std::string textfunction(Keyword k, std::string* text, const double* args, std::size_t count) {
        switch (k) {
        case Keyword::Left: return lefttext(*text, args[0]);
        // RIGHT$("HELLO",3): take is 3 and substr(5-3) gives "LLO"; a count past the length takes
        // the whole text.
        case Keyword::Right: {
            const double n = whole(args[0]);
            if (n <= 0) return {};
            const auto take = std::min(text->size(), static_cast<std::size_t>(n));
            return text->substr(text->size() - take);
        }
        // MID$("HELLO",2,3): from is 1, giving "ELL". A missing length runs to the end and a start
        // past the end gives empty text. A start below 1 or a negative length raises.
        case Keyword::Mid: {
            const double start = whole(args[0]);
            if (start < 1) raise(ErrorKind::illegalargument);
            double length = count > 1 ? whole(args[1]) : static_cast<double>(kMaxTextLength);
            if (length < 0) raise(ErrorKind::illegalargument);
            const auto from = static_cast<std::size_t>(start) - 1;
            if (from >= text->size()) return {};
            return text->substr(from, static_cast<std::size_t>(length));
        }
        case Keyword::Chr: {
            const double code = std::trunc(args[0]);
            if (!(code >= 0 && code <= 255)) raise(ErrorKind::illegalargument);
            return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
        }
        case Keyword::Str: return numbertext(args[0]);
        case Keyword::Time: return timetext();
        // INKEY$ polls once and returns what getinput gives, then counts as a command so a stop is
        // seen.
        case Keyword::Inkey: {
            std::string key = getinput();
            aftercommand();
            return key;
        }
        default: raise(ErrorKind::syntax);
        }
    }

    // --- input --------------------------------------------------------------------------
    void takeinput(const InputForm& form, bool wholeline) {
        // The values wait in pending_ for the takenum and taketext instructions that follow; the
        // callback lets a stop or the step limit end the wait for keys.
        pending_ = readinput(form, p_.texts, wholeline, [this] { aftercommand(); });
        pendingat_ = 0;
    }
    void takefile(std::int32_t count) {
        datafile(1);
        pending_.clear();
        pendingat_ = 0;
        // Whole lines are read until at least count values are gathered, so one file input may
        // span several lines; values past count stay in pending_ until the next takefile clears
        // them.
        while (pending_.size() < static_cast<std::size_t>(count)) {
            std::string line;
            if (!readdataline(line, kMaxTextLength)) raise(ErrorKind::endofdatafile);
            splitvalues(line, pending_);
        }
    }
    std::string& nextpending() {
        if (pendingat_ >= pending_.size()) raise(ErrorKind::endofdatafile);
        return pending_[pendingat_++];
    }

    RunOutcome loop();

    const Program& p_;
    std::vector<double> numbers_;
    std::vector<std::string> texts_;
    std::vector<Array> numarrays_;
    std::vector<std::vector<double>> numarrayvalues_;
    std::vector<Array> textarrays_;
    std::vector<std::vector<std::string>> textarrayvalues_;
    std::vector<bool> fndefined_;
    std::vector<double> nstack_;
    std::vector<std::string> tstack_;
    std::vector<ForLoop> fors_;
    // Return points of GOSUB and ON GOSUB, as code indices, kept through push and pop.
    stacknode* returns_ = nullptr;
    // fors_.size() at each pending GOSUB, so RETURN can end loops begun in the subroutine; its
    // size is also the depth checked against kMaxGosubDepth.
    std::vector<std::size_t> gosubfors_;
    std::vector<FnFrame> frames_;
    std::vector<std::string> pending_;
    std::size_t pendingat_ = 0;
    // Index of the next DATA item for READ; RESTORE sets it.
    std::size_t dataat_ = 0;
    // Array bytes are charged when an array is dimensioned, and no shown step gives them back
    // during a run.
    std::size_t databytes_ = 0;
    const Instr* ip_ = nullptr;
    int countdown_ = kCheckEvery;
    std::int64_t steps_ = 0;
    std::int64_t stepped_ = 0;
    std::int64_t lastevents_ = 0;
};

RunOutcome Machine::loop() {
    const Instr* const code = p_.code.data();
    double* const nbase = nstack_.data();
    double* sp = nbase;               // next free number slot
    std::string* const tbase = tstack_.data();
    std::string* ts = tbase;          // next free text slot
    double* const vars = numbers_.data();
    // ip is a reference to ip_, so pc() in raise and in run()'s handlers sees the loop's position.
    const Instr*& ip = ip_;

// A jump, a loop turn or a call: now and then the window and the stop request get a look.
#define TICK() \
    if (--countdown_ <= 0) check()

    for (;;) {
        // The instruction is read and ip advanced first, so jumps just overwrite ip and pc() takes
        // one off.
        const Instr& i = *ip++;
        switch (i.op) {
        case Op::pushnum: *sp++ = i.n; break;
        case Op::loadnum: *sp++ = vars[i.a]; break;
        case Op::storenum: vars[i.a] = *--sp; break;
        case Op::loadnumarray: {
            sp -= i.b;
            auto& values = numarrayvalues_[static_cast<std::size_t>(i.a)];
            const std::size_t at = element(numarrays_[static_cast<std::size_t>(i.a)], values, sp, i.b, kNumberBytes,
                                           p_.numarrays[static_cast<std::size_t>(i.a)]);
            *sp++ = values[at];
            break;
        }
        case Op::storenumarray: {
            const double value = *--sp;
            sp -= i.b;
            auto& values = numarrayvalues_[static_cast<std::size_t>(i.a)];
            const std::size_t at = element(numarrays_[static_cast<std::size_t>(i.a)], values, sp, i.b, kNumberBytes,
                                           p_.numarrays[static_cast<std::size_t>(i.a)]);
            values[at] = value;
            break;
        }
        case Op::add: --sp; sp[-1] = finite(sp[-1] + sp[0]); break;
        case Op::sub: --sp; sp[-1] = finite(sp[-1] - sp[0]); break;
        case Op::mul: --sp; sp[-1] = finite(sp[-1] * sp[0]); break;
        case Op::div:
            --sp;
            if (sp[0] == 0) raise(ErrorKind::divisionbyzero);
            sp[-1] = finite(sp[-1] / sp[0]);
            break;
        case Op::pow:
            --sp;
            // Zero to a negative power is reported as division by zero; other NaN or infinite
            // results go through finite, so (-8)^0.5 raises illegalargument.
            if (sp[-1] == 0 && sp[0] < 0) raise(ErrorKind::divisionbyzero);
            sp[-1] = finite(std::pow(sp[-1], sp[0]));
            break;
        case Op::neg: sp[-1] = -sp[-1]; break;
        // Comparisons push -1 for true and 0 for false, the values AND, OR and NOT work on
        // bitwise.
        case Op::eq: --sp; sp[-1] = sp[-1] == sp[0] ? -1 : 0; break;
        case Op::ne: --sp; sp[-1] = sp[-1] != sp[0] ? -1 : 0; break;
        case Op::lt: --sp; sp[-1] = sp[-1] < sp[0] ? -1 : 0; break;
        case Op::gt: --sp; sp[-1] = sp[-1] > sp[0] ? -1 : 0; break;
        case Op::le: --sp; sp[-1] = sp[-1] <= sp[0] ? -1 : 0; break;
        case Op::ge: --sp; sp[-1] = sp[-1] >= sp[0] ? -1 : 0; break;
        case Op::land: --sp; sp[-1] = static_cast<double>(logical(sp[-1]) & logical(sp[0])); break;
        case Op::lor: --sp; sp[-1] = static_cast<double>(logical(sp[-1]) | logical(sp[0])); break;
        case Op::lnot: sp[-1] = static_cast<double>(~logical(sp[-1])); break;
        case Op::numfunction: sp[-1] = numberfunction(static_cast<Keyword>(i.a), sp[-1]); break;

        case Op::pushtext: *ts++ = p_.texts[static_cast<std::size_t>(i.a)]; break;
        case Op::loadtext: *ts++ = texts_[static_cast<std::size_t>(i.a)]; break;
        case Op::storetext: settext(texts_[static_cast<std::size_t>(i.a)], std::move(*--ts)); break;
        case Op::loadtextarray: {
            sp -= i.b;
            auto& values = textarrayvalues_[static_cast<std::size_t>(i.a)];
            const std::size_t at = element(textarrays_[static_cast<std::size_t>(i.a)], values, sp, i.b,
                                           kTextSlotBytes, p_.textarrays[static_cast<std::size_t>(i.a)]);
            *ts++ = values[at];
            break;
        }
        case Op::storetextarray: {
            sp -= i.b;
            auto& values = textarrayvalues_[static_cast<std::size_t>(i.a)];
            const std::size_t at = element(textarrays_[static_cast<std::size_t>(i.a)], values, sp, i.b,
                                           kTextSlotBytes, p_.textarrays[static_cast<std::size_t>(i.a)]);
            settext(values[at], std::move(*--ts));
            break;
        }
        case Op::concat:
            --ts;
            if (ts[-1].size() + ts[0].size() > kMaxTextLength) raise(ErrorKind::texttoolong);
            ts[-1] += ts[0];
            break;
        // Text comparisons pop both texts and push their -1 or 0 onto the number stack, ordering
        // by std::string::compare.
        case Op::texteq: --ts; *sp++ = ts[-1] == ts[0] ? -1 : 0; --ts; break;
        case Op::textne: --ts; *sp++ = ts[-1] != ts[0] ? -1 : 0; --ts; break;
        case Op::textlt: --ts; *sp++ = compare(ts[-1], ts[0]) < 0 ? -1 : 0; --ts; break;
        case Op::textgt: --ts; *sp++ = compare(ts[-1], ts[0]) > 0 ? -1 : 0; --ts; break;
        case Op::textle: --ts; *sp++ = compare(ts[-1], ts[0]) <= 0 ? -1 : 0; --ts; break;
        case Op::textge: --ts; *sp++ = compare(ts[-1], ts[0]) >= 0 ? -1 : 0; --ts; break;
        case Op::textfunction: {
            sp -= i.b;
            const auto k = static_cast<Keyword>(i.a);
            // TIME$, INKEY$, CHR$ and STR$ take no text and push a new one; the others replace the
            // text on top. Their i.b numeric arguments are popped first and passed by pointer.
            const bool hastext = k != Keyword::Time && k != Keyword::Inkey && k != Keyword::Chr && k != Keyword::Str;
            std::string result = textfunction(k, hastext ? &ts[-1] : nullptr, sp, i.b);
            if (hastext)
                ts[-1] = std::move(result);
            else
                *ts++ = std::move(result);
            break;
        }
        case Op::textnumber: {
            // LEN and ASC are picked by keyword; every other keyword goes to val. The text stays
            // in its slot until a later push overwrites it.
            const auto k = static_cast<Keyword>(i.a);
            std::string& text = *--ts;
            *sp++ = k == Keyword::Len ? static_cast<double>(text.size()) : k == Keyword::Asc ? asc(text) : val(text);
            break;
        }

        case Op::dimnum: {
            sp -= i.b;
            const auto a = static_cast<std::size_t>(i.a);
            dimension(numarrays_[a], sp, i.b, kNumberBytes, p_.numarrays[a]);
            // An explicit DIM fills with zeros or empty texts, replacing whatever the vector held.
            numarrayvalues_[a].assign(numarrays_[a].size(), 0.0);
            break;
        }
        case Op::dimtext: {
            sp -= i.b;
            const auto a = static_cast<std::size_t>(i.a);
            dimension(textarrays_[a], sp, i.b, kTextSlotBytes, p_.textarrays[a]);
            textarrayvalues_[a].assign(textarrays_[a].size(), std::string());
            break;
        }

        case Op::jump:
            TICK();
            ip = code + i.a;
            break;
        case Op::jumpfalse:
            // A conditional jump is not a tick; only unconditional jumps, calls, returns and loop
            // turns count toward the checks.
            if (*--sp == 0) ip = code + i.a;
            break;
        case Op::gosub:
        case Op::ongosub:
        case Op::ongoto: {
            TICK();
            const Instr* to = code + i.a;
            const Instr* back = ip;
            if (i.op != Op::gosub) {
                const double x = std::trunc(*--sp);
                back = ip + i.b;
                if (!(x >= 1 && x <= i.b)) {
                    ip = back;
                    break;
                }
                const std::int32_t target = ip[static_cast<std::ptrdiff_t>(x) - 1].a;
                if (target < 0) raise(ErrorKind::undefinedline, std::to_string(-1 - target));
                to = code + target;
            }
            // Both GOSUB forms push the return point and record fors_.size() for RETURN.
            if (i.op != Op::ongoto) {
                if (gosubfors_.size() >= kMaxGosubDepth) raise(ErrorKind::gosubnesting);
                push(static_cast<std::int32_t>(back - code), returns_);
                gosubfors_.push_back(fors_.size());
            }
            ip = to;
            break;
        }
        case Op::ret: {
            TICK();
            if (!returns_) raise(ErrorKind::returnwithoutgosub);
            std::int32_t back = 0;
            pop(back, returns_);
            // Loops begun inside the subroutine end with it.
            fors_.resize(std::min(fors_.size(), gosubfors_.back()));
            gosubfors_.pop_back();
            ip = code + back;
            break;
        }
        case Op::target: break;  // only read by ON
        // Limit and step were pushed in that order, so step is on top. body is the next
        // instruction, where NEXT resumes.
        case Op::forinit: {
            const double step = *--sp;
            const double limit = *--sp;
            // A loop begun again on its variable replaces the old one and those inside it.
            for (std::size_t f = fors_.size(); f-- > 0;) {
                if (fors_[f].variable == i.a) {
                    fors_.resize(f);
                    break;
                }
            }
            if (fors_.size() >= kMaxForDepth) raise(ErrorKind::fornesting);
            fors_.push_back({i.a, limit, step, ip});
            break;
        }
        case Op::next: {
            std::size_t f = fors_.size();
            // A negative i.a is a NEXT without variable and takes the innermost loop; a named NEXT
            // drops every loop inside the matching one.
            if (i.a >= 0) {
                while (f > 0 && fors_[f - 1].variable != i.a) --f;
            }
            if (f == 0) raise(ErrorKind::nextwithoutfor);
            fors_.resize(f);
            const ForLoop& loop = fors_.back();
            double& v = vars[loop.variable];
            v += loop.step;
            if (loop.step >= 0 ? v <= loop.limit : v >= loop.limit) {
                TICK();
                ip = loop.body;
            } else {
                fors_.pop_back();
            }
            break;
        }
        case Op::undefinedline: raise(ErrorKind::undefinedline, std::to_string(i.a));
        case Op::end: return {false, p_.lineat(pc())};
        case Op::stop: return {true, p_.lineat(pc())};
        case Op::deffn: fndefined_[static_cast<std::size_t>(i.a)] = true; break;
        case Op::callfn: {
            const auto& f = p_.functions[static_cast<std::size_t>(i.a)];
            if (!fndefined_[static_cast<std::size_t>(i.a)]) raise(ErrorKind::undefinedfunction, f.name);
            // Besides the depth limit, each stack must keep room for one more body's needs plus
            // two, since the body pushes onto the same stacks.
            if (frames_.size() >= kMaxFunctionDepth ||
                static_cast<std::size_t>(sp - nbase) + p_.stackneed + 2 > nstack_.size() ||
                static_cast<std::size_t>(ts - tbase) + p_.stackneed + 2 > tstack_.size())
                raise(ErrorKind::functionnesting);
            FnFrame frame{i.a, ip, {}, {}};
            // Arguments lie on their stacks in order; the last is on top.
            for (std::size_t a = f.params.size(); a-- > 0;) {
                // Parameters are the program's own variables: the old value is saved in the frame
                // and the argument put in its place, so the body reads arguments as ordinary
                // variables.
                const auto v = static_cast<std::size_t>(f.params[a]);
                if (f.paramtext[a]) {
                    frame.texts.push_back(std::move(texts_[v]));
                    texts_[v] = std::move(*--ts);
                } else {
                    frame.numbers.push_back(vars[v]);
                    vars[v] = *--sp;
                }
            }
            frames_.push_back(std::move(frame));
            TICK();
            ip = code + f.body;
            break;
        }
        case Op::fnreturn: {
            FnFrame& frame = frames_.back();
            const auto& f = p_.functions[static_cast<std::size_t>(frame.function)];
            std::size_t n = 0;
            std::size_t t = 0;
            // Walks the parameters in the same last-to-first order callfn saved them, so the
            // running n and t indexes meet the right saved values.
            for (std::size_t a = f.params.size(); a-- > 0;) {
                const auto v = static_cast<std::size_t>(f.params[a]);
                if (f.paramtext[a])
                    texts_[v] = std::move(frame.texts[t++]);
                else
                    vars[v] = frame.numbers[n++];
            }
            ip = frame.back;
            frames_.pop_back();
            break;
        }

        case Op::printtext:
            printandspeak(*--ts, static_cast<std::uint8_t>(i.b));
            aftercommand();
            break;
        case Op::printnumber:
            printnumber(static_cast<std::uint8_t>(i.b), *--sp);
            aftercommand();
            break;
        case Op::tab:
        case Op::spc: {
            const double n = std::trunc(*--sp);
            if (!(n >= 0 && n <= 255)) raise(ErrorKind::illegalargument);
            const int col = scrcursor.getcol();
            // TAB(n) aims at column n-1, SPC(n) at n columns past the cursor. A TAB left of the
            // cursor first prints empty text with printend 0, as readline does after Enter. The
            // cursor then moves only forward, within the screen.
            int to = i.op == Op::tab ? static_cast<int>(n) - 1 : col + static_cast<int>(n);
            if (i.op == Op::tab && to < col) {
                printend = 0;
                printtext({});
            }
            to = std::clamp(to, 0, kScreenColumns - 1);
            if (to > scrcursor.getcol()) scrcursor.setcol(static_cast<std::uint8_t>(to));
            break;
        }
        case Op::zone: {
            // The next multiple of kZoneWidth: column 13 gives 16. If that leaves less than a full
            // zone, the empty print with printend 0 is used instead.
            const int to = (scrcursor.getcol() / kZoneWidth + 1) * kZoneWidth;
            if (to > kScreenColumns - kZoneWidth) {
                printend = 0;
                printtext({});
            } else {
                scrcursor.setcol(static_cast<std::uint8_t>(to));
            }
            break;
        }
        case Op::input: takeinput(p_.inputs[static_cast<std::size_t>(i.a)], i.b != 0); break;
        case Op::takenum: {
            const std::string& value = nextpending();
            double number = 0;
            // Values come as text from INPUT or a data file; a text that readnumber rejects in a
            // numeric slot is a type mismatch.
            if (!readnumber(value, number)) raise(ErrorKind::typemismatch);
            *sp++ = number;
            break;
        }
        case Op::taketext: *ts++ = std::move(nextpending()); break;
        case Op::read: {
            if (dataat_ >= p_.data.size()) raise(ErrorKind::outofdata);
            const DataItem& item = p_.data[dataat_++];
            // An i.a of 1 reads a text, which any item supplies through its text; a numeric read
            // needs an item marked isnumber.
            if (i.a == 1) {
                *ts++ = item.text;
            } else {
                if (!item.isnumber) raise(ErrorKind::typemismatch);
                *sp++ = item.number;
            }
            break;
        }
        // A negative index is RESTORE without a line, back to the first item.
        case Op::restore: dataat_ = i.a < 0 ? 0 : static_cast<std::size_t>(i.a); break;
        case Op::fileinput: takefile(i.a); break;
        case Op::fileline: {
            datafile(1);
            std::string line;
            if (!readdataline(line, kMaxTextLength)) raise(ErrorKind::endofdatafile);
            *ts++ = std::move(line);
            break;
        }
        // From the top of the stack: octave, duration, then the i.b note values in order.
        case Op::sound: {
            const double octave = *--sp;
            const double duration = *--sp;
            sp -= i.b;
            sound(std::vector<double>(sp, sp + i.b), duration, octave);
            aftercommand();
            break;
        }
        case Op::beep:
            beep();
            aftercommand();
            break;
        case Op::click:
            click(*--sp);
            aftercommand();
            break;
        case Op::pause: {
            const double ms = std::trunc(*--sp);
            // A pause of zero or less does not sleep; a long one is held at the largest int of
            // milliseconds.
            if (ms > 0) clock().sleepMs(ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                           : static_cast<int>(ms));
            aftercommand();
            break;
        }
        case Op::poke: {
            const double value = std::trunc(*--sp);
            const double address = std::trunc(*--sp);
            if (!(address >= 0 && address < static_cast<double>(kRamSize)) || !(value >= 0 && value <= 255))
                raise(ErrorKind::illegalargument);
            ramimage[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
            break;
        }
        case Op::cls:
            screen().clear();
            scrcursor.setcol(0);
            scrcursor.setrow(0);
            break;
        case Op::randomize:
            // An argument, when given, is popped; randomize takes none.
            if (i.b) --sp;
            randomize();
            break;
        }
    }
#undef TICK
}

}  // namespace

// Only sets the flag; the run sees it at its next check or command.
void requeststop() { stoprequested = true; }

RunOutcome runprogram(const Program& program, const RunLimits& limits) {
    // Cleared at each start, so a request left from an earlier run does not stop this one.
    stoprequested = false;
    return Machine(program, limits).run();
}

int Program::lineat(std::int32_t pc) const {
    // The last line that starts at or before pc.
    const auto after = std::upper_bound(lines.begin(), lines.end(), pc,
                                        [](std::int32_t at, const LineStart& l) { return at < l.pc; });
    // upper_bound finds the first line starting after pc, so the one before it holds pc: with
    // lines at pc 0 and 5, pc 7 gives the second. A pc before every line gives 0.
    return after == lines.begin() ? 0 : std::prev(after)->line;
}

}  // namespace orvela::basic
