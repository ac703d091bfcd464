// `orvela --console`: the real program run on a user's BASIC program with pipes and on a
// pseudo-terminal, as scripts and users of console screen readers run it.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "support/filebytes.h"

namespace orvela {
namespace {

using ::testing::HasSubstr;

// A bound for a process that misbehaves, far beyond any proper run: the test fails
// instead of hanging. Runs that wait longer than this by design (a 600 s PAUSE) show
// that a stop did not end their wait.
constexpr int kBoundMs = 20000;

const char* const kEnglish = "[environment]\nlanguage=2000\n[voice]\nvoiceallowed=0\n";

// What end() saw: ended is false when the wait ran out, and code stays -1 unless the process
// exited normally, so a timeout or a death by signal never passes for an exit code.
struct Ended {
    bool ended = false;
    int code = -1;
    std::string out;
    std::string err;
};

// One run of the program. It is a process group of its own, which goes with the test
// whatever happens.
class ConsoleProcess {
public:
    // The child calls setpgid(0, 0) after the fork and before the exec, so it leads a new process
    // group; anything it starts (the bash pipeline below starts orvela and head) joins that group.
    ConsoleProcess(const QString& exe, const QString& folder, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
        process_.setProgram(exe);
        process_.setArguments(arguments);
        process_.setWorkingDirectory(folder);
        process_.setProcessEnvironment(environment);
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        process_.start();
    }
    // A process still running when the test ends would outlive it; a running one here is a
    // timed-out or failed case.
    ~ConsoleProcess() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(kBoundMs);
        }
    }

    bool started() { return process_.waitForStarted(kBoundMs); }
    void write(const QByteArray& bytes) { process_.write(bytes); }
    void closeInput() { process_.closeWriteChannel(); }
    // Unlike the destructor, this reaches only the started process and not its group, as a signal
    // sent to a single pid would.
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }

    // Waits until standard output holds text.
    bool shows(const std::string& text) {
        QElapsedTimer timer;
        timer.start();
        while (!out_.contains(text.c_str()) && timer.elapsed() < kBoundMs && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            out_ += process_.readAllStandardOutput();
        }
        return out_.contains(text.c_str());
    }

    // Anything shows() already read stays in out_, so out holds the whole standard output of the
    // run however it was read.
    Ended end(int withinMs = kBoundMs) {
        Ended ended;
        ended.ended = process_.waitForFinished(withinMs);
        out_ += process_.readAllStandardOutput();
        ended.out = out_.toStdString();
        ended.err = process_.readAllStandardError().toStdString();
        // A crash or a kill leaves code at -1; runs stopped by SIGINT are expected to exit
        // normally with 128 + SIGINT.
        if (ended.ended && process_.exitStatus() == QProcess::NormalExit) ended.code = process_.exitCode();
        return ended;
    }

private:
    QProcess process_;
    QByteArray out_;
};

class Console : public ::testing::Test {
protected:
    // The executable is copied into a temporary folder, so its settings file, ram.dat and data.dta
    // are those of this test alone and are removed with the folder.
    Console() {
        exe_ = dir_.filePath("orvela");
        EXPECT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ORVELA_RUN_DIR")).filePath("orvela"), exe_));
        QFile::setPermissions(exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The settings file beside the executable, as the window finds it.
        settings(kEnglish);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("ALSOFT_DRIVERS", "null");
        // No speech daemon address is inherited from the test runner's environment.
        environment_.remove("SPEECHD_ADDRESS");
    }

    std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
    void write(const std::string& name, const std::string& bytes) const {
        testing::writeFile(QString::fromStdString(path(name)), QByteArray::fromStdString(bytes));
    }
    void settings(const std::string& text) const { write("orvela.ini", text); }
    void program(const std::string& text) const { write("program.bas", text); }

    // The arguments become --console, the options, then program.bas; start() gives "--console
    // --quiet program.bas", and start({}) drops --quiet so the messages about sound and voice
    // appear.
    std::unique_ptr<ConsoleProcess> start(QStringList options = {"--quiet"}) {
        options.prepend("--console");
        options.append("program.bas");
        auto process = std::make_unique<ConsoleProcess>(exe_, dir_.path(), options, environment_);
        EXPECT_TRUE(process->started());
        return process;
    }

    // The whole input through a pipe, then its end.
    Ended run(const std::string& input, const QStringList& options = {"--quiet"}) {
        auto process = start(options);
        process->write(QByteArray::fromStdString(input));
        process->closeInput();
        return process->end();
    }

    // A run on a pseudo-terminal of its own, driven by steps (see console_pty.py).
    QJsonObject runonterminal(const QJsonArray& steps) {
        QJsonObject environment;
        environment["PATH"] = qEnvironmentVariable("PATH");
        environment["LANG"] = "C.UTF-8";
        environment["ALSOFT_DRIVERS"] = "null";
        QJsonObject spec;
        spec["argv"] = QJsonArray{exe_, "--console", "--quiet", "program.bas"};
        spec["cwd"] = dir_.path();
        spec["env"] = environment;
        spec["steps"] = steps;
        spec["timeout"] = kBoundMs / 1000;
        QProcess helper;
        helper.setProgram("python3");
        helper.setArguments({QDir(qEnvironmentVariable("ORVELA_SOURCE_DIR")).filePath("tests/integration/console_pty.py"),
                             QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
        // The helper's standard error goes to the test's log, and only its standard output is
        // parsed as the report.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start();
        // The helper ends the program itself; told to stop, it does so before it goes.
        if (!helper.waitForFinished(4 * kBoundMs)) {
            helper.terminate();
            helper.waitForFinished(kBoundMs);
            ADD_FAILURE() << "the terminal's helper did not end";
            return {};
        }
        return QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
    }

    // A missing or short image reads as 0 at any position past its end, so an expected 0 cannot
    // tell a saved zero from no file; the tests check nonzero values.
    std::uint8_t rambyte(std::size_t at) const {
        const QByteArray image = testing::readFile(QString::fromStdString(path("ram.dat")));
        return at < static_cast<std::size_t>(image.size()) ? static_cast<std::uint8_t>(image[static_cast<qsizetype>(at)]) : 0;
    }

    QTemporaryDir dir_;
    QString exe_;
    QProcessEnvironment environment_;
};

// One program run through pipes: its source, its whole standard input, and the exact standard
// output, standard error and exit code expected.
struct PipeCase {
    const char* name;
    const char* program;
    const char* input;
    const char* out;
    const char* err;
    int code;
};

// The lines "L<i>" for i from `from` to `to`; numbered(1, 3) gives "L1\nL2\nL3\n".
std::string numbered(int from, int to) {
    std::string lines;
    for (int i = from; i <= to; ++i) lines += "L" + std::to_string(i) + "\n";
    return lines;
}

TEST_F(Console, PipesGiveTheScreenLinesTheMessagesAndTheExitCode) {
    // The digit string is 100 characters long.
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";
    const std::string scrolling = "10 FOR I=1 TO 30: PRINT \"L\";I: NEXT I\n20 PRINT \"X\";\n30 PRINT \"" + digits + "\"\n";
    // The expected text wraps at 80 columns: "X" and digits 0 to 78 fill one line, the remaining
    // 21 digits the next, and all 30 numbered lines stay in the output.
    const std::string scrolled = numbered(1, 30) + "X" + digits.substr(0, 79) + "\n" + digits.substr(79) + "\n";
    const PipeCase cases[] = {
        {"print endings", "10 PRINT \"HELLO\"\n20 PRINT \"A\";\n30 PRINT \"B\"\n40 PRINT \"C\",\"D\"\n", "",
         "HELLO\nAB\nC       D\n", "", 0},
        {"lines of the file in number order", "20 PRINT \"TWO\"\n10 PRINT \"ONE\"\n", "", "ONE\nTWO\n", "", 0},
        {"INPUT answered by lines", "10 INPUT \"NAME\";N$\n20 INPUT A,B\n30 PRINT \"HI \";N$;A+B\n", "Jo\n2,3\n",
         "NAME? Jo\n? 2,3\nHI Jo5\n", "", 0},
        {"INPUT asks again", "10 INPUT A\n20 PRINT A*2\n", "x\n21\n", "? x\nRedo from start\n? 21\n42\n", "", 0},
        {"a line in progress at the end", "10 PRINT \"A\";\n", "", "A\n", "", 0},
        {"CLS passes on the line in progress", "10 PRINT \"A\";: CLS: PRINT \"B\"\n", "", "A\nB\n", "", 0},
        {"a run error", "10 PRINT \"A\"\n20 X=1/0\n30 PRINT \"B\"\n", "", "A\n", "Division by zero in line 20\n", 1},
        {"STOP", "10 PRINT \"A\"\n20 STOP\n30 PRINT \"B\"\n", "", "A\n", "Stopped in line 20\n", 0},
        {"load errors, every one", "10 PRINT \"A\"\n20 PRINT (\n30 GOTO\n", "", "",
         "Syntax error in line 20\nSyntax error in line 30\n", 2},
        {"the input ends in INPUT", "10 INPUT A$\n20 PRINT A$\n30 GOTO 10\n", "x\n", "? x\nx\n? \n",
         "The input ended while the program waited for a key, in line 10\n", 3},
        {"the input ends while INKEY$ polls",
         "10 A$=INKEY$: IF A$=\"\" THEN 10\n20 IF A$<>CHR$(13) THEN PRINT A$;\n30 GOTO 10\n", "ab\ncd", "abcd\n",
         "The input ended while the program waited for a key, in line 10\n", 3},
        {"CR LF line ends", "10 INPUT A$\n20 PRINT \"<\";A$;\">\"\n", "Jo\r\n", "? Jo\n<Jo>\n", "", 0},
        {"a line in Windows-1250", "10 INPUT A$\n", "\xC8" "au\n", "? Čau\n", "", 0},
        {"a last line without its line end", "10 INPUT A$\n20 PRINT \"<\";A$;\">\"\n", "end", "? end\n<end>\n", "", 0},
        {"scrolling and wrapping", scrolling.c_str(), "", scrolled.c_str(), "", 0},
    };
    // Every case shares one folder: program.bas is overwritten each time, while ram.dat stays from
    // the case before.
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        program(c.program);
        const Ended ended = run(c.input);
        ASSERT_TRUE(ended.ended);
        EXPECT_EQ(ended.out, c.out);
        EXPECT_EQ(ended.err, c.err);
        EXPECT_EQ(ended.code, c.code);
    }
}

TEST_F(Console, TextsAreUtf8AndTheProgramMayBeWindows1250) {
    // This replaces kEnglish, so messages come in Czech, as the expected error below shows.
    settings("[voice]\nvoiceallowed=0\n");  // Czech, the first language
    program("10 PRINT \"\xC8" "au\"\n20 INPUT A$\n30 PRINT A$: X=1/0\n");  // "Čau" in Windows-1250
    const Ended ended = run("\xC5\xBDlu\xC5\xA5\n");  // "Žluť"
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.out, "Čau\n? Žluť\nŽluť\n");
    EXPECT_EQ(ended.err, "Dělení nulou na řádku 30\n");
    EXPECT_EQ(ended.code, 1);
}

TEST_F(Console, MissingOrUnreadableProgramIsALoadError) {
    // program() is never called, so program.bas does not exist; a load error exits with 2 and
    // writes no memory image.
    const Ended ended = run("");
    ASSERT_TRUE(ended.ended);
    EXPECT_THAT(ended.err, HasSubstr("program.bas"));
    EXPECT_EQ(ended.code, 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("ram.dat"))));
}

TEST_F(Console, MemoryImageAndDataFileOfTheCurrentDirectory) {
    // A full 65536-byte image with byte 100 set to 7, which PEEK(100) must print before the POKE
    // changes it to 42 in the saved file.
    std::string image(65536, '\0');
    image[100] = 7;
    write("ram.dat", image);
    // LINE INPUT #1 reads data.dta from the current folder; the CR of its CR LF line end does not
    // reach L$.
    write("data.dta", "first line\r\nsecond\r\n");
    program("10 PRINT PEEK(100)\n20 POKE 100,42\n30 LINE INPUT #1, L$\n40 PRINT L$\n");
    const Ended ended = run("");
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.out, "7\nfirst line\n");
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(rambyte(100), 42);
}

// Every ending but a load error saves the image the program changed.
TEST_F(Console, ImageIsSavedWhateverEndsTheRun) {
    const struct {
        const char* ending;
        const char* input;
        int code;
    } cases[] = {{"END", "", 0}, {"X=1/0", "", 1}, {"STOP", "", 0}, {"INPUT A$: GOTO 20", "x\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        // Removing the image first means rambyte reads only what this run saved.
        std::filesystem::remove(path("ram.dat"));
        program(std::string("10 POKE 5,99\n20 ") + c.ending + "\n");
        const Ended ended = run(c.input);
        ASSERT_TRUE(ended.ended);
        EXPECT_EQ(ended.code, c.code);
        EXPECT_EQ(rambyte(5), 99);
    }
}

// Ctrl+C from a pipe's end is SIGINT: it ends each kind of wait at once, with the line.
TEST_F(Console, InterruptStopsTheProgramInAnyWait) {
    const struct {
        const char* name;
        const char* program;
        const char* ready;
        const char* stopped;
        QStringList options;
    } cases[] = {
        // Each program waits in the line that shows it is ready.
        {"computing", "10 POKE 5,1\n20 PRINT \"GO\": FOR I=1 TO 2: I=1: NEXT I\n", "GO\n", "Stopped in line 20\n",
         {"--quiet"}},
        {"in INPUT", "10 POKE 5,1\n20 INPUT \"Q\";A\n", "Q? ", "Stopped in line 20\n", {"--quiet"}},
        {"in a PAUSE", "10 POKE 5,1\n20 PRINT \"GO\": PAUSE 600000\n", "GO\n", "Stopped in line 20\n", {"--quiet"}},
        // Sounds on with a silent device, no voice.
        {"in a SOUND", "10 POKE 5,1\n20 PRINT \"GO\": SOUND 1,600000,3\n", "GO\n", "Stopped in line 20\n", {}},
    };
    // The SOUND case runs without --quiet and needs the sounds file beside the program; without it
    // sounds are off, as a later test shows.
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ORVELA_RUN_DIR")).filePath("sounds.dat"),
                            QString::fromStdString(path("sounds.dat"))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path("ram.dat"));
        program(c.program);
        auto process = start(c.options);
        // Each program pokes 5 before its wait, so the saved byte shows the image was written
        // despite the interrupt.
        ASSERT_TRUE(process->shows(c.ready));
        // Into the wait that follows what it showed; a stop that comes earlier passes
        // whatever the wait does.
        QThread::msleep(300);
        process->signal(SIGINT);
        const Ended ended = process->end();
        ASSERT_TRUE(ended.ended) << "still running after the interrupt";
        // The program exits normally with the shell's convention for a signal, 130 on Linux.
        EXPECT_EQ(ended.code, 128 + SIGINT);
        EXPECT_THAT(ended.err, HasSubstr(c.stopped));
        EXPECT_EQ(rambyte(5), 1);
    }
}

// A reader that stops reading (head) ends a program that would print for ever.
TEST_F(Console, OutputThatNoOneReadsEndsTheRun) {
    // The program prints for ever; it ends only when a write fails after head has gone.
    program("10 POKE 5,1\n20 PRINT \"X\"\n30 GOTO 20\n");
    // Run under bash so head can close the pipe; PIPESTATUS[0] is the status of orvela, not of
    // head, so the expected 128 + SIGPIPE is orvela's own.
    ConsoleProcess shell("bash", dir_.path(),
                         {"-c", "./orvela --console --quiet program.bas </dev/null | head -n 2; echo \"code ${PIPESTATUS[0]}\""},
                         environment_);
    ASSERT_TRUE(shell.started());
    const Ended ended = shell.end();
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.out, "X\nX\ncode " + std::to_string(128 + SIGPIPE) + "\n");
    EXPECT_EQ(ended.err, "");
    EXPECT_EQ(rambyte(5), 1);
}

TEST_F(Console, WithoutQuietAMissingSoundDeviceOrVoiceIsToldOnceAndTheRunGoesOn) {
    // A driver name that does not exist leaves no sound device; SOUND, BEEP and CLICK together
    // must still give a single line on standard error.
    environment_.insert("ALSOFT_DRIVERS", "no-such-driver");
    program("10 PRINT \"A\"\n20 SOUND 1,100,3\n30 BEEP: CLICK 1\n40 PRINT \"B\"\n");
    const Ended loud = run("", {});
    ASSERT_TRUE(loud.ended);
    EXPECT_EQ(loud.out, "A\nB\n");
    EXPECT_THAT(loud.err, HasSubstr("Sounds are off"));
    EXPECT_EQ(std::count(loud.err.begin(), loud.err.end(), '\n'), 1) << loud.err;
    EXPECT_EQ(loud.code, 0);

    // The window would end at a saved voice that is not installed; the console goes on silent.
    settings("[environment]\nlanguage=2000\n[voice]\nvoiceallowed=1\n[Voice]\nperson=No Such Voice\n");
    environment_.insert("ALSOFT_DRIVERS", "null");
    const Ended novoice = run("", {});
    ASSERT_TRUE(novoice.ended);
    EXPECT_EQ(novoice.out, "A\nB\n");
    EXPECT_EQ(novoice.err, "orvela: Speech is off: the voice is not installed: No Such Voice\n"
                           "orvela: Sounds are off: Can't find the file sounds.dat\n");
    EXPECT_EQ(novoice.code, 0);

    // The default --quiet keeps both messages back while the output stays the same.
    const Ended quiet = run("");
    ASSERT_TRUE(quiet.ended);
    EXPECT_EQ(quiet.out, "A\nB\n");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.code, 0);
}

// On a terminal: single keys without the terminal's echo or line editing, Ctrl+C and
// Ctrl+D as a user types them, and the terminal as it was after every ending.
TEST_F(Console, TerminalTakesSingleKeysAndIsRestoredAfterEveryEnding) {
    // Each step goes to console_pty.py: expect waits for text, type and send write bytes, signal
    // sends the named signal; the output on a terminal has CR LF line ends.
    const struct {
        const char* name;
        const char* program;
        QJsonArray steps;
        const char* shown;
        int status;
    } cases[] = {
        // An arrow key's sequence types nothing; a UTF-8 character is one key.
        {"INPUT with a Backspace and an arrow", "10 INPUT \"NAME\";N$\n20 PRINT \"HI \";N$\n",
         {QJsonArray{"expect", "NAME? "}, QJsonArray{"type", "Jx\x7f"}, QJsonArray{"send", "\x1b[A"},
          QJsonArray{"type", "ó\r"}},
         "\r\nHI Jó\r\n", 0},
        {"Ctrl+C computing", "10 PRINT \"GO\": FOR I=1 TO 2: I=1: NEXT I\n",
         {QJsonArray{"expect", "GO"}, QJsonArray{"type", "\x03"}}, "GO\r\nStopped in line 10\r\n", 128 + SIGINT},
        {"Ctrl+C in INPUT", "10 INPUT \"Q\";A\n", {QJsonArray{"expect", "Q? "}, QJsonArray{"type", "1\x03"}},
         "Q? 1\r\nStopped in line 10\r\n", 128 + SIGINT},
        {"Ctrl+D ends the input", "10 INPUT \"Q\";A\n", {QJsonArray{"expect", "Q? "}, QJsonArray{"type", "\x04"}},
         "The input ended while the program waited for a key, in line 10\r\n", 3},
        {"SIGTERM", "10 INPUT \"Q\";A\n", {QJsonArray{"expect", "Q? "}, QJsonArray{"signal", "TERM"}},
         "Stopped in line 10\r\n", 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program(c.program);
        const QJsonObject report = runonterminal(c.steps);
        const std::string output = report["output"].toString().toStdString();
        // A null error means the helper met every expect and finished the run.
        EXPECT_TRUE(report["error"].isNull()) << report["error"].toString().toStdString() << "\n" << output;
        EXPECT_TRUE(report["raw"].toBool()) << "echo or line editing still on";
        EXPECT_TRUE(report["restored"].toBool());
        // The default -1000 tells a report without a status apart from any status the program can
        // end with.
        EXPECT_EQ(report["status"].toInt(-1000), c.status) << output;
        EXPECT_THAT(output, HasSubstr(c.shown));
    }
}

}  // namespace
}  // namespace orvela
