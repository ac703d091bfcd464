/*
 * Splits the process into a supervisor and the test. The supervisor becomes a child subreaper,
 * forks, and waits for the test's end or an alarm. Termination signals it receives are forwarded
 * to the test, and on the alarm it aborts and then kills the test. The process tree is rebuilt
 * from /proc on each look, so orphans the subreaper adopted are seen too. Whatever remains below
 * is asked to end, killed after three seconds, and reaped.
 */
#include "support/processtree.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvela::testing {

namespace {

// Set only by the SIGALRM handler and read by the wait loop, hence sig_atomic_t.
volatile sig_atomic_t timedOut = 0;
pid_t testProcess = 0;

void onAlarm(int) { timedOut = 1; }
void onEnd(int signal) {
    // Passed on to the test, whose end then ends the rest.
    if (testProcess > 0) ::kill(testProcess, signal);
}

struct Process {
    pid_t parent = 0;
    std::string name;
    char state = '?';
};

std::map<pid_t, Process> processes() {
    std::map<pid_t, Process> all;
    DIR* proc = ::opendir("/proc");
    if (!proc) return all;
    while (const dirent* entry = ::readdir(proc)) {
        // Non-numeric entries such as self parse to 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The name sits in parentheses and may itself hold spaces or ')', so the last ')' is used.
        // The state is two characters after it and the parent pid four after, as in "12 (a b) S 7
        // ...".
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
        Process process;
        process.name = line.substr(open + 1, close - open - 1);
        process.state = line[close + 2];
        process.parent = static_cast<pid_t>(std::atoi(line.c_str() + close + 4));
        all[pid] = process;
    }
    ::closedir(proc);
    return all;
}

// Every live process below this one.
std::vector<std::pair<pid_t, std::string>> below() {
    const auto all = processes();
    std::vector<std::pair<pid_t, std::string>> found;
    std::vector<pid_t> parents{::getpid()};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, process] : all) {
            if (process.parent != parent) continue;
            parents.push_back(pid);
            // Zombies are still walked for their children but are not listed, since they only wait
            // to be reaped.
            if (process.state != 'Z') found.emplace_back(pid, process.name);
        }
    }
    return found;
}

void reapAll() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Ends everything below: asked first, then killed; named on standard error.
void endBelow(const char* why) {
    auto left = below();
    if (left.empty()) return;
    for (const auto& [pid, name] : left) {
        std::fprintf(stderr, "%s: ending %s (%d)\n", why, name.c_str(), static_cast<int>(pid));
        ::kill(pid, SIGTERM);
    }
    const std::time_t until = std::time(nullptr) + 3;
    // Adopted children that end become zombies of this process; reaping them inside the loop
    // clears them from the table.
    while (!(left = below()).empty() && std::time(nullptr) < until) {
        reapAll();
        ::usleep(20000);
    }
    for (const auto& [pid, name] : left) ::kill(pid, SIGKILL);
    while (!below().empty()) {
        reapAll();
        ::usleep(20000);
    }
    reapAll();
}

}  // namespace

void superviseProcessTree(int timeoutSeconds) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t supervisor = ::getpid();
    testProcess = ::fork();
    if (testProcess < 0) return;  // no supervisor: the test runs all the same
    if (testProcess == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        // Ends with its supervisor, so a test killed from outside takes its test along.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the supervisor died between fork and the PDEATHSIG request, that signal would never
        // come, so the child checks its parent itself.
        if (::getppid() != supervisor) ::_exit(1);
        return;
    }
    struct sigaction onalarm {};
    onalarm.sa_handler = onAlarm;  // no SA_RESTART: the wait below returns at the alarm
    ::sigaction(SIGALRM, &onalarm, nullptr);
    struct sigaction onend {};
    onend.sa_handler = onEnd;
    onend.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &onend, nullptr);
    ::alarm(static_cast<unsigned>(timeoutSeconds));

    int status = 0;
    bool ended = false;
    while (!ended && !timedOut) {
        int any = 0;
        // Other pids are orphans adopted through the subreaper, and waiting reaps them. The alarm
        // interrupts this wait, and the loop then leaves through timedOut.
        const pid_t pid = ::waitpid(-1, &any, 0);
        if (pid == testProcess) {
            status = any;
            ended = true;
        } else if (pid < 0 && errno == ECHILD) {
            break;
        }
    }
    ::alarm(0);
    if (!ended) {
        std::fprintf(stderr, "the test ran out of its %d s\n", timeoutSeconds);
        ::kill(testProcess, SIGABRT);  // its stack in a core or the sanitizer's report
        ::usleep(500000);
        ::kill(testProcess, SIGKILL);
        ::waitpid(testProcess, &status, 0);
    }
    endBelow(ended ? "left running by the test" : "the test ran out of time");
    std::fflush(stderr);
    if (!ended) ::_exit(1);
    if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
    std::fprintf(stderr, "the test ended on signal %d\n", WTERMSIG(status));
    ::_exit(128 + WTERMSIG(status));
}

}  // namespace orvela::testing
