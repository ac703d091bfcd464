/*
 * Describes the number-guessing game as a table of labelled steps. Each step speaks or plays,
 * reads and updates the shared gamestate, and returns a next value. That value either pairs a
 * subroutine with the label that follows it, returns to a label pushed onto returnstack, or ends.
 * startstep clears the state and leads to the title step, and findstep finds the step for a label.
 * A game draws n secret digits from 1 to 9, takes one guessed digit per column, evaluates the
 * guess, reports three counts and waits for a code letter; records per column count last until the
 * summary finishes.
 */
#include "program/gamesteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/system/errors.h"
#include "program/gametexts.h"
#include "program/orvprog.h"
#include "program/tunes.h"
#include "runtime/functions.h"
#include "runtime/print.h"
#include "runtime/soundcommands.h"

namespace orvela {

namespace {

constexpr double kQuestionClick = 19;
constexpr std::uint8_t kStayOnLine = 1;
constexpr std::uint8_t kNextZone = 2;

// Override for the secret digits, shared by setsecretdraw and columnquestion; while it is empty,
// columnquestion draws with rnd(1).
std::function<double()>& secretdraw() {
    static std::function<double()> draw;
    return draw;
}

// --- continuations -------------------------------------------------------------------

next gosub(subroutine sub, std::int32_t label) { return {next::gosub, sub, label}; }
// Each helper pairs one of runsubroutine's subroutines with the label of the step that follows it.
next jingle(std::int32_t label) { return gosub(subroutine::jingle, label); }
next wait(std::int32_t label) { return gosub(subroutine::wait, label); }
next pause(std::int32_t label) { return gosub(subroutine::pause, label); }
next beeps(std::int32_t label) { return gosub(subroutine::beeps, label); }
next ret() { return {next::ret}; }
next finish() { return {next::end}; }

// --- what the steps say --------------------------------------------------------------

void say(const std::string& text, std::uint8_t ending = 0) { printandspeak(text, ending); }
void saynumber(double x) { printnumber(0, x); }

// The number word of a value used as an index; slot 10 and beyond say nothing.
void sayword(double x) {
    // The slot is truncated toward zero, so 3.7 says the word in slot 3 and -0.5 says slot 0,
    // because trunc gives -0, which passes the >= 0 test.
    const auto& words = texts().numberwords;
    const double slot = std::trunc(x);
    say(slot >= 0 && slot < static_cast<double>(words.size()) ? words[static_cast<std::size_t>(slot)] : "");
}

// Columns are numbered from 1, so the per-column arrays are used at indexes 1 to n.
std::size_t column(double i) { return static_cast<std::size_t>(std::trunc(i)); }

// Slot of the record and count word for 3, 4 and 5 columns.
std::size_t columnsindex(double n) { return static_cast<std::size_t>(n) - 3; }

// val of an answer, or false where val refuses it with an error.
bool readvalue(const std::string& answer, double& value) {
    // Only val's '%' branch throws; any other text val cannot read comes back as 0 and counts as
    // read here, so callers still check the value.
    try {
        value = val(answer);
        return true;
    } catch (const OrvelaError&) {
        return false;
    }
}

// Counted loop over the columns: the body at least once, then while i <= n.
template <typename Body>
bool eachcolumn(gamestate& g, Body body) {
    // g.i is the shared counter: a full pass leaves it at n + 1, and a stop leaves it at the
    // column whose body refused.
    g.i = 1;
    // Column 1 is visited even when n is 0.
    do {
        if (!body(column(g.i))) return false;
        g.i += 1;
    } while (g.i <= g.n);
    return true;
}

// --- points inside steps -------------------------------------------------------------

// Point A: the column question begins to wait (again).
next pointA(gamestate& g) {
    // Counts every time the column question waits, including after a rejected answer, and restarts
    // the attempt count for the coming game.
    g.games += 1;
    g.attempts = 0;
    return wait(100070);
}

// Point Z: the whole combination is asked for.
next pointZ(gamestate& g) {
    // With n = 4 this joins enter, the countword " štyri", a blank and fewnoun; the leading blanks
    // of the texts are kept.
    say(texts().enter + g.countword + " " + g.nounform);
    return jingle(100100);
}

// Point W: waiting for the digit of column i.
next pointW(gamestate&) { return wait(100130); }

// Point E: the prompt for column i.
next pointE(gamestate& g) {
    const auto& ordinals = texts().ordinals;
    // Column 1 takes ordinals[0]; columns past the fifth reuse the last ordinal.
    g.ordinal = ordinals[std::min(column(g.i), ordinals.size()) - 1];
    say(texts().put + g.ordinal + texts().digitword);
    click(kQuestionClick);
    return pointW(g);
}

// Point R: the guess replayed; a digit outside 1 to 9 asks for the combination again.
next pointR(gamestate& g) {
    // Each tone plays before its digit is checked, so a bad digit is still heard; eachcolumn stops
    // at it.
    const bool valid = eachcolumn(g, [&](std::size_t i) {
        play({digittone(g.guess[i], kReplayedDigitMs)});
        if (g.guess[i] > 9 || g.guess[i] < 1) {
            say(texts().badentry);
            return false;
        }
        return true;
    });
    // A valid guess goes on to the three counts at 100330.
    return valid ? pause(100330) : pointZ(g);
}

// Point C: waiting for the choice.
next pointC(gamestate&) { return wait(100360); }

// Point V: the combination is found.
next pointV(gamestate& g) {
    play(tunes().win);
    say(texts().win);
    // Restarts the column counter for 100390, which names the secret digits one by one.
    g.i = 1;
    return pause(100390);
}

// --- steps with decisions ------------------------------------------------------------

// The column question: only 3, 4 and 5 start a game. Other texts that pass the text
// test (only Braille chords give them) and texts val refuses are rejected like "2".
next columnquestion(gamestate& g) {
    double n = 0;
    // The range test compares strings: "3", "4.0" and "30" all lie between "2" and "6". val turns
    // "30" into 30 and "3x" into 0, because it takes no trailing text, so only 3, 4 and 5 pass the
    // numeric test.
    const bool accepted = g.answer > "2" && g.answer < "6" && readvalue(g.answer, n) && (n == 3 || n == 4 || n == 5);
    if (!accepted) return pointA(g);
    g.n = n;
    const gametexts& t = texts();
    // manynoun only for 5 columns, fewnoun for 3 and 4.
    g.nounform = n == 5 ? t.manynoun : t.fewnoun;
    // columnsindex maps 3 to slot 0 and 5 to slot 2.
    g.countword = t.countwords[columnsindex(n)];
    eachcolumn(g, [&](std::size_t i) {
        // Maps a draw in [0, 1) to 1..9: 0.5 gives floor(5.5) = 5, and 0.999 gives 9. secretwork
        // is the working copy handed to evaluate, and secret keeps the drawn digits for the final
        // announcement.
        const double draw = secretdraw() ? secretdraw()() : rnd(1);
        g.secret[i] = std::floor(draw * 9 + 1);
        g.secretwork[i] = g.secret[i];
        return true;
    });
    return pointZ(g);
}

// Only the first character is checked, so "12" is stored as 12 and later refused by pointR, while
// "0" or "x" waits again for the same column. front() relies on wait never leaving an empty
// answer.
next digitentry(gamestate& g) {
    double value = 0;
    const char first = g.answer.front();
    if (first < '1' || first > '9' || !readvalue(g.answer, value)) return pointW(g);
    const std::size_t i = column(g.i);
    g.guesswork[i] = value;
    g.guess[i] = value;
    play({digittone(value, kEnteredDigitMs)});
    g.i += 1;
    if (g.i <= g.n) return pointE(g);
    // After the last column the guess is evaluated against the working copies and the attempt is
    // counted.
    g.last = evaluate(g.n, g.secret, g.secretwork, g.guesswork, g.last);
    g.attempts += 1;
    return won(g.n, g.last) ? pointV(g) : pointR(g);
}

// Runs after 200390 pushes 400, so ret() lands on 400, directly or by way of oldrecord. A record
// of 0 means that column count was never won, so the first win stores its attempts silently; a
// worse result says nothing and keeps the record.
next recordcheck(gamestate& g) {
    static constexpr std::array<std::int32_t, 3> kOldRecordLabels = {100550, 100620, 100690};
    const std::size_t k = columnsindex(g.n);
    double& record = g.records[k];
    if (record == 0) {
        record = g.attempts;
    } else if (record > g.attempts) {
        play(tunes().fanfare);
        say(texts().newrecord);
        // Example: a record of 7 and 5 attempts with 4 columns jumps to 100620, which says 7 and
        // then stores 5.
        return jingle(kOldRecordLabels[k]);
    } else if (record == g.attempts) {
        play(tunes().equalrecord);
        say(texts().equalrecord);
    }
    return ret();
}

// The second half of a new record, for 3, 4 and 5 columns.
template <std::size_t Columns>
next oldrecord(gamestate& g) {
    double& record = g.records[Columns - 3];
    say(texts().oldrecord, kNextZone);
    saynumber(record);
    // The old value is spoken before it is overwritten.
    record = g.attempts;
    return ret();
}

// Reads the code letters listed from 100750 on; any other answer waits again at 100360.
next choice(gamestate& g) {
    const std::string& a = g.answer;
    // "z" replays the last guess from column 1, then its tones and counts.
    if (a == "z") {
        say(texts().youtyped);
        g.i = 1;
        return pause(100370);
    }
    // After a win, 200400 sets n to 0, so "p" then starts a new game like "n"; during a game it
    // asks for the combination again and keeps the attempt count.
    if (a == "p" && g.n > 0) return pointZ(g);
    if (a == "n" || a == "p") return jingle(100060);
    // "e" leads to the closing summary.
    if (a == "e") return jingle(100410);
    return pointC(g);
}

// One line of the summary: the column count, then its record or "sa ňehrala.".
void summaryline(const gamestate& g, std::size_t k) {
    say(texts().columngames[k]);
    if (g.records[k] == 0)
        say(texts().notplayed);
    else
        saynumber(g.records[k]);
}

// --- the step table ------------------------------------------------------------------

const gametexts& t() { return texts(); }

// findstep searches this table linearly, so every label must appear once; a label with no entry
// makes findstep return nullptr.
const std::array kSteps = std::to_array<step>({
    {100030, [](gamestate&) { say(t().title); play(tunes().aftertitle); say(t().subtitle); return jingle(40); }},
    {40, [](gamestate&) { say(t().codesquestion); click(kQuestionClick); return wait(100040); }},
    {100040, [](gamestate& g) {
         if (g.answer != "a") return jingle(100050);
         // Pushing 50 makes the ret at 790 land on 50, which rejoins the path taken without codes
         // at 100050; 60 plays the same part for the rules.
         push(50, returnstack);
         return jingle(100750);
     }},
    {100750, [](gamestate&) { say(t().codes); return beeps(760); }},
    {760, [](gamestate&) { say(t().codeend); return beeps(770); }},
    {770, [](gamestate&) { say(t().codenew); return beeps(780); }},
    {780, [](gamestate&) { say(t().codecontinue); return beeps(790); }},
    {790, [](gamestate&) { say(t().coderepeat); return ret(); }},
    {50, [](gamestate&) { return jingle(100050); }},
    {100050, [](gamestate&) { say(t().rulesquestion); click(kQuestionClick); return wait(200050); }},
    {200050, [](gamestate& g) {
         if (g.answer != "a") return jingle(100060);
         push(60, returnstack);
         return pause(100800);
     }},
    {100800, [](gamestate&) { say(t().rules1); return pause(100810); }},
    {100810, [](gamestate&) { say(t().rules2); say(t().rules3); return pause(100820); }},
    {100820, [](gamestate&) { say(t().rules4); return pause(100830); }},
    {100830, [](gamestate&) { say(t().termsintro); return beeps(840); }},
    {840, [](gamestate&) { say(t().termexact); beep(); say(t().explainexact); return beeps(850); }},
    {850, [](gamestate&) { say(t().termelsewhere); beep(); say(t().explainelsewhere); return beeps(860); }},
    {860, [](gamestate&) { say(t().termmisses); beep(); say(t().explainmisses); return pause(870); }},
    {870, [](gamestate&) { return pause(100870); }},
    {100870, [](gamestate&) { say(t().rules5); return pause(200870); }},
    {200870, [](gamestate&) { say(t().goodluck); return ret(); }},
    {60, [](gamestate&) { return jingle(100060); }},
    {100060, [](gamestate& g) { say(t().columnsquestion); click(kQuestionClick); return pointA(g); }},
    {100070, columnquestion},
    {100100, [](gamestate&) { return pause(200100); }},
    {200100, [](gamestate& g) { g.i = 1; return pointE(g); }},
    {100130, digitentry},
    {100330, [](gamestate& g) { say(t().reportexact, kStayOnLine); sayword(g.last.exact); return pause(100340); }},
    {100340, [](gamestate& g) { say(t().reportelsewhere, kStayOnLine); sayword(g.last.elsewhere); return pause(100350); }},
    {100350, [](gamestate& g) {
         // Each count is spoken as its heading followed on the same line by the count's word, e.g.
         // 2 exact hits say reportexact and then "dva,".
         say(t().reportmisses, kStayOnLine);
         sayword(g.last.misses);
         click(kQuestionClick);
         return pointC(g);
     }},
    {100360, choice},
    {100370, [](gamestate& g) {
         // Says one guessed digit per pause, starting at the column 1 set by choice, and repeats
         // this label until all n digits are said; 100390 does the same for the secret.
         sayword(g.guess[column(g.i)]);
         g.i += 1;
         return g.i <= g.n ? pause(100370) : pause(200370);
     }},
    {200370, [](gamestate& g) { say(t().ofwhich); return pointR(g); }},
    {100390, [](gamestate& g) {
         sayword(g.secret[column(g.i)]);
         g.i += 1;
         return g.i <= g.n ? pause(100390) : jingle(200390);
     }},
    {200390, [](gamestate& g) {
         say(t().attemptscount, kStayOnLine);
         saynumber(g.attempts);
         // Whichever record branch runs, its ret lands here at 400.
         push(400, returnstack);
         return recordcheck(g);
     }},
    {100550, oldrecord<3>},
    {100620, oldrecord<4>},
    {100690, oldrecord<5>},
    {400, [](gamestate&) { return jingle(100400); }},
    {100400, [](gamestate&) { say(t().time, kStayOnLine); say(lefttext(timetext(), 5)); return jingle(200400); }},
    {200400, [](gamestate& g) { g.n = 0; return pointC(g); }},
    {100410, [](gamestate& g) { say(t().gamescount, kStayOnLine); saynumber(g.games); return jingle(200410); }},
    {200410, [](gamestate&) { say(t().overview); return pause(100710); }},
    {100710, [](gamestate& g) { summaryline(g, 0); return pause(100720); }},
    {100720, [](gamestate& g) { summaryline(g, 1); return pause(100730); }},
    {100730, [](gamestate& g) { summaryline(g, 2); play(tunes().closingsweep); return finish(); }},
});

}  // namespace

next startstep(gamestate& g) {
    // Seeds rnd from the clock, so each session draws new secrets unless setsecretdraw supplies
    // the draw.
    randomize();
    // Records, the game count and every other field go back to their defaults.
    g = gamestate{};
    play(tunes().opening);
    g.nounform = texts().startnoun;
    return jingle(100030);
}

const step* findstep(std::int32_t label) {
    const auto found = std::find_if(kSteps.begin(), kSteps.end(), [label](const step& s) { return s.label == label; });
    return found == kSteps.end() ? nullptr : &*found;
}

// An empty function puts rnd(1) back for the secret digits.
void setsecretdraw(std::function<double()> draw) { secretdraw() = std::move(draw); }

}  // namespace orvela
