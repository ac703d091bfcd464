#include "app/console.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "app/consolekeys.h"
#include "basic/basicerror.h"
#include "basic/interpreter.h"
#include "model/datafiles.h"
#include "model/resourcelocalizer.h"
#include "model/settings.h"
#include "model/soundobjects.h"
#include "platform/files/codec.h"
#include "platform/system/clock.h"
#include "platform/system/messagebox.h"
#include "runtime/input.h"
#include "runtime/screen.h"
#include "runtime/soundcommands.h"
#include "speech/speechoutput.h"
#include "speech/speechsetup.h"

namespace orvela {

namespace {

constexpr int kEndedNormally = 0;
constexpr int kRunError = 1;
constexpr int kLoadError = 2;
constexpr int kInputEnded = 3;
constexpr int kSignalBase = 128;

// ---- The console's own texts, in the interface languages.

enum class Text { usage, unreadable, soundsoff, voiceoff, voicemissing, inputended, notsaved };

std::string text(Text which) {
    struct Texts {
        const char* czech;
        const char* english;
        const char* slovak;
    };
    static const Texts kTexts[] = {
        {"Použití: orvela --console [--quiet] PROGRAM.bas", "Usage: orvela --console [--quiet] PROGRAM.bas",
         "Použitie: orvela --console [--quiet] PROGRAM.bas"},
        {"Program nelze přečíst:", "Cannot read the program:", "Program sa nedá prečítať:"},
        {"Zvuky jsou vypnuty:", "Sounds are off:", "Zvuky sú vypnuté:"},
        {"Řeč je vypnuta: žádný hlas nemluví", "Speech is off: no voice can speak",
         "Reč je vypnutá: žiadny hlas nehovorí"},
        {"Řeč je vypnuta: hlas není nainstalován:", "Speech is off: the voice is not installed:",
         "Reč je vypnutá: hlas nie je nainštalovaný:"},
        {"Vstup skončil, když program čekal na klávesu, na řádku %s",
         "The input ended while the program waited for a key, in line %s",
         "Vstup skončil, keď program čakal na kláves, na riadku %s"},
        {"ram.dat nebyl uložen:", "ram.dat was not saved:", "ram.dat nebol uložený:"},
    };
    const Texts& texts = kTexts[static_cast<int>(which)];
    const char* utf8 = languagebase == 2000 ? texts.english : languagebase == 3000 ? texts.slovak : texts.czech;
    return codec::utf8ToCp1250(utf8);
}

std::string withline(Text which, int line) {
    std::string message = text(which);
    const auto at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, std::to_string(line));
    return message;
}

// ---- Output: Windows-1250 texts written as UTF-8.

// Standard output went away (a reader that stopped reading).
std::atomic<bool> outputgone{false};

void writeall(int fd, const std::string& cp1250) {
    const std::string bytes = codec::cp1250ToUtf8(cp1250);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // No one reads the program's lines any more: it has nothing left to do.
            if (fd == STDOUT_FILENO && errno == EPIPE) {
                outputgone = true;
                basic::requeststop();
            }
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

void report(const std::string& cp1250) { writeall(STDERR_FILENO, cp1250 + "\n"); }

// Message and error boxes of the layers below (the speech service's failure) have no
// window to appear in.
class StderrBoxes final : public MessageBoxes {
public:
    void message(const std::string& textCp1250) override { report("orvela: " + textCp1250); }
    void error(const std::string& textCp1250) override { report("orvela: " + textCp1250); }
};

// ---- The screen, line by line.

std::string withoutblanks(const std::string& line) {
    const auto end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// Passes each screen line on once the program has completed it. The line in progress is
// passed on when the program waits for a key; what it shows then is continued by the
// rest of the line, or written again when it changed in between (a Backspace).
class ScreenLines {
public:
    explicit ScreenLines(bool terminal) : terminal_(terminal) {}

    void changed() {
        const auto& lines = screen().lines();
        const long scrolls = screen().scrolls();
        const long scrolled = scrolls - scrolls_;
        scrolls_ = scrolls;
        if (std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line.empty(); })) {
            // Emptied (CLS): the cursor goes to the top.
            if (!partial_.empty() || !shown_.empty()) complete(partial_);
            row_ = 0;
            partial_.clear();
            return;
        }
        const int now = scrcursor.getrow();
        const long from = row_ - scrolled;
        if (now < from) {
            // The cursor went up: what was in progress is left where it was.
            if (!shown_.empty()) complete(shown_);
        } else {
            // Lines that scrolled away in one print are gone before they can be passed on.
            for (long row = std::max(from, 0L); row < now; ++row) complete(lines[static_cast<std::size_t>(row)]);
        }
        row_ = now;
        partial_ = lines[static_cast<std::size_t>(now)].substr(
            0, std::min<std::size_t>(scrcursor.getcol(), lines[static_cast<std::size_t>(now)].size()));
    }

    // The program waits for a key: the line in progress as it stands (INPUT's Backspace
    // moves the cursor back without telling the views).
    void showpartial() {
        const std::string& line = screen().lines()[static_cast<std::size_t>(row_)];
        if (scrcursor.getrow() == row_) partial_ = line.substr(0, std::min<std::size_t>(scrcursor.getcol(), line.size()));
        if (partial_ == shown_) return;
        if (partial_.starts_with(shown_))
            writeall(STDOUT_FILENO, partial_.substr(shown_.size()));
        else
            writeall(STDOUT_FILENO, restart() + partial_);
        shown_ = partial_;
    }

    // The run ended: a line in progress is ended too.
    void finish() {
        showpartial();
        if (!shown_.empty()) writeall(STDOUT_FILENO, "\n");
        shown_.clear();
        partial_.clear();
    }

private:
    void complete(const std::string& line) {
        const std::string text = withoutblanks(line);
        std::string out;
        if (text.starts_with(shown_))
            out = text.substr(shown_.size());
        else if (shown_.starts_with(text) && withoutblanks(shown_) == text)
            out.clear();
        else
            out = (shown_.empty() ? std::string() : restart()) + text;
        shown_.clear();
        writeall(STDOUT_FILENO, out + "\n");
    }

    // A terminal writes the line again in place; a pipe's reader gets it on a line of its own.
    std::string restart() const { return terminal_ ? "\r\x1b[K" : "\n"; }

    bool terminal_;
    int row_ = 0;
    long scrolls_ = 0;
    std::string partial_;
    std::string shown_;
};

// ---- Signals and the terminal.

termios savedterminal{};
std::atomic<bool> terminalraw{false};
int wakepipe[2] = {-1, -1};
std::atomic<int> interrupts{0};
std::atomic<int> endingsignal{0};

void restoreterminal() {
    if (terminalraw.exchange(false)) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedterminal);
}

// Single keys, no echo (the program shows what it takes); Ctrl+C still interrupts.
// Ctrl+Z and Ctrl+\ are plain keys, so no stop or core dump leaves the terminal raw.
void makeraw() {
    if (::tcgetattr(STDIN_FILENO, &savedterminal) != 0) return;
    termios raw = savedterminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    raw.c_lflag |= ISIG;
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    terminalraw = true;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) terminalraw = false;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct sigaction fatalbefore[std::size(kFatalSignals)];

void wake() {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakepipe[1], &byte, 1);
}

// Only atomic stores and a write: the event loop does the rest.
void onstopsignal(int signal) {
    const int saved = errno;
    if (signal == SIGINT) {
        // A program that does not let go (a library call that never returns) still ends.
        if (interrupts.fetch_add(1) + 1 >= 3) {
            restoreterminal();
            ::signal(SIGINT, SIG_DFL);
            ::raise(SIGINT);
        }
    } else {
        endingsignal = signal;
    }
    basic::requeststop();
    wake();
    errno = saved;
}

// The terminal comes back before the signal takes its course (a sanitizer's report too).
void onfatalsignal(int signal) {
    restoreterminal();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal) ::sigaction(signal, &fatalbefore[i], nullptr);
    ::raise(signal);
}

void catchsignals() {
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onstopsignal;
    for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    action.sa_handler = onfatalsignal;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        ::sigaction(kFatalSignals[i], &action, &fatalbefore[i]);
}

bool stopasked() { return interrupts > 0 || endingsignal != 0; }

// PAUSE and the printed pauses end at once when the program is stopped.
class ConsoleClock final : public Clock {
public:
    explicit ConsoleClock(Clock& system) : system_(system) {}
    std::int64_t nowMs() override { return system_.nowMs(); }
    std::tm localTime() override { return system_.localTime(); }
    void sleepMs(int ms) override {
        const std::int64_t until = system_.nowMs() + ms;
        for (std::int64_t left = ms; left > 0 && !stopasked(); left = until - system_.nowMs()) {
            pollfd woken{wakepipe[0], POLLIN, 0};
            ::poll(&woken, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
        }
    }

private:
    Clock& system_;
};

// An error escaping an event handler has no window to show it in.
class ConsoleApplication final : public QCoreApplication {
public:
    ConsoleApplication(int& argc, char** argv) : QCoreApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        guarded([&] { handled = QCoreApplication::notify(receiver, event); });
        return handled;
    }
};

// ---- Speech and sounds, as the window sets them up, silent where they fail.

void setupsounds() {
    if (!orvelasounds) return;
    try {
        createsoundobjects();
        if (!std::filesystem::exists("sounds.dat")) throw OrvelaError(localized(42) + " sounds.dat");
        loadsounds();
    } catch (const std::exception& error) {
        report("orvela: " + text(Text::soundsoff) + " " + error.what());
        releasesoundobjects();
        orvelasounds = false;
    }
}

void setupspeech() {
    speech::useservice(false);
    speech::preparesapi4();
    // A first start creates the settings file, allowing the voice when it can speak.
    const bool stored = readsettings(speech::directcanspeak);
    voiceallowed = storedvoiceallowed();
    speech::useservice(stored && storedusesapi5());
    speech::setupspeech();
    if (speech::serviceinuse() || !voiceallowed) return;

    const std::vector<speech::VoiceEntry> voices = speech::voicedriver().voices();
    const StoredVoice saved = storedvoice();
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
        const QString name = codec::toQString(voices[static_cast<std::size_t>(i)].name);
        if (saved.person.empty() ? name == QStringLiteral("Jakub")
                                 : name.compare(codec::toQString(saved.person), Qt::CaseInsensitive) == 0) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0 && saved.person.empty() && !voices.empty()) chosen = 0;
    if (chosen < 0) {
        report("orvela: " + (saved.person.empty() ? text(Text::voiceoff)
                                                  : text(Text::voicemissing) + " " + saved.person));
        voiceallowed = false;
        return;
    }
    speech::capturevoicemodeat(chosen);
    if (!speech::openvoice()) {
        report("orvela: " + text(Text::voiceoff));
        voiceallowed = false;
        return;
    }
    if (saved.person.empty()) return;
    speech::SpeechDriver& driver = speech::voicedriver();
    driver.set(speech::VoiceSetting::pitch, saved.pitch);
    driver.set(speech::VoiceSetting::rate, saved.speed);
    driver.set(speech::VoiceSetting::volume, saved.volume);
}

// ---- The run.

struct Options {
    std::string program;
    bool quiet = false;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    bool console = false;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--console") {
            console = true;
        } else if (argument == "--quiet") {
            options.quiet = true;
        } else if (named || (argument.starts_with("--") && argument.size() > 2)) {
            return std::nullopt;
        } else {
            options.program = argument;
            named = true;
        }
    }
    if (!console || !named) return std::nullopt;
    return options;
}

std::optional<std::string> readprogram(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

class Console {
public:
    Console(const Options& options, std::shared_ptr<const basic::Program> program)
        : options_(options),
          program_(std::move(program)),
          lines_(::isatty(STDOUT_FILENO) == 1),
          keys_(::isatty(STDIN_FILENO) == 1 ? ConsoleKeys::Source::terminal : ConsoleKeys::Source::lines) {}

    int run() {
        screen().onChanged = [this] { lines_.changed(); };
        resetscreen();
        setinputwatch([this](const std::string& taken) { keytaken(taken); });
        watchinput();
        QSocketNotifier woken(wakepipe[0], QSocketNotifier::Read);
        QObject::connect(&woken, &QSocketNotifier::activated, [] { onwoken(); });

        int code = kEndedNormally;
        std::string message;
        bool ran = false;
        try {
            ramimage.fill(0);
            loadram();
            opendatafile();
            resetrun();
            ran = true;
            if (!stopasked()) {
                const basic::RunOutcome outcome = basic::runprogram(*program_);
                if (outcome.stopped && outputgone && !stopasked()) {
                    code = kSignalBase + SIGPIPE;
                } else if (outcome.stopped) {
                    message = endofinput_ && !stopasked() ? withline(Text::inputended, outcome.line)
                                                          : basic::stoppedmessage(outcome.line);
                    code = endingsignal != 0  ? kSignalBase + endingsignal
                           : interrupts > 0   ? kSignalBase + SIGINT
                           : endofinput_      ? kInputEnded
                                              : kEndedNormally;
                }
            } else {
                code = endingsignal != 0 ? kSignalBase + endingsignal : kSignalBase + SIGINT;
            }
        } catch (const basic::BasicError& error) {
            message = basic::errormessage(error.kind(), error.line(), error.detail());
            code = kRunError;
        } catch (const std::exception& error) {
            message = error.what();
            code = kRunError;
        }
        closedatafile();
        lines_.finish();
        if (!message.empty()) {
            report(message);
            if (!options_.quiet && endingsignal == 0) guarded([&] { speech::speakandwait(message); });
        }
        if (ran) {
            try {
                saveram();
            } catch (const std::exception& error) {
                report("orvela: " + text(Text::notsaved) + " " + error.what());
                if (code == kEndedNormally) code = kRunError;
            }
        }
        setinputwatch({});
        screen().onChanged = nullptr;
        return code;
    }

private:
    // Ctrl+C or a signal: speech and a SOUND end at once, as the window's stop key ends them.
    static void onwoken() {
        char bytes[64];
        while (::read(wakepipe[0], bytes, sizeof bytes) > 0) {
        }
        if (!stopasked()) return;
        basic::requeststop();
        speech::stopspeech();
        soundplaying = false;
        soundtimer().setEnabled(false);
    }

    void watchinput() {
        struct stat status {};
        if (::fstat(STDIN_FILENO, &status) != 0) {
            keys_.finish();
            return;
        }
        if (keys_.source() == ConsoleKeys::Source::terminal) makeraw();
        input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input_.get(), &QSocketNotifier::activated, [this] { readinput(); });
    }

    void readinput() {
        char bytes[4096];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            keys_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            keys_.finish();
        }
        if (keys_.ended()) input_->setEnabled(false);
        handkey();
    }

    // The key slot holds one key, as a key handler of the window leaves it.
    void handkey() {
        if (inputline.empty() && !keys_.empty()) inputline = keys_.take();
    }

    // Every look at the key slot: the program waits for a key, or polls for one.
    void keytaken(const std::string& taken) {
        lines_.showpartial();
        handkey();
        if (taken.empty() && inputline.empty() && keys_.ended() && !endofinput_) {
            endofinput_ = true;
            basic::requeststop();
        }
    }

    Options options_;
    std::shared_ptr<const basic::Program> program_;
    ScreenLines lines_;
    ConsoleKeys keys_;
    std::unique_ptr<QSocketNotifier> input_;
    bool endofinput_ = false;
};

}  // namespace

bool wantsconsole(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--console") == 0) return true;
    return false;
}

int runconsole(int argc, char** argv) {
    ConsoleApplication app(argc, argv);
    StderrBoxes boxes;
    setMessageBoxes(&boxes);
    struct Restore {
        ~Restore() {
            restoreterminal();
            setMessageBoxes(nullptr);
        }
    } restore;

    // Ctrl+C while speech and sounds get ready (they take a while) ends the run before it starts.
    if (::pipe2(wakepipe, O_CLOEXEC | O_NONBLOCK) != 0) return kRunError;
    catchsignals();
    std::atexit(restoreterminal);

    languagebase = storedlanguage();
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        report(text(Text::usage));
        return kLoadError;
    }
    const std::optional<std::string> bytes = readprogram(options->program);
    if (!bytes) {
        report("orvela: " + text(Text::unreadable) + " " + codec::fromQString(QString::fromLocal8Bit(options->program)) +
               ": " + codec::fromQString(QString::fromLocal8Bit(std::strerror(errno))));
        return kLoadError;
    }
    const basic::Loaded loaded = basic::loadprogram(*bytes);
    if (!loaded.program) {
        for (const basic::BasicError& error : loaded.errors)
            report(basic::errormessage(error.kind(), error.line(), error.detail()));
        return kLoadError;
    }

    ConsoleClock consoleclock(clock());
    setClock(&consoleclock);

    if (options->quiet) {
        speech::useservice(false);
        voiceallowed = false;
        orvelasounds = false;
    } else {
        setupspeech();
        setupsounds();
    }

    Console console(*options, loaded.program);
    int code = kEndedNormally;
    QTimer::singleShot(0, &app, [&] {
        code = console.run();
        QCoreApplication::exit(code);
    });
    QCoreApplication::exec();
    releasesoundobjects();
    speech::teardownspeech();
    setClock(nullptr);
    return code;
}

}  // namespace orvela
