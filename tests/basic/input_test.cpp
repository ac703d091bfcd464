// A program's keys: INPUT line by line, INKEY$ key by key, and the stop request.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "basic/keyboardinput.h"
#include "model/resourcelocalizer.h"
#include "platform/system/eventpump.h"
#include "tests/basic/basicrun.h"

namespace orvela::testing {
namespace {

// The keys go in the order the program asks for them. "\x08" is Backspace, so it erases the "x"
// before "a" is typed, and the first line becomes "Eva". The second INPUT gets "1, 2": a comma
// splits the two values, and the blank after it does not stop 2 from being read.
TEST(Input, TakesALineKeyByKeyWithItsPrompt) {
    BasicRun run({"E", "v", "x", "\x08", "a", "\r", "1", ",", " ", "2", "\r"});
    run.run("10 INPUT \"Name\";N$\n20 INPUT A,B\n30 PRINT N$;A+B\n");
    // The screen keeps the line as it looks after Backspace's erasure. An INPUT without a prompt
    // still shows "? ". A+B prints as "3", right after the text, with no blank in front of it.
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"Name? Eva", "? 1, 2", "Eva3"}));
    EXPECT_EQ(run.spoken(), (std::vector<std::string>{"Name? ", " ", "Eva", "3"}));
}

// What the window says as the line is typed: each character, a chord's text whole, and
// what Backspace takes away.
TEST(Input, EchoesEveryKeyAndEveryErasure) {
    std::vector<std::string> echoed;
    // The hook receives each text typed or erased and marks it "+" or "-", so the expected list
    // can show the order of typing and erasing.
    basic::setinputecho([&](const std::string& text, bool erased) { echoed.push_back((erased ? "-" : "+") + text); });
    // There are three Backspaces but only two characters, so the third one erases nothing and
    // echoes nothing. The chord "abc" echoes as one text.
    BasicRun run({"E", "x", "\x08", "\x08", "\x08", "abc", "\r"});
    run.run("10 INPUT A$\n");
    // The lambda captures echoed by reference, so the hook is cleared before echoed goes out of
    // scope.
    basic::setinputecho(nullptr);
    EXPECT_EQ(echoed, (std::vector<std::string>{"+E", "+x", "-x", "-E", "+abc"}));
}

TEST(Input, AsksAgainForAValueThatIsNoNumberOrMissing) {
    languagebase = 2000;
    // With a prompt and a comma, no "?" is shown. "x" is no number, so the program prints Redo;
    // "4" gives only one of the two values, so it prints Redo again. "4,5" is accepted, and the
    // program prints 4*5 = 20.
    BasicRun run({"x", "\r", "4", "\r", "4", ",", "5", "\r"});
    run.run("10 INPUT \"Two\",A,B\n20 PRINT A*B\n");
    EXPECT_EQ(run.lines(),
              (std::vector<std::string>{"Twox", "Redo from start", "Two4", "Redo from start", "Two4,5", "20"}));
}

TEST(Input, ALineInputTakesCommasAndAChordsWholeText) {
    // The chord "bc" arrives as one key with two characters. LINE INPUT keeps the comma as part of
    // the text, so LEN gives 4.
    BasicRun run({"a", ",", "bc", "\r"});
    run.run("10 LINE INPUT \"? \";A$\n20 PRINT LEN(A$)\n");
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"? a,bc", "4"}));
}

TEST(Inkey, GivesThePendingKeyOrNothingWithoutWaiting) {
    // N counts the polls, and the loop gives up after five. With "q" waiting, the first poll takes
    // it and the program prints "q1". With no key, every poll returns an empty text at once, and
    // the program prints just the 5.
    const char* program = "10 N=N+1: A$=INKEY$: IF A$=\"\" AND N<5 THEN 10\n20 PRINT A$;N\n";
    BasicRun typed({"q"});
    typed.run(program);
    EXPECT_EQ(typed.lines(), std::vector<std::string>{"q1"});
    BasicRun untouched;
    untouched.run(program);
    EXPECT_EQ(untouched.lines(), std::vector<std::string>{"5"});
}

TEST(Stop, TheStatementEndsTheRunAndNamesItsLine) {
    BasicRun run;
    const basic::RunOutcome outcome = run.run("10 PRINT 1\n20 STOP\n30 PRINT 2\n");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.line, 20);
    // END also ends the run, but only STOP marks the outcome as stopped.
    const basic::RunOutcome ended = run.run("10 PRINT 1\n20 END\n30 PRINT 2\n");
    EXPECT_FALSE(ended.stopped);
}

// From a key handler, which runs among the window events that a computing program lets in.
TEST(Stop, ARequestFromTheWindowEndsAComputingProgram) {
    basic::Loaded loaded = basic::loadprogram("10 A=A+1\n20 GOTO 10\n");
    ASSERT_TRUE(loaded.program);
    // The request is posted before the run starts. It is handled only when the computing loop lets
    // window events in, so it can land on either line.
    eventPump().post([] { basic::requeststop(); });
    const basic::RunOutcome outcome = basic::runprogram(*loaded.program);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.line == 10 || outcome.line == 20) << outcome.line;
}

TEST(Stop, ARequestFromAnotherThreadEndsAProgramWaitingForAKey) {
    BasicRun run;
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        basic::requeststop();
    });
    const basic::RunOutcome outcome = run.run("10 PRINT 1\n20 INPUT A\n");
    stopper.join();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.line, 20);
}

}  // namespace
}  // namespace orvela::testing
