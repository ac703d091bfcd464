// Wake-ups a second of the real program, every thread counted (its context switches,
// from /proc/PID/task/*/status), under Xvfb with openbox, OpenAL Soft's null output and
// a private recording speech daemon, in three states:
//   the main window with nothing running                 target <= 2 a second
//   the game waiting for a key, device sounds off         target <= 20 a second
//   the game waiting for a key, device sounds on          target <= 300 a second
// (with the sounds on the null output alone wakes some 200 times a second at its 10 ms
// period). Each state runs in a fresh program; each thread's share is listed by name.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/speechdaemon.h"
#include "support/xsession.h"

namespace {

constexpr int kSettleMs = 2500;   // longer than the sound device's wait before it pauses
constexpr int kMeasureMs = 5000;

struct ThreadCount {
    std::string name;
    long switches = 0;
};

// Voluntary and involuntary switches of each thread of pid, by thread id.
std::map<int, ThreadCount> countSwitches(qint64 pid) {
    std::map<int, ThreadCount> counts;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream status(tasks.filePath(tid + "/status").toStdString());
        ThreadCount count;
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) count.name = line.substr(line.find_first_not_of(" \t", 5));
            if (line.find("ctxt_switches:") != std::string::npos)
                count.switches += std::stol(line.substr(line.find(':') + 1));
        }
        counts[tid.toInt()] = count;
    }
    return counts;
}

// Prints each thread's wake-ups a second over the measuring time and returns the sum.
double report(const char* state, qint64 pid, double target) {
    const auto before = countSwitches(pid);
    QThread::msleep(kMeasureMs);
    const auto after = countSwitches(pid);
    const double seconds = kMeasureMs / 1000.0;
    double total = 0;
    std::printf("%s\n", state);
    for (const auto& [tid, count] : after) {
        const auto was = before.find(tid);
        const long switches = count.switches - (was == before.end() ? 0 : was->second.switches);
        total += static_cast<double>(switches) / seconds;
        std::printf("    %-16s %7d %8.1f /s%s\n", count.name.c_str(), tid, static_cast<double>(switches) / seconds,
                    was == before.end() ? " (new)" : "");
    }
    for (const auto& [tid, count] : before)
        if (!after.count(tid)) std::printf("    %-16s %7d  ended while measured\n", count.name.c_str(), tid);
    std::printf("  whole process: %.1f wake-ups a second (target <= %.0f)\n\n", total, target);
    return total;
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
}

struct State {
    const char* name;
    const char* settings;
    bool startGame;
    double target;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("ORVELA_RUN_DIR", ORVELA_RUN_DIR, 0);
    QCoreApplication app(argc, argv);
    orvela::testing::XSession x;
    orvela::testing::RecordingSpeechDaemon speechd;
    if (!x.ready() || !speechd.ready()) {
        std::printf("Xvfb with openbox or the speech daemon did not start\n");
        return 1;
    }
    const State states[] = {
        {"main window, nothing running", "[Voice]\nsapi5=1\n", false, 2},
        {"game waiting for a key, device sounds off", "[Voice]\nsapi5=1\n[sounds]\norvelasounds=0\n", true, 20},
        {"game waiting for a key, device sounds on", "[Voice]\nsapi5=1\n[sounds]\norvelasounds=1\n", true, 300},
    };
    const QString question = QString::fromUtf8("keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.").simplified();
    bool met = true;
    for (const State& state : states) {
        QTemporaryDir dir;
        writeFile(dir.filePath("orvela.ini"), state.settings);
        QProcessEnvironment env;
        env.insert("SPEECHD_ADDRESS", speechd.address());
        const qsizetype spokenBefore = speechd.spoken().size();
        orvela::testing::OrvelaRun orvela(x, dir.path(), env);
        const QString window = x.waitForWindow("Orvela Basicu");
        if (window.isEmpty()) {
            std::printf("%s: the window did not appear\n", state.name);
            return 1;
        }
        if (state.startGame) {
            x.xdotool({"windowactivate", "--sync", window});
            x.xdotool({"key", "ctrl+s"});
            if (speechd.waitForSpoken(question, spokenBefore) < 0) {
                std::printf("%s: the game did not ask its first question\n", state.name);
                return 1;
            }
        }
        QThread::msleep(kSettleMs);
        met = report(state.name, orvela.process().processId(), state.target) <= state.target && met;
    }
    return met ? 0 : 1;
}
