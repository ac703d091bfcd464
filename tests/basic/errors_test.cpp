// Bad programs: every load error of a text with its line, every run error with the line
// it happened in, every limit as an error, in the user's language.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>

#include "basic/basicerror.h"
#include "model/datafiles.h"
#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "tests/basic/basicrun.h"

namespace orvela::testing {
namespace {

using basic::ErrorKind;

// line is -1 when the error carries no program line. LoadErrors compares detail every time, so an
// empty detail there expects none, while RunErrors compares it only when it is given.
struct Bad {
    const char* name;
    std::string program;
    ErrorKind kind;
    int line;
    std::string detail = {};
};

// googletest prints a parameter with this overload, so a failure shows the case's name and not a
// program that can be megabytes long.
void PrintTo(const Bad& bad, std::ostream* out) { *out << bad.name; }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// FOR loops on 1,001 different variables, one inside the other.
std::string deeploops() {
    std::string program;
    for (int i = 1; i <= 1001; ++i) program += std::to_string(i) + " FOR V" + std::to_string(i) + "=1 TO 2\n";
    return program;
}

class LoadErrors : public ::testing::TestWithParam<Bad> {};

TEST_P(LoadErrors, NameTheirKindAndLine) {
    const Bad& bad = GetParam();
    // Load errors come back in Loaded instead of being thrown, and no program is built when there
    // is any error.
    const basic::Loaded loaded = basic::loadprogram(bad.program);
    EXPECT_EQ(loaded.program, nullptr);
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0].kind(), bad.kind) << loaded.errors[0].what();
    EXPECT_EQ(loaded.errors[0].line(), bad.line);
    EXPECT_EQ(loaded.errors[0].detail(), bad.detail);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LoadErrors,
    ::testing::Values(
        Bad{"UnclosedParenthesis", "10 PRINT (1\n", ErrorKind::syntax, 10},
        Bad{"UnknownStatement", "10 PRINT 1\n20 FROB 3\n", ErrorKind::syntax, 20},
        Bad{"TextIntoNumber", "10 A=\"x\"\n", ErrorKind::typemismatch, 10},
        Bad{"NumberIntoText", "10 A$=1\n", ErrorKind::typemismatch, 10},
        Bad{"TextTimesNumber", "10 PRINT \"a\"*2\n", ErrorKind::typemismatch, 10},
        Bad{"FunctionArguments", "10 DEF FNA(X)=X\n20 PRINT FNA(\"a\")\n", ErrorKind::typemismatch, 20},
        Bad{"GotoWithoutLine", "10 GOTO\n", ErrorKind::syntax, 10},
        Bad{"LineWithoutNumber", "10 PRINT\nPRINT 2\n", ErrorKind::nolinenumber, -1, "2"},
        Bad{"LineNumberTooHigh", "65530 PRINT\n", ErrorKind::badlinenumber, -1, "1"},
        Bad{"CharacterWindows1250CannotHold", "10 PRINT \"ok\"\n20 PRINT \"日本\"\n", ErrorKind::badcharacter, 20, "11"},
        Bad{"NumberTooLarge", "10 PRINT 1E999\n", ErrorKind::overflow, 10},
        Bad{"DeepExpression", "10 A=" + repeated("(", 200) + "1" + repeated(")", 200) + "\n", ErrorKind::toocomplex, 10},
        Bad{"LongLine", "10 REM " + std::string(70000, 'x') + "\n", ErrorKind::programtoolarge, 10},
        Bad{"ProgramTooLarge", "10 REM\n" + std::string(5 * 1024 * 1024, ' '), ErrorKind::programtoolarge, -1},
        Bad{"DeeplyNestedIfs", "10 " + repeated("IF 1 THEN ", 5000) + "PRINT\n", ErrorKind::toocomplex, 10},
        Bad{"ElseWithoutIf", "10 PRINT 1 ELSE PRINT 2\n", ErrorKind::syntax, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadErrorsOfAText, AreEveryOneInLineOrder) {
    const basic::Loaded loaded = basic::loadprogram("30 A$=2\n10 PRINT (\n20 PRINT \"fine\"\n40 GOTO\n");
    ASSERT_EQ(loaded.errors.size(), 3u);
    EXPECT_EQ(loaded.errors[0].line(), 10);
    EXPECT_EQ(loaded.errors[1].line(), 30);
    EXPECT_EQ(loaded.errors[2].line(), 40);
    EXPECT_EQ(loaded.linecount, 4);
}

class RunErrors : public ::testing::TestWithParam<Bad> {};

TEST_P(RunErrors, NameTheirKindAndLine) {
    const Bad& bad = GetParam();
    BasicRun run;
    try {
        // Only 1,000,000 steps are allowed, so LoopForEver ends quickly with steplimit instead of
        // running on.
        run.run(bad.program, {1'000'000});
        FAIL() << "no error";
    } catch (const basic::BasicError& e) {
        EXPECT_EQ(e.kind(), bad.kind) << e.what();
        EXPECT_EQ(e.line(), bad.line) << e.what();
        // Cases without a detail leave it unchecked, since some run errors may carry one the case
        // does not fix.
        if (!bad.detail.empty()) {
            EXPECT_EQ(e.detail(), bad.detail);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunErrors,
    ::testing::Values(
        Bad{"DivisionByZero", "10 A=0\n20 PRINT 1/A\n", ErrorKind::divisionbyzero, 20},
        Bad{"ZeroToANegativePower", "10 PRINT 0^-1\n", ErrorKind::divisionbyzero, 10},
        Bad{"Overflow", "10 A=1E300\n20 A=A*A\n", ErrorKind::overflow, 20},
        Bad{"ReturnWithoutGosub", "10 PRINT\n20 RETURN\n", ErrorKind::returnwithoutgosub, 20},
        Bad{"NextWithoutFor", "10 NEXT\n", ErrorKind::nextwithoutfor, 10},
        Bad{"NextOfAnotherVariable", "10 FOR I=1 TO 2\n20 NEXT J\n", ErrorKind::nextwithoutfor, 20},
        Bad{"GotoUndefinedLine", "10 PRINT\n20 GOTO 99\n", ErrorKind::undefinedline, 20, "99"},
        Bad{"GosubUndefinedLine", "10 GOSUB 5\n", ErrorKind::undefinedline, 10, "5"},
        Bad{"OnGotoUndefinedLine", "10 ON 2 GOTO 20, 77\n20 END\n", ErrorKind::undefinedline, 10, "77"},
        Bad{"SubscriptAboveDim", "10 DIM A(5)\n20 A(6)=1\n", ErrorKind::subscript, 20},
        Bad{"SubscriptAboveTen", "10 A(11)=1\n", ErrorKind::subscript, 10},
        Bad{"NegativeSubscript", "10 B$(-1)=\"x\"\n", ErrorKind::subscript, 10},
        Bad{"OtherDimensions", "10 A(1)=1\n20 PRINT A(1,1)\n", ErrorKind::subscript, 20},
        Bad{"ReadTextIntoNumber", "10 READ A\n20 DATA abc\n", ErrorKind::typemismatch, 10},
        Bad{"OutOfData", "10 READ A,B\n20 DATA 1\n", ErrorKind::outofdata, 10},
        Bad{"SquareRootOfNegative", "10 PRINT SQR(-1)\n", ErrorKind::illegalargument, 10},
        Bad{"LogOfZero", "10 PRINT LOG(0)\n", ErrorKind::illegalargument, 10},
        Bad{"ChrAbove255", "10 PRINT CHR$(256)\n", ErrorKind::illegalargument, 10},
        Bad{"MidFromZero", "10 PRINT MID$(\"a\",0)\n", ErrorKind::illegalargument, 10},
        Bad{"PokeOutsideTheImage", "10 POKE 65536,1\n", ErrorKind::illegalargument, 10},
        Bad{"PokeAboveAByte", "10 POKE 1,256\n", ErrorKind::illegalargument, 10},
        Bad{"FunctionNotYetDefined", "10 PRINT FNA(1)\n20 DEF FNA(X)=X\n", ErrorKind::undefinedfunction, 10, "A"},
        Bad{"DimTwice", "10 DIM A(5)\n20 DIM A(5)\n", ErrorKind::redimensioned, 20, "A"},
        Bad{"DimAfterUse", "10 A$(1)=\"x\"\n20 DIM A$(20)\n", ErrorKind::redimensioned, 20, "A$"},
        Bad{"TextTooLong", "10 A$=\"0123456789\"\n20 A$=A$+A$: GOTO 20\n", ErrorKind::texttoolong, 20},
        Bad{"HugeArray", "10 DIM A(10000,10000)\n", ErrorKind::outofmemory, 10},
        Bad{"TextsFillMemory",
            "10 A$=\"0123456789\"\n20 FOR I=1 TO 12: A$=A$+A$: NEXT\n30 DIM B$(5000)\n40 FOR I=0 TO 5000: B$(I)=A$+\"\": NEXT\n",
            ErrorKind::outofmemory, 40},
        Bad{"GosubForEver", "10 GOSUB 10\n", ErrorKind::gosubnesting, 10},
        Bad{"LoopsNestedTooDeep", deeploops(), ErrorKind::fornesting, 1001},
        Bad{"FunctionCallingItself", "10 DEF FNA(X)=FNA(X)+1\n20 PRINT FNA(1)\n", ErrorKind::functionnesting, 10},
        Bad{"LoopForEver", "10 GOTO 10\n", ErrorKind::steplimit, 10},
        Bad{"DataFileNotOpen", "10 LINE INPUT #1, A$\n", ErrorKind::nodatafile, 10},
        Bad{"ValOfAnInvalidHexText", "10 PRINT VAL(\"12%\")\n", ErrorKind::runtime, 10, "'12$' is not a valid integer value"},
        Bad{"ChordOfNineNotes", "10 SOUND 1,2,3,4,5,6,7,8,9,100,1\n", ErrorKind::runtime, 10, "Wave 'snd91' not found"},
        Bad{"ClickBeyondTwenty", "10 CLICK 20\n20 CLICK 21\n", ErrorKind::runtime, 20, "Wave 'click21' not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunErrorMessages, AreInTheUsersLanguageWithTheLine) {
    struct Case {
        std::int32_t base;
        const char* message;
    };
    for (const Case& c : {Case{1000, "Dělení nulou na řádku 20"}, Case{2000, "Division by zero in line 20"},
                          Case{3000, "Delenie nulou v riadku 20"}}) {
        // languagebase picks the language. The expected texts show 1000 giving Czech, 2000 English
        // and 3000 Slovak.
        languagebase = c.base;
        BasicRun run;
        try {
            run.run("10 A=0\n20 PRINT 1/A\n");
            ADD_FAILURE() << "no error";
        } catch (const basic::BasicError& e) {
            // what() is Windows-1250 text, so it is converted before it is compared with the UTF-8
            // literal.
            EXPECT_EQ(codec::cp1250ToUtf8(e.what()), c.message);
        }
    }
}

// Every kind has its own text in every language, and the runtime's own message stands as
// it is, so a user hears what went wrong whichever language is chosen.
TEST(RunErrorMessages, EveryKindHasATextInEveryLanguage) {
    for (std::int32_t base : {1000, 2000, 3000}) {
        languagebase = base;
        std::set<std::string> seen;
        for (int k = 0; k <= static_cast<int>(ErrorKind::steplimit); ++k) {
            const std::string message = basic::errormessage(static_cast<ErrorKind>(k), 10, "X");
            EXPECT_NE(message.find("10"), std::string::npos) << base << " " << k;
            EXPECT_TRUE(seen.insert(message).second) << base << " " << message;
        }
        // rfind(..., 0) == 0 holds only if the message starts with the runtime's own text,
        // unchanged.
        EXPECT_EQ(basic::errormessage(ErrorKind::runtime, 10, "Wave 'snd91' not found").rfind("Wave 'snd91' not found", 0),
                  0u);
    }
}

TEST(RunErrorMessages, AStoppedRunNamesItsLine) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1000, "Zastaveno na řádku 20"}, {2000, "Stopped in line 20"}, {3000, "Zastavené v riadku 20"}};
    for (const auto& [base, message] : cases) {
        languagebase = base;
        EXPECT_EQ(codec::cp1250ToUtf8(basic::stoppedmessage(20)), message);
    }
}

// A run error ends the run; the next run of the same program starts afresh.
TEST(RunErrorsEndTheRun, NothingIsLeftForTheNextRun) {
    BasicRun run;
    basic::Loaded loaded = basic::loadprogram("10 FOR I=1 TO 3: GOSUB 100: NEXT\n20 END\n100 IF I=2 THEN PRINT 1/0\n110 RETURN\n");
    ASSERT_TRUE(loaded.program);
    for (int time = 0; time < 2; ++time) {
        try {
            basic::runprogram(*loaded.program);
            ADD_FAILURE() << "no error";
        } catch (const basic::BasicError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::divisionbyzero);
            EXPECT_EQ(e.line(), 100);
        }
    }
}

class DataFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder named with the process id, made the current directory, so data.dta is written
        // by relative name where the test expects it.
        folder = std::filesystem::temp_directory_path() / ("orvela-basic-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // The first line ends in CR LF and the second in LF. LINE INPUT takes the whole first
        // line, comma included, and INPUT then reads 12 and 13.
        std::ofstream("data.dta", std::ios::binary) << "first line, still\r\n12, 13\n";
        opendatafile();
    }
    void TearDown() override {
        // The data file is closed before the current directory is restored and the folder is
        // removed.
        closedatafile();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::filesystem::path previous;
};

TEST_F(DataFile, IsReadLineByLineAndByValues) {
    BasicRun run;
    run.run("10 LINE INPUT #1, A$\n20 INPUT #1, B, C\n30 PRINT A$;\"|\";B+C;EOF(1)\n");
    // B+C is 12 + 13 = 25, and EOF(1) gives -1 once both lines have been read.
    EXPECT_EQ(run.lines(), std::vector<std::string>{"first line, still|25-1"});
}

TEST_F(DataFile, ReadingPastItsEndIsAnError) {
    BasicRun run;
    try {
        run.run("10 LINE INPUT #1, A$\n20 LINE INPUT #1, A$\n30 LINE INPUT #1, A$\n");
        FAIL() << "no error";
    } catch (const basic::BasicError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::endofdatafile);
        EXPECT_EQ(e.line(), 30);
    }
}

}  // namespace
}  // namespace orvela::testing
