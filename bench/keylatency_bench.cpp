// From a key to its answer's first audible sample, through a private PipeWire as a desktop
// runs it (wireplumber, pipewire-pulse, a null sink as the default output), the sink's
// monitor recorded and each sample stamped on PipeWire's graph clock:
//  - the floor: a bare client writing a click to a stream it keeps open (10 ms asked for);
//  - OpenAL Soft in this process with the program's alsoft.conf, playing a click: the
//    device running, paused for over a second, and paused but resumed 10 ms before the
//    click, as a key going down resumes it now;
//  - the real program under Xvfb with the direct voice, keys through XTest held 10 ms:
//    the review's Down (and Up) and the game's answer to z (what was typed), warm (a
//    sound within the last second) and cold (over a second of quiet), from the press and
//    from the release; and its wake-ups a second while a key is held;
//  - holes: a looped note played for some seconds, idle and with every core kept busy.
// Usage: keylatency_bench [rounds] [--conf FILE] [--program]
//   FILE replaces the program's alsoft.conf; --program measures the program alone.
// Target: review Down heard within 45 ms of the release (median), warm and cold.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <pulse/simple.h>
#include <string>
#include <thread>
#include <vector>

#include "bench/soundserver.h"
#include "model/soundobjects.h"
#include "platform/audio/audiooutput.h"
#include "platform/audio/defaultwaves.h"
#include "platform/audio/soundahead.h"
#include "support/xsession.h"

namespace {

using bench::MonitorRecorder;
using bench::nowNs;
constexpr std::int64_t kMs = 1000000;

struct Figures {
    std::vector<double> ms;
    int missed = 0;
};

void report(const char* what, Figures f) {
    if (f.ms.empty()) {
        std::printf("  %-52s no measurement (%d missed)\n", what, f.missed);
        return;
    }
    std::sort(f.ms.begin(), f.ms.end());
    std::printf("  %-52s median %6.1f ms   worst %6.1f ms   (%zu rounds", what, f.ms[f.ms.size() / 2], f.ms.back(),
                f.ms.size());
    if (f.missed) std::printf(", %d missed", f.missed);
    std::printf(")\n");
}

// Waits until nothing has been heard for quietMs (and the recording has come that far).
bool waitForQuiet(const MonitorRecorder& rec, int quietMs, int timeoutMs = 30000) {
    const std::int64_t giveUp = nowNs() + std::int64_t(timeoutMs) * kMs;
    while (nowNs() < giveUp) {
        const std::int64_t until = rec.recordedUntilNs();
        if (until - rec.lastAudibleNs() >= std::int64_t(quietMs) * kMs && nowNs() - rec.lastAudibleNs() >= quietMs * kMs)
            return true;
        QThread::msleep(5);
    }
    return false;
}

// The first audible sample at or after from, waiting up to a second for it.
std::optional<std::int64_t> heardAfter(const MonitorRecorder& rec, std::int64_t from, int timeoutMs = 1000) {
    const std::int64_t giveUp = from + std::int64_t(timeoutMs) * kMs;
    while (true) {
        if (auto at = rec.firstAudibleAfter(from)) return at;
        if (rec.recordedUntilNs() > giveUp) return std::nullopt;
        QThread::msleep(2);
    }
}

// The floor: a client that keeps a stream open and writes a click instead of silence
// as soon as it is told to.
void benchFloor(const MonitorRecorder& rec, int rounds) {
    std::printf("bare client, a click written to an open stream (10 ms asked for):\n");
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(10000, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* client =
        pa_simple_new(nullptr, "orvela-floor", PA_STREAM_PLAYBACK, nullptr, "click", &spec, nullptr, &attr, &error);
    if (!client) {
        std::printf("  cannot connect: %d\n", error);
        return;
    }
    std::atomic<bool> click{false}, done{false};
    std::thread writer([&] {
        std::vector<std::int16_t> chunk(2 * 96);   // 2 ms
        while (!done) {
            std::fill(chunk.begin(), chunk.end(), 0);
            if (click.exchange(false))
                for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = (i / 8) % 2 ? 16000 : -16000;
            pa_simple_write(client, chunk.data(), chunk.size() * sizeof(std::int16_t), nullptr);
        }
    });
    Figures f;
    for (int i = 0; i < rounds; ++i) {
        waitForQuiet(rec, 300);
        const std::int64_t at = nowNs();
        click = true;
        if (auto heard = heardAfter(rec, at))
            f.ms.push_back(double(*heard - at) / kMs);
        else
            ++f.missed;
    }
    done = true;
    writer.join();
    pa_simple_free(client);
    report("click", f);
}

// OpenAL Soft in this process, the program's own layer over it.
void benchOpenAl(const MonitorRecorder& rec, int rounds) {
    std::printf("OpenAL Soft with the program's configuration, a click:\n");
    orvela::createsoundobjects();
    orvela::wavelist->items().load(orvela::defaultWaves());
    auto& click = orvela::wavelist->items().find("click16");
    auto output = orvela::AudioOutput::acquire();
    click.play(false);   // makes the context
    Figures warm, cold, ahead, aheadFromPlay;
    for (int i = 0; i < rounds; ++i) {
        waitForQuiet(rec, 300);
        std::int64_t at = nowNs();
        click.play(false);
        if (auto heard = heardAfter(rec, at)) warm.ms.push_back(double(*heard - at) / kMs); else ++warm.missed;

        waitForQuiet(rec, 300);
        while (output->mixing()) QThread::msleep(10);
        at = nowNs();
        click.play(false);
        if (auto heard = heardAfter(rec, at)) cold.ms.push_back(double(*heard - at) / kMs); else ++cold.missed;

        waitForQuiet(rec, 300);
        while (output->mixing()) QThread::msleep(10);
        at = nowNs();
        orvela::soundahead();
        QThread::usleep(10000);
        const std::int64_t played = nowNs();
        click.play(false);
        if (auto heard = heardAfter(rec, at)) {
            ahead.ms.push_back(double(*heard - at) / kMs);
            aheadFromPlay.ms.push_back(double(*heard - played) / kMs);
        } else {
            ++ahead.missed;
        }
    }
    report("device running", warm);
    report("device paused over a second", cold);
    report("paused, resumed 10 ms ahead: from the resume", ahead);
    report("paused, resumed 10 ms ahead: from the play", aheadFromPlay);
    output.reset();
    orvela::releasesoundobjects();
}

// A looped note for a few seconds; with load, every core is kept busy meanwhile.
void benchHoles(MonitorRecorder& rec, bool load) {
    std::atomic<bool> done{false};
    std::vector<std::thread> spinners;
    if (load)
        for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
            spinners.emplace_back([&] {
                volatile double x = 1;
                while (!done) x = std::sqrt(x + 1.0);
            });
    orvela::createsoundobjects();
    orvela::wavelist->items().load(orvela::defaultWaves());
    auto& note = orvela::wavelist->items().find("snd11");
    note.setLooped(true);
    note.setFrequency(25600);
    note.play(false);
    QThread::msleep(500);
    const std::int64_t from = nowNs();
    QThread::msleep(8000);
    const std::int64_t to = nowNs() - 200 * kMs;
    note.stop();
    orvela::releasesoundobjects();
    done = true;
    for (auto& t : spinners) t.join();
    QThread::msleep(300);
    const auto holes = rec.holes(from, to, 2 * kMs);
    std::int64_t longest = 0;
    for (auto h : holes) longest = std::max(longest, h);
    std::printf("  looped note, 8 s%-35s %zu holes of 2 ms or more, longest %.1f ms\n",
                load ? ", every core busy:" : ", machine otherwise idle:", holes.size(), double(longest) / kMs);
}

// Keys through XTest on the test's own display.
class Keyboard {
public:
    explicit Keyboard(const QString& display) : dpy_(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~Keyboard() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ready() const { return dpy_ != nullptr; }
    Display* display() const { return dpy_; }
    // Presses and releases the key 10 ms apart; returns the times of both.
    std::pair<std::int64_t, std::int64_t> tap(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        const std::int64_t down = nowNs();
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XFlush(dpy_);
        QThread::usleep(10000);
        const std::int64_t up = nowNs();
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XFlush(dpy_);
        return {down, up};
    }

private:
    Display* dpy_;
};

// Context switches of each thread of pid (its wake-ups), by thread id, with its name.
std::map<QString, std::pair<QString, long>> switches(qint64 pid) {
    std::map<QString, std::pair<QString, long>> counts;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + "/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        auto& count = counts[tid];
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) count.first = QString::fromUtf8(line.mid(5).trimmed());
            if (line.contains("ctxt_switches:")) count.second += line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return counts;
}

// Wake-ups a second of the program over seconds: the whole, and the busiest threads.
QString wakeups(qint64 pid, int seconds) {
    const auto before = switches(pid);
    QThread::msleep(1000 * seconds);
    const auto after = switches(pid);
    std::map<QString, double> byName;
    double total = 0;
    for (const auto& [tid, count] : after) {
        const auto was = before.find(tid);
        const double rate = double(count.second - (was == before.end() ? 0 : was->second.second)) / seconds;
        byName[count.first] += rate;
        total += rate;
    }
    QString text = QString::number(total, 'f', 1) + " (";
    for (const auto& [name, rate] : byName)
        if (rate >= 1) text += QString("%1 %2, ").arg(name).arg(rate, 0, 'f', 1);
    return text.left(text.size() - (text.endsWith(", ") ? 2 : 0)) + ")";
}

struct Measured {
    Figures fromPress, fromRelease;
};

void measureTap(const MonitorRecorder& rec, Keyboard& keys, KeySym sym, Measured& m) {
    const auto [down, up] = keys.tap(sym);
    if (auto heard = heardAfter(rec, down)) {
        m.fromPress.ms.push_back(double(*heard - down) / kMs);
        m.fromRelease.ms.push_back(double(*heard - up) / kMs);
    } else {
        ++m.fromPress.missed;
        ++m.fromRelease.missed;
    }
}

void benchProgram(const bench::SoundServer& server, MonitorRecorder& rec, int rounds, const QString& conf) {
    std::printf("the program, the direct voice, keys held 10 ms:\n");
    orvela::testing::XSession x;
    if (!x.ready()) {
        std::printf("  Xvfb with openbox did not start\n");
        return;
    }
    Keyboard keys(x.display());
    QTemporaryDir dir;
    QFile ini(dir.filePath("orvela.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return;
    // Sounds off: the game waits without its own sounds, so an answer is its voice alone.
    // No Braille display: looking for brltty every three seconds would wake the game's wait.
    ini.write("[voice]\nvoiceallowed=1\nSAPI5=0\n[sounds]\norvelasounds=0\n[braille]\ndisplay=0\n");
    ini.close();
    QProcessEnvironment env = server.environment();
    env.insert("ALSOFT_DRIVERS", "pulse");
    if (!conf.isEmpty()) env.insert("ALSOFT_CONF", conf);
    orvela::testing::OrvelaRun orvela(x, dir.path(), env);
    const QString window = x.waitForWindow("Orvela Basicu");
    if (window.isEmpty() || !keys.ready()) {
        std::printf("  the window did not appear\n");
        return;
    }
    x.xdotool({"windowactivate", "--sync", window});
    // What the running device costs: the window alone, then a key held down (the server
    // repeats it), which keeps the device running.
    const qint64 pid = orvela.process().processId();
    QThread::msleep(2500);
    const QString idle = wakeups(pid, 4);
    const KeyCode shift = XKeysymToKeycode(keys.display(), XK_Shift_L);
    const KeyCode letter = XKeysymToKeycode(keys.display(), XK_x);
    XTestFakeKeyEvent(keys.display(), letter, True, CurrentTime);
    XFlush(keys.display());
    QThread::msleep(1000);
    const QString heldLetter = wakeups(pid, 4);
    XTestFakeKeyEvent(keys.display(), letter, False, CurrentTime);
    XFlush(keys.display());
    QThread::msleep(2500);
    XTestFakeKeyEvent(keys.display(), shift, True, CurrentTime);
    XFlush(keys.display());
    QThread::msleep(1000);
    const QString heldShift = wakeups(pid, 4);
    XTestFakeKeyEvent(keys.display(), shift, False, CurrentTime);
    XFlush(keys.display());
    std::printf("  wake-ups a second, by thread:\n    the window alone   %s\n    a letter held      %s\n"
                "    Shift held         %s\n",
                qPrintable(idle), qPrintable(heldLetter), qPrintable(heldShift));
    QThread::msleep(500);
    x.xdotool({"key", "ctrl+s"});
    // The title and the first question, then the game waits.
    if (!heardAfter(rec, nowNs(), 15000)) {
        std::printf("  the game said nothing\n");
        return;
    }
    waitForQuiet(rec, 1500);

    // The review opens on Down (its notes and its name), then reads a line at each
    // Down or Up: the first two lines of the game's text, in turn.
    keys.tap(XK_Down);
    waitForQuiet(rec, 1500);
    Measured downWarm, downCold, upWarm, upCold;
    for (int i = 0; i < rounds; ++i) {
        waitForQuiet(rec, 1500);
        measureTap(rec, keys, XK_Down, downCold);
        waitForQuiet(rec, 250);
        measureTap(rec, keys, XK_Up, upWarm);
        waitForQuiet(rec, 1500);
        measureTap(rec, keys, XK_Up, upCold);   // at the top: the edge
        waitForQuiet(rec, 250);
        measureTap(rec, keys, XK_Down, downWarm);
        waitForQuiet(rec, 250);
        keys.tap(XK_Up);
        rec.forgetBefore(nowNs() - 5000 * kMs);
    }
    report("review Down, warm: from the press", downWarm.fromPress);
    report("review Down, warm: from the release", downWarm.fromRelease);
    report("review Down, cold: from the press", downCold.fromPress);
    report("review Down, cold: from the release", downCold.fromRelease);
    report("review Up, warm: from the release", upWarm.fromRelease);
    report("review Up, cold: from the release", upCold.fromRelease);
    waitForQuiet(rec, 300);
    keys.tap(XK_Escape);
    waitForQuiet(rec, 1500);

    // The game: no codes, no rules, three numbers and a guess; then, at the choice after
    // its verdict, z, which the game answers by saying what was typed (at the key's
    // release, as the review).
    for (KeySym sym : {XK_e, XK_e, XK_3, XK_1, XK_2, XK_3}) {
        const auto [down, up] = keys.tap(sym);
        const auto heard = heardAfter(rec, down, 3000);
        waitForQuiet(rec, 1500);
        if (getenv("KEYLATENCY_VERBOSE"))
            std::printf("    %s: heard after %.0f ms, quiet after %.0f ms\n", XKeysymToString(sym),
                        heard ? double(*heard - down) / kMs : -1.0, double(rec.lastAudibleNs() - down) / kMs);
    }
    Measured answerWarm, answerCold;
    for (int i = 0; i < 2 * rounds; ++i) {
        const bool cold = i % 2 == 0;
        // Warm: past the half-second pauses of the replay, within the second before a pause.
        waitForQuiet(rec, cold ? 1500 : 700);
        measureTap(rec, keys, XK_z, cold ? answerCold : answerWarm);
        rec.forgetBefore(nowNs() - 5000 * kMs);
    }
    report("game answer, warm: from the press", answerWarm.fromPress);
    report("game answer, warm: from the release", answerWarm.fromRelease);
    report("game answer, cold: from the press", answerCold.fromPress);
    report("game answer, cold: from the release", answerCold.fromRelease);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("ORVELA_RUN_DIR", ORVELA_RUN_DIR, 0);
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as soon as it is known
    int rounds = 15;
    QString conf;
    bool programOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--program")
            programOnly = true;
        else if (arg == "--conf" && i + 1 < argc)
            conf = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    bench::SoundServer server;
    if (!server.ready()) {
        std::printf("PipeWire, wireplumber or pipewire-pulse did not start\n");
        return 1;
    }
    bench::MonitorRecorder rec(server);
    if (!rec.ready()) {
        std::printf("the sink's monitor cannot be recorded\n");
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "pulse", 1);
    setenv("ALSOFT_CONF", (conf.isEmpty() ? QString(ORVELA_RUN_DIR "/alsoft.conf") : conf).toLocal8Bit().constData(), 1);
    if (!programOnly) {
        benchFloor(rec, rounds);
        benchOpenAl(rec, rounds);
        std::printf("holes in a looped note through OpenAL Soft:\n");
        benchHoles(rec, false);
        benchHoles(rec, true);
    }
    benchProgram(server, rec, rounds, conf);
    return 0;
}
