// Orvela's BASIC beside two common interpreters, yabasic and bwbasic (Debian packages),
// on the classic Rugg/Feldman benchmarks BM1 to BM8 and a sieve of Eratosthenes, the
// programs of bench/basic/ (NAME.bas; NAME.yab and NAME.bwb where those dialects differ).
// Each runs 1,000,000 iterations; bwbasic, some fifty times slower, 100,000, and its
// times are scaled to a million. Times:
//  - process: the wall time of a whole process running the file (Orvela: this program's
//    runner mode, a Qt core application without a window);
//  - interpreter: processor time, which other users of a shared machine do not inflate:
//    Orvela's runprogram alone (this thread's, in this process with a window's event
//    loop), the others' process less the process of an empty program.
// Goal: Orvela's interpreter ahead of yabasic on every program.
// Also measured:
//  - loading the game listing examples/logika.bas (goal: under 5 ms);
//  - the peak memory (VmHWM) of a window running BM7 beside the bare Qt window;
//  - while BM7 computes in a shown window: how long a key posted to the window waits for
//    its handler (goal: at most 20 ms), and the speed lost to handling the window's
//    events against a run where no event is handled (goal: under 5 %).
//
//   basic_bench [--rounds N] [--quick] [--only NAME] [--programs DIR]
//   basic_bench --run FILE [--window]    the runner: loads and runs FILE, then exits
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "basic/interpreter.h"
#include "bench/processortime.h"
#include "model/settings.h"
#include "platform/system/eventpump.h"
#include "runtime/screen.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvela;
using Steady = std::chrono::steady_clock;

double tvseconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

std::string readfile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writefile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The programs are written for a million iterations; other counts replace that number.
std::string withcount(std::string text, long count) {
    const std::string million = "1000000", wanted = std::to_string(count);
    for (std::size_t at = text.find(million); at != std::string::npos; at = text.find(million, at + wanted.size()))
        text.replace(at, million.size(), wanted);
    return text;
}

// The window a program runs in, as bench/bare_qt_window.cpp makes it, so that its memory
// compares with that program's.
std::unique_ptr<QMainWindow> makewindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle("basic_bench");
    window->menuBar()->addMenu("&File")->addAction("E&xit", qApp, &QApplication::quit);
    window->setCentralWidget(new QPlainTextEdit(window.get()));
    window->resize(500, 350);
    return window;
}

// Speech and device sounds off; the screen is kept.
void quiet() {
    voiceallowed = false;
    orvelasounds = false;
}

// ---- The runner: one file in a process of its own -----------------------------------

int runner(const std::string& file, bool window) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "basic_bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QMainWindow> shown;
    if (window) {
        app = std::make_unique<QApplication>(argc, argv);
        shown = makewindow();
        shown->show();
        QCoreApplication::processEvents();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    quiet();
    const basic::Loaded loaded = basic::loadprogram(readfile(file));
    if (!loaded.program) {
        for (const auto& error : loaded.errors) std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    try {
        basic::runprogram(*loaded.program);
    } catch (const basic::BasicError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    shown.reset();
    return 0;
}

// ---- Processes ------------------------------------------------------------------------

long vmhwmKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

struct ProcessRun {
    bool ok = false;
    double seconds = 0;     // wall time
    double processor = 0;   // its processor time, user and system
    long peakKb = 0;  // with watchMemory: the highest VmHWM seen while it ran
    std::string output;
};

// Runs a command to its end with no input; its output goes to a file (a terminal would
// slow the peers down), read back to check that the program ran to its end. The peak
// memory is watched in /proc while the child runs: wait4's figure would hold this
// process's own peak, which a spawned child inherits.
ProcessRun runprocess(const std::vector<std::string>& command, const fs::path& outputFile, bool watchMemory = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ProcessRun run;
    pid_t pid = 0;
    const auto start = Steady::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = wait4(pid, &status, watchMemory ? WNOHANG : 0, &usage);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return run;
        if (watchMemory) {
            run.peakKb = std::max(run.peakKb, vmhwmKb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    run.seconds = secondsSince(start);
    run.processor = tvseconds(usage.ru_utime) + tvseconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.output = readfile(outputFile);
    return run;
}

bool installed(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// ---- The interpreters -----------------------------------------------------------------

struct Peer {
    std::string name;
    std::string extension;  // its own version of a program, when the dialect differs
    long count;             // iterations it runs
    std::string empty;      // an empty program
    std::function<std::vector<std::string>(const std::string&)> command;
    bool available = true;
    double emptySeconds = 0;    // wall time of the empty program's process
    double emptyProcessor = 0;  // and its processor time
};

std::string loadaverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

fs::path self() { return fs::read_symlink("/proc/self/exe"); }

// An output that shows the program ended normally: its last PRINT "E" and no error.
bool ranToEnd(const std::string& peer, const std::string& output) {
    if (peer == "Orvela") return true;  // its exit status says so
    const bool error = output.find("rror") != std::string::npos;
    return !error && output.find("\nE\n") != std::string::npos;
}

struct Result {
    std::optional<double> process;      // seconds, scaled to a million iterations
    std::optional<double> interpreter;  // seconds, scaled to a million iterations
};

std::string cell(const std::optional<double>& seconds) {
    char text[32];
    if (!seconds) return "       -";
    std::snprintf(text, sizeof text, "%8.3f", *seconds);
    return text;
}

std::string ratio(const std::optional<double>& a, const std::optional<double>& b) {
    char text[32];
    if (!a || !b || *b <= 0) return "-";
    std::snprintf(text, sizeof text, "%.2fx", *a / *b);
    return text;
}

// ---- Orvela in this process -----------------------------------------------------------

// The event pump the interpreter uses, counting its passes over the window events;
// with handle off they are skipped, for a run where no event is handled.
class CountingPump final : public EventPump {
public:
    explicit CountingPump(EventPump& real) : real_(real) {}
    bool handle = true;
    long passes = 0;
    double longestGapMs = 0;  // wall time between two passes
    void restart() {
        passes = 0;
        longestGapMs = 0;
        last_.reset();
    }
    void processPending() override {
        pass();
        if (handle) real_.processPending();
    }
    void waitUntil(const std::function<bool()>& done) override { real_.waitUntil(done); }
    void waitBriefly(int maxMs) override {
        pass();
        if (handle) real_.waitBriefly(maxMs);
    }
    void post(std::function<void()> task) override { real_.post(std::move(task)); }
    std::unique_ptr<Timer> createTimer() override { return real_.createTimer(); }

private:
    void pass() {
        ++passes;
        const auto now = Steady::now();
        if (last_) longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }
    EventPump& real_;
    std::optional<Steady::time_point> last_;
};

struct InProcessRun {
    bool ok = false;
    double seconds = 0;    // wall time
    double processor = 0;  // this thread's processor time, window events included
    std::string screen;
};

InProcessRun runhere(const basic::Program& program) {
    resetscreen();
    resetrun();
    InProcessRun run;
    const double processorBefore = bench::threadSeconds();
    const auto start = Steady::now();
    try {
        basic::runprogram(program);
        run.ok = true;
    } catch (const basic::BasicError& error) {
        std::printf("  error: %s\n", error.what());
    }
    run.seconds = secondsSince(start);
    run.processor = bench::threadSeconds() - processorBefore;
    for (const auto& line : screen().lines()) run.screen += line + "\n";
    return run;
}

// ---- The window while a program computes ------------------------------------------------

// A key event that carries the moment it was posted.
class TimedKey final : public QKeyEvent {
public:
    TimedKey() : QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"), posted(Steady::now()) {}
    Steady::time_point posted;
};

class KeyTarget final : public QPlainTextEdit {
public:
    std::vector<double> latenciesMs;
    bool running = false;
    Steady::time_point runEnded;
    // Keys posted more than 20 ms before the run ended that only the event loop after it handled.
    int afterRun = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (const auto* key = dynamic_cast<const TimedKey*>(event)) {
            if (running)
                latenciesMs.push_back(std::chrono::duration<double, std::milli>(Steady::now() - key->posted).count());
            else if (key->posted < runEnded - std::chrono::milliseconds(20))
                ++afterRun;
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// Posts a key to the target from another thread every 20 to 60 ms while it lives. The
// keyboard device the events name is made first, here: made by the first key event, in
// the other thread, it would belong to the wrong thread.
class KeyPoster {
public:
    explicit KeyPoster(QObject* target)
        : device_(QInputDevice::primaryKeyboard()),
          thread_([this, target] {
              std::mt19937 random(37);
              std::uniform_int_distribution<int> gap(20, 60);
              while (!stop_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
                  if (!stop_) QCoreApplication::postEvent(target, new TimedKey);
              }
          }) {}
    ~KeyPoster() {
        stop_ = true;
        thread_.join();
    }

private:
    const QInputDevice* device_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct Options {
    int rounds = 3;
    bool quick = false;
    std::string only;
    fs::path programs;
};

// The programs' folder: given, beside this source file, or in the source tree above the
// build folder that holds this executable.
fs::path findprograms(const fs::path& given) {
    if (!given.empty()) return given;
    std::vector<fs::path> tries;
    const fs::path source(__FILE__);
    if (source.is_absolute()) tries.push_back(source.parent_path() / "basic");
    for (fs::path dir = self().parent_path(); dir.has_relative_path(); dir = dir.parent_path())
        tries.push_back(dir / "bench" / "basic");
    tries.push_back(fs::current_path() / "bench" / "basic");
    for (const auto& dir : tries)
        if (fs::exists(dir / "BM1.bas")) return dir;
    return {};
}

// The bare window's peak memory once it has shown itself and settled.
long barewindowKb() {
    const fs::path bare = self().parent_path() / "bare_qt_window";
    if (!fs::exists(bare)) return 0;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(bare.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, bare.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long kb = vmhwmKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return kb;
}

int runbench(const Options& options) {
    const fs::path programs = findprograms(options.programs);
    if (programs.empty()) {
        std::fprintf(stderr, "bench/basic/ not found: give it with --programs DIR\n");
        return 2;
    }
    const fs::path root = programs.parent_path().parent_path();
    const long million = options.quick ? 100'000 : 1'000'000;
    const int rounds = options.quick ? 1 : options.rounds;

    char folderName[] = "/tmp/basic_bench-XXXXXX";
    if (!mkdtemp(folderName)) return 2;
    const fs::path folder = folderName;

    std::vector<Peer> peers = {
        {"Orvela", "", million, "10 END\n",
         [](const std::string& file) { return std::vector<std::string>{self().string(), "--run", file}; }},
        {"yabasic", ".yab", million, "end\n",
         [](const std::string& file) { return std::vector<std::string>{"yabasic", file}; }},
        {"bwbasic", ".bwb", million / 10, "10 END\n",
         [](const std::string& file) { return std::vector<std::string>{"bwbasic", file}; }},
    };
    for (auto& peer : peers) {
        if (peer.name != "Orvela" && !installed(peer.name.c_str())) {
            peer.available = false;
            std::printf("%s is not installed (apt-get install %s): its columns stay empty\n", peer.name.c_str(),
                        peer.name.c_str());
            continue;
        }
        const fs::path file = folder / ("empty-" + peer.name);
        writefile(file, peer.empty);
        double best = 1e9, bestProcessor = 1e9;
        for (int i = 0; i < 5; ++i) {
            const ProcessRun run = runprocess(peer.command(file.string()), folder / "output");
            if (!run.ok) {
                std::printf("%s: the empty program failed: %s\n", peer.name.c_str(), run.output.c_str());
                peer.available = false;
                break;
            }
            best = std::min(best, run.seconds);
            bestProcessor = std::min(bestProcessor, run.processor);
        }
        peer.emptySeconds = best;
        peer.emptyProcessor = bestProcessor;
    }

    std::vector<std::string> names = {"BM1", "BM2", "BM3", "BM4", "BM5", "BM6", "BM7", "BM8", "sieve"};
    if (!options.only.empty()) names = {options.only};

    std::printf("\nSeconds a million iterations take (bwbasic runs %ld, its times x%ld), best of %d round%s;"
                " load average %s\n",
                million / 10, 1'000'000 / (million / 10), rounds, rounds == 1 ? "" : "s", loadaverage().c_str());
    std::printf("%-8s|%-27s|%-27s| Orvela / yabasic | bwbasic /\n", "", "  process (wall time)", "  interpreter (processor)");
    std::printf("%-8s| %8s%9s%9s | %8s%9s%9s | %7s %8s | yabasic\n", "program", "Orvela", "yabasic", "bwbasic",
                "Orvela", "yabasic", "bwbasic", "process", "interp.");
    std::printf("%s\n", std::string(100, '-').c_str());

    std::map<std::string, std::map<std::string, Result>> results;
    bool ahead = true;
    for (const auto& name : names) {
        const std::string source = readfile(programs / (name + ".bas"));
        if (source.empty()) {
            std::printf("%-7s missing\n", name.c_str());
            continue;
        }
        auto& row = results[name];
        for (auto& peer : peers) {
            if (!peer.available) continue;
            fs::path own = programs / (name + peer.extension);
            const std::string text =
                withcount(peer.extension.empty() || !fs::exists(own) ? source : readfile(own), peer.count);
            const fs::path file = folder / (name + "-" + peer.name);
            writefile(file, text);
            const double scale = 1e6 / static_cast<double>(peer.count);
            Result& result = row[peer.name];
            double best = 1e9, bestProcessor = 1e9;
            bool failed = false;
            for (int r = 0; r < rounds && !failed; ++r) {
                const ProcessRun run = runprocess(peer.command(file.string()), folder / "output");
                if (!run.ok || !ranToEnd(peer.name, run.output)) {
                    std::printf("  %s failed on %s: %s\n", peer.name.c_str(), name.c_str(), run.output.c_str());
                    failed = true;
                }
                best = std::min(best, run.seconds);
                bestProcessor = std::min(bestProcessor, run.processor);
            }
            if (failed) continue;
            result.process = best * scale;
            if (peer.name != "Orvela") {
                result.interpreter = std::max(0.0, bestProcessor - peer.emptyProcessor) * scale;
                continue;
            }
            // Orvela's interpreter alone, here, handling the window's events as it runs.
            const basic::Loaded loaded = basic::loadprogram(text);
            if (!loaded.program) continue;
            double here = 1e9;
            for (int r = 0; r < rounds; ++r) {
                const InProcessRun run = runhere(*loaded.program);
                if (!run.ok) {
                    failed = true;
                    break;
                }
                if (name == "sieve" && peer.count == 1'000'000 && run.screen.find("78498") == std::string::npos) {
                    std::printf("  the sieve counted wrong: %s\n", run.screen.c_str());
                    failed = true;
                    break;
                }
                here = std::min(here, run.processor);
            }
            if (!failed) result.interpreter = here * scale;
        }
        const Result& orvela = row["Orvela"];
        const Result& yab = row["yabasic"];
        const Result& bwb = row["bwbasic"];
        if (!orvela.interpreter || !yab.interpreter || *orvela.interpreter >= *yab.interpreter) ahead = false;
        std::printf("%-8s| %s %s %s | %s %s %s | %7s %8s | %7s\n", name.c_str(), cell(orvela.process).c_str(),
                    cell(yab.process).c_str(), cell(bwb.process).c_str(), cell(orvela.interpreter).c_str(),
                    cell(yab.interpreter).c_str(), cell(bwb.interpreter).c_str(),
                    ratio(orvela.process, yab.process).c_str(), ratio(orvela.interpreter, yab.interpreter).c_str(),
                    ratio(bwb.interpreter, yab.interpreter).c_str());
        std::fflush(stdout);
    }
    std::printf("an empty program's process: ");
    for (const auto& peer : peers)
        if (peer.available)
            std::printf("%s %.3f s (processor %.3f s)  ", peer.name.c_str(), peer.emptySeconds, peer.emptyProcessor);
    std::printf("\nOrvela's interpreter ahead of yabasic on every program: %s (goal: yes)\n", ahead ? "yes" : "NO");

    // Loading the game listing.
    std::printf("\nLoading examples/logika.bas: ");
    const std::string logika = readfile(root / "examples" / "logika.bas");
    bool loadOk = true;
    if (logika.empty()) {
        std::printf("not there yet, skipped\n");
    } else {
        std::vector<double> ms;
        basic::Loaded loaded;
        for (int i = 0; i < 200; ++i) {
            const auto start = Steady::now();
            loaded = basic::loadprogram(logika);
            ms.push_back(secondsSince(start) * 1000);
        }
        loadOk = percentile(ms, 0.5) < 5;
        std::printf("%d lines, %zu load errors, median %.3f ms, worst %.3f ms of 200 (goal: under 5 ms)\n",
                    loaded.linecount, loaded.errors.size(), percentile(ms, 0.5), percentile(ms, 1));
    }

    // Peak memory of BM7 in a window, beside the bare window; and of each interpreter's
    // process without one.
    std::printf("\nPeak memory (VmHWM) running BM7:\n");
    {
        const std::string bm7 = readfile(programs / "BM7.bas");
        const fs::path file = folder / "BM7-memory";
        writefile(file, withcount(bm7, million));
        const ProcessRun windowed =
            runprocess({self().string(), "--run", file.string(), "--window"}, folder / "output", true);
        const long bare = barewindowKb();
        std::printf("  Orvela running BM7 in a shown window (offscreen): %6ld KB%s\n", windowed.peakKb,
                    windowed.ok ? "" : "  (the run failed)");
        std::printf("  the bare Qt window (offscreen):                   %6ld KB%s\n", bare,
                    bare ? "" : "  (bare_qt_window is not built beside this program)");
        if (bare) std::printf("  difference:                                      %+6ld KB\n", windowed.peakKb - bare);
        for (const auto& peer : peers) {
            if (!peer.available) continue;
            const fs::path own = programs / ("BM7" + peer.extension);
            writefile(file, withcount(peer.extension.empty() || !fs::exists(own) ? bm7 : readfile(own), peer.count));
            const ProcessRun run = runprocess(peer.command(file.string()), folder / "output", true);
            std::printf("  %-7s process, BM7 without a window:            %6ld KB\n", peer.name.c_str(), run.peakKb);
        }
    }

    // The window while BM7 computes. Processor time, this thread's, window events included:
    // what the other users of a shared machine take does not count as lost.
    const int eventRounds = std::max(rounds, 5);
    std::printf("\nThe window while BM7 computes %ld iterations (%d rounds each, best); load average %s\n",
                10 * million, eventRounds, loadaverage().c_str());
    bool responsive = true;
    {
        // Ten million iterations: a run long enough for some dozens of keys.
        const basic::Loaded loaded = basic::loadprogram(withcount(readfile(programs / "BM7.bas"), 10 * million));
        if (!loaded.program) {
            std::printf("  BM7 does not load\n");
            return 1;
        }
        KeyTarget window;
        window.resize(500, 350);
        window.show();
        window.setFocus();
        QCoreApplication::processEvents();
        CountingPump pump(eventPump());
        setEventPump(&pump);
        struct Best {
            double processor = 1e9, wall = 1e9;
            void take(const InProcessRun& run) {
                processor = std::min(processor, run.processor);
                wall = std::min(wall, run.seconds);
            }
        } off, on, offKeyed, keyed;
        long passesOn = 0, passesOnProcessor = 0;
        double longestGapMs = 0;
        for (int r = 0; r < eventRounds; ++r) {
            pump.handle = false;
            off.take(runhere(*loaded.program));
            pump.handle = true;
            pump.restart();
            const InProcessRun idle = runhere(*loaded.program);
            on.take(idle);
            passesOn = std::max(passesOn, static_cast<long>(static_cast<double>(pump.passes) / idle.seconds));
            passesOnProcessor =
                std::max(passesOnProcessor, static_cast<long>(static_cast<double>(pump.passes) / idle.processor));
            {
                // The keys' thread alone, its keys left for after the run: what it costs
                // the interpreter on a shared core is no cost of handling events.
                KeyPoster poster(&window);
                pump.handle = false;
                offKeyed.take(runhere(*loaded.program));
                pump.handle = true;
            }
            QCoreApplication::processEvents();
            {
                KeyPoster poster(&window);
                window.running = true;
                pump.restart();
                keyed.take(runhere(*loaded.program));
                longestGapMs = std::max(longestGapMs, pump.longestGapMs);
                window.running = false;
                window.runEnded = Steady::now();
            }
            QCoreApplication::processEvents();
        }
        setEventPump(nullptr);
        const double lostIdle = 100 * (on.processor - off.processor) / off.processor,
                     lostKeys = 100 * (keyed.processor - offKeyed.processor) / offKeyed.processor;
        std::printf("  no event handled:                %.3f s processor (%.3f s wall)\n", off.processor, off.wall);
        std::printf("  events handled, none arriving:   %.3f s processor (%.3f s wall)  %+.1f %%\n", on.processor,
                    on.wall, lostIdle);
        std::printf("  passes over the events: %ld a second of wall time, %ld a second of processor time\n", passesOn,
                    passesOnProcessor);
        std::printf("  keys arriving, none handled:     %.3f s processor (%.3f s wall)\n", offKeyed.processor,
                    offKeyed.wall);
        std::printf("  keys arriving and handled:       %.3f s processor (%.3f s wall)  %+.1f %%\n", keyed.processor,
                    keyed.wall, lostKeys);
        std::printf("  goal: under 5 %% lost to handling events\n");
        const auto& ms = window.latenciesMs;
        std::printf("  key posted -> its handler: %zu keys, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms"
                    " (goal: within 20 ms); %d left for after the run\n",
                    ms.size(), percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1), window.afterRun);
        std::printf("  longest time between two passes over the events, keys arriving: %.2f ms\n", longestGapMs);
        responsive = !ms.empty() && percentile(ms, 1) <= 20 && window.afterRun == 0 && lostIdle < 5 && lostKeys < 5;
    }
    fs::remove_all(folder);
    return ahead && loadOk && responsive ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string runFile;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--run" && more)
            runFile = argv[++i];
        else if (arg == "--window")
            window = true;
        else if (arg == "--rounds" && more)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--quick")
            options.quick = true;
        else if (arg == "--only" && more)
            options.only = argv[++i];
        else if (arg == "--programs" && more)
            options.programs = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--quick] [--only NAME] [--programs DIR]\n"
                         "       %s --run FILE [--window]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (!runFile.empty()) return runner(runFile, window);

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    quiet();
    return runbench(options);
}
