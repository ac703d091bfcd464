// The shipped examples run to their end in `orvela --console`, as a user runs them in a
// terminal: the real program, answers through a pipe, the memory image kept in "ram.dat"
// from one run to the next.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include "support/filebytes.h"

namespace orvela {
namespace {

constexpr int kBoundMs = 20000;

QString example(const QString& name) { return QDir(qEnvironmentVariable("ORVELA_SOURCE_DIR")).filePath("examples/" + name); }

// A folder with a copy of the program, its settings beside it (Czech, no voice), where it runs.
class ExamplesInTheConsole : public ::testing::Test {
protected:
    ExamplesInTheConsole() {
        exe_ = dir_.filePath("orvela");
        EXPECT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ORVELA_RUN_DIR")).filePath("orvela"), exe_));
        QFile::setPermissions(exe_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testing::writeFile(dir_.filePath("orvela.ini"), "[voice]\nvoiceallowed=0\n");
        process_.setProgram(exe_);
        process_.setWorkingDirectory(dir_.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ALSOFT_DRIVERS", "null");
        process_.setProcessEnvironment(environment);
    }
    ~ExamplesInTheConsole() override {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kBoundMs);
        }
    }

    void start(const QString& name) {
        out_.clear();
        process_.setArguments({"--console", "--quiet", example(name)});
        process_.start();
        ASSERT_TRUE(process_.waitForStarted(kBoundMs));
    }
    // Waits until standard output has shown the text count times.
    bool shown(const QByteArray& text, qsizetype count = 1) {
        QElapsedTimer timer;
        timer.start();
        while (out_.count(text) < count && timer.elapsed() < kBoundMs && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            out_ += process_.readAllStandardOutput();
        }
        out_ += process_.readAllStandardOutput();
        return out_.count(text) >= count;
    }
    // The whole input, its end, and the program's end: its exit code.
    int finish(const QByteArray& input = {}) {
        process_.write(input);
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kBoundMs)) return -1;
        out_ += process_.readAllStandardOutput();
        err_ = process_.readAllStandardError().toStdString();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    QTemporaryDir dir_;
    QString exe_;
    QProcess process_;
    QByteArray out_;
    std::string err_;
};

TEST_F(ExamplesInTheConsole, RunToTheirEndAnsweredThroughAPipe) {
    testing::writeFile(dir_.filePath("data.dta"), testing::readFile(example("data.dta")));
    struct Case {
        const char* name;
        QByteArray input;
        const char* last;  // the last line printed
    };
    const Case cases[] = {
        {"hello.bas", "Eva\n", "Těší mě, Eva."},
        {"timestable.bas", QByteArray("0\n").repeated(10), "Správně máš 0 z deseti."},
        {"melody.bas", "", "Konec."},
        {"datafile.bas", "", "Položek: 4, kusů celkem: 19."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start(c.name));
        EXPECT_EQ(finish(c.input), 0);
        EXPECT_EQ(err_, "");
        EXPECT_TRUE(out_.endsWith(QByteArray(c.last) + "\n")) << out_.toStdString();
    }
}

TEST_F(ExamplesInTheConsole, BestScoreIsRememberedByTheNextRun) {
    // One game, guessed by halving as the verdicts come, then no other.
    const auto play = [this]() -> int {
        int low = 1, high = 100, tries = 0;
        for (;;) {
            if (!shown("Tvůj tip? ", tries + 1)) return -1;
            const int guess = (low + high) / 2;
            ++tries;
            const qsizetype mark = out_.size();
            process_.write(QByteArray::number(guess) + "\n");
            // The verdict on this guess: what follows the output as it stood.
            QByteArray verdict;
            QElapsedTimer timer;
            timer.start();
            while (!verdict.contains("Víc.\n") && !verdict.contains("Míň.\n") && !verdict.contains("Ano, je to ")) {
                if (timer.elapsed() > kBoundMs || process_.state() != QProcess::Running) return -1;
                process_.waitForReadyRead(100);
                out_ += process_.readAllStandardOutput();
                verdict = out_.mid(mark);
            }
            if (verdict.contains("Ano, je to ")) break;
            if (verdict.contains("Víc.\n")) low = guess + 1;
            else high = guess - 1;
        }
        if (!shown("a nebo n? ")) return -1;
        EXPECT_EQ(finish("n\n"), 0);
        return tries;
    };

    ASSERT_NO_FATAL_FAILURE(start("bestscore.bas"));
    const int first = play();
    ASSERT_GT(first, 0) << out_.toStdString();
    EXPECT_TRUE(out_.contains("Rekord zatím není.\n")) << out_.toStdString();
    EXPECT_TRUE(out_.contains("Nový rekord!\n"));
    const QByteArray image = testing::readFile(dir_.filePath("ram.dat"));
    ASSERT_EQ(image.size(), 65536);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(image[1000])), first);

    ASSERT_NO_FATAL_FAILURE(start("bestscore.bas"));
    EXPECT_TRUE(shown("Rekord, počet pokusů: " + QByteArray::number(first) + ".\n")) << out_.toStdString();
    EXPECT_EQ(finish(), 3);  // the input ends in the first question
}

}  // namespace
}  // namespace orvela
