/*
 * The user's BASIC program is kept only as a path in chosenpath. Opening it reads and compiles the
 * file once, to say its line count or its errors, and every Start reads and compiles the file
 * again before handing it to the interpreter. Everything said goes through say, which prints and
 * speaks. The running flag is true only while runprogram runs, so the stop key does nothing at any
 * other time. The window title is rebuilt whenever the choice of program changes.
 */
#include "app/userprogram.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/mainwindow.h"
#include "basic/interpreter.h"
#include "basic/keyboardinput.h"
#include "keyboard/echochar.h"
#include "dialogs/reviewwindow.h"
#include "model/programcaptions.h"
#include "model/settings.h"
#include "platform/files/codec.h"
#include "runtime/print.h"
#include "runtime/screen.h"
#include "speech/speechoutput.h"

namespace orvela {

namespace {

// Empty means Start runs the built-in game. It is set only after a file was read, so a failed open
// keeps the program chosen before.
std::string chosenpath;
// Set and cleared by the Running guard in runuserprogram, so it is cleared even when runprogram
// throws.
bool running = false;

void say(const std::string& text) { printandspeak(text, 0); }

// Only the last component of the path, e.g. "/games/maze.bas" gives "maze.bas". The bytes are
// taken as local 8-bit, as the file system spells the path.
std::string nameof(const std::string& path) {
    return codec::fromQString(QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName());
}

// The whole file, or the cause as the system words it.
bool readfile(const std::string& path, std::string& bytes, std::string& cause) {
    // Cleared first so that a value left by an earlier call is not reported. When the failure
    // leaves errno at zero, EIO's text is given instead.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        cause = codec::fromQString(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
        return false;
    }
    bytes = text.str();
    return true;
}

void showtitle() {
    if (!Form1) return;
    // Keeps the first two " - " parts, dropping any name appended earlier, so repeated calls do
    // not stack names: "A - B - maze.bas" becomes "A - B".
    QString title = Form1->windowTitle().section(" - ", 0, 1);
    if (!chosenpath.empty()) title += " - " + codec::toQString(nameof(chosenpath));
    Form1->setWindowTitle(title);
}

// The program of these bytes; nullptr after saying each load error with its line.
std::shared_ptr<const basic::Program> compile(const std::string& path, const std::string& bytes, bool sayloaded) {
    // Each load error is said in turn. The caption with the line count is said only when a program
    // came back and sayloaded asks for it; runuserprogram passes false, so a good load at Start is
    // not announced.
    basic::Loaded loaded = basic::loadprogram(bytes);
    for (const basic::BasicError& error : loaded.errors) say(error.what());
    if (loaded.program && sayloaded)
        say(programcaption(ProgramCaption::loaded, nameof(path), std::to_string(loaded.linecount)));
    return loaded.program;
}

// The file's bytes; false after saying why it cannot be read.
bool read(const std::string& path, std::string& bytes) {
    std::string cause;
    if (readfile(path, bytes, cause)) return true;
    say(programcaption(ProgramCaption::cannotread, nameof(path), cause));
    return false;
}

}  // namespace

// A file that was read becomes the chosen program even when compiling finds errors, and Start will
// read it again. A read failure leaves the path and the stored setting untouched.
bool openuserprogram(const std::string& path) {
    std::string bytes;
    if (!read(path, bytes)) return false;
    chosenpath = path;
    storelastprogram(path);
    showtitle();
    compile(path, bytes, true);
    return true;
}

void usebuiltingame() {
    chosenpath.clear();
    storelastprogram("");
    showtitle();
    say(programcaption(ProgramCaption::builtinchosen));
}

bool userprogramchosen() { return !chosenpath.empty(); }
const std::string& userprogrampath() { return chosenpath; }

// A single-byte text goes to echochar, and anything longer is spoken and waited for. The second
// argument is ignored.
void installinputecho() {
    basic::setinputecho([](const std::string& text, bool) {
        if (text.size() == 1)
            echochar(text);
        else
            speech::speakandwait(text);
    });
}

// The file is read again here, so each Start runs the file as it is on disk now. A read or load
// error ends this Start after it has been said.
void runuserprogram() {
    std::string bytes;
    if (!read(chosenpath, bytes)) return;
    const auto program = compile(chosenpath, bytes, false);
    if (!program) return;
    // Installed at every run, before the program can reach an INPUT.
    installinputecho();
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } scope;
    try {
        const basic::RunOutcome outcome = basic::runprogram(*program);
        if (outcome.stopped) say(basic::stoppedmessage(outcome.line));
    } catch (const basic::BasicError& error) {
        say(error.what());
        // The review opens on the error's line.
        setreviewcaretline(screen().lastrow());
    }
}

bool userprogramrunning() { return running; }

// Outside a run the request is dropped rather than passed to the interpreter.
void stopuserprogram() {
    if (running) basic::requeststop();
}

// Index 0 is skipped, and the first argument not starting with '-' wins: "x -q maze.bas b.bas"
// gives "maze.bas".
std::string programargument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith('-')) return arguments[i].toLocal8Bit().toStdString();
    return {};
}

// A program named on the command line is loaded and reported. The stored program is only selected,
// without being read or said, and only while it is still a regular file.
void openstartprogram(const std::string& commandline) {
    if (!commandline.empty()) {
        openuserprogram(commandline);
        return;
    }
    const std::string last = storedlastprogram();
    if (!last.empty() && QFileInfo(QString::fromLocal8Bit(last.c_str())).isFile()) {
        chosenpath = last;
        showtitle();
    }
}

}  // namespace orvela
