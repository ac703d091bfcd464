// What programs print: expressions, texts, loops, subroutines, arrays, functions, DATA.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/basic/basicrun.h"

namespace orvela::testing {
namespace {

// Each case has a name, which gives the test its name. It also has a program and the screen lines
// that the program's run must leave.
struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> screen;
};

// Without this, a failing case would be shown by its bytes instead of its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Language : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh BasicRun, so variables and the screen from one case never reach another.
TEST_P(Language, PrintsWhatTheProgramComputes) {
    BasicRun run;
    run.run(GetParam().program);
    EXPECT_EQ(run.lines(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Language,
    ::testing::Values(
        Case{"Arithmetic", "10 PRINT 1+2*3; (1+2)*3; 2^3^2; -2^2; 7/2; 10-4-3", {"7964-43.53"}},
        Case{"IntRoundsDown", "10 PRINT INT(-2.5);\"/\";INT(2.7);\"/\";INT(-3)", {"-3/2/-3"}},
        Case{"TruthValues", "10 PRINT 1<2; 2<1; NOT 0; 3 AND 5; 3 OR 4; 1=1 AND 2=2", {"-10-117-1"}},
        Case{"TextsCompareByBytes", "10 A$=\"abc\": PRINT A$<\"abd\"; A$=\"abc\"; \"b\">\"abc\"; \"\"<\"a\"", {"-1-1-1-1"}},
        Case{"TextFunctions",
             "10 A$=\"orvela\"\n20 PRINT LEFT$(A$,2);\"|\";RIGHT$(A$,3);\"|\";MID$(A$,2,3);\"|\";MID$(A$,4);\"|\";LEN(A$)\n"
             "30 PRINT CHR$(65);ASC(\"B\");VAL(\"12.5\");STR$(3)+\"x\";VAL(\"%FF\")",
             {"or|ela|rve|ela|6", "A6612.53x255"}},
        Case{"ForLoopsRunTheBodyAtLeastOnce",
             "10 FOR I=1 TO 3: PRINT I;: NEXT I\n20 FOR J=5 TO 1: PRINT J;: NEXT\n30 FOR K=10 TO 1 STEP -4: PRINT K;: NEXT K\n40 PRINT I",
             {"123510624"}},
        Case{"NestedLoopsWithOneNext", "10 FOR I=1 TO 2: FOR J=1 TO 2: PRINT I*10+J;: NEXT J, I", {"11122122"}},
        Case{"GosubReturn", "10 GOSUB 100: PRINT \"b\";: END\n100 PRINT \"a\";: RETURN", {"ab"}},
        Case{"OnGotoAndGosub",
             "10 FOR I=0 TO 3: ON I GOSUB 100,200: NEXT: ON 2 GOTO 300,400\n100 PRINT \"a\";: RETURN\n200 PRINT \"b\";: RETURN\n300 PRINT \"x\"\n400 PRINT \"y\"",
             {"aby"}},
        Case{"IfThenElse",
             "10 IF 1 THEN PRINT \"a\"; ELSE PRINT \"b\";\n20 IF 0 THEN PRINT \"c\"; ELSE PRINT \"d\";\n30 IF 0 THEN PRINT \"e\": PRINT \"f\"\n40 IF 1 GOTO 60\n50 PRINT \"g\"\n60 PRINT \"h\"",
             {"adh"}},
        Case{"Arrays",
             "10 DIM A(3,4), B$(2)\n20 A(3,4)=7: B$(2)=\"x\": C(10)=5\n30 PRINT A(3,4);B$(2);C(10);A(0,0);\"[\";B$(0);\"]\"", {"7x50[]"}},
        Case{"DefFn", "10 DEF FNA(X)=X*X+1\n20 DEF FN B$(A$,N)=LEFT$(A$,N)\n30 X=5: PRINT FNA(3);X;FNB$(\"hello\",2)", {"105he"}},
        Case{"FunctionsNamingLaterOnes",
             "10 DEF FNA(X)=FNB(X)+FNC(X)+FND(X)+FNE(X)\n20 DEF FNB(X)=1\n30 DEF FNC(X)=2\n40 DEF FND(X)=3\n50 DEF FNE(X)=X\n60 PRINT FNA(4)",
             {"10"}},
        Case{"ReadDataRestore",
             "10 READ A,B$,C: PRINT A;B$;C\n20 RESTORE 40: READ D$: PRINT D$\n30 DATA 1, two ,-3E2\n40 DATA \"a, b\",5",
             {"1two-300", "a, b"}},
        Case{"PrintZonesAndTab", "10 PRINT \"a\",\"b\";TAB(20);\"c\";SPC(2);\"d\"\n20 PRINT ,\"e\"", {"a       b          c  d", "        e"}},
        Case{"LinesRunInNumberOrder", "30 PRINT \"c\"\n10 PRINT \"a\"\n20 PRINT \"b\"\n10 PRINT \"A\"", {"A", "b", "c"}},
        Case{"KeywordsInAnyCase", "10 for i=1 to 2: print i;: next i\n20 Let a$=\"x\": Print a$", {"12x"}},
        Case{"ClsEmptiesTheScreen", "10 PRINT \"a\": CLS: PRINT \"b\"", {"b"}},
        Case{"PokeAndPeek", "10 POKE 1000, 42: PRINT PEEK(1000)", {"42"}},
        Case{"RemAndApostrophe", "10 REM PRINT \"no\": PRINT \"no\"\n20 PRINT \"yes\" ' comment\n30 REMARK: PRINT \"no\"", {"yes"}},
        Case{"StopEndsTheRun", "10 PRINT \"a\": STOP: PRINT \"b\"", {"a"}},
        Case{"UtfTexts", "10 PRINT \"čísla ďeveť\"", {"čísla ďeveť"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvela::testing
