/*
 * Runs a real speech-dispatcher against a generated configuration whose only module appends each
 * text it receives as a line to a file and then sleeps. Tests can thus read what was spoken and
 * how long it took. start waits for the socket and sends one warm-up text, whose record is then
 * deleted; spoken and waitForSpoken poll that file. kill, stop and resume signal the pid read from
 * the daemon's pid file, not the QProcess.
 */
#include "support/speechdaemon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

namespace orvela::testing {

namespace {

const char* const kModuleConf = R"(GenericExecuteSynth "echo \'$DATA\' >> $SPOKEN && sleep $SECONDS"
AddVoice "sk" "male1" "rec"
AddVoice "cs" "male1" "rec"
AddVoice "en" "male1" "rec"
AddVoice "c" "male1" "rec"
GenericLanguage "sk" "slovak" "utf-8"
GenericLanguage "cs" "czech" "utf-8"
GenericLanguage "en" "english" "utf-8"
GenericLanguage "c" "c" "utf-8"
DefaultVoice "rec"
)";

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
}

}  // namespace

RecordingSpeechDaemon::RecordingSpeechDaemon(int msPerText, bool startNow) {
    const QString conf = dir_.filePath("conf");
    QDir().mkpath(conf + "/modules");
    QDir().mkpath(dir_.filePath("log"));
    const QString module = QString::fromUtf8(kModuleConf)
                               .replace("$SPOKEN", spokenPath())
                               .replace("$SECONDS", QString::number(msPerText / 1000.0));
    // Both copies hold the same text, with the file path and delay already substituted.
    writeFile(conf + "/rec.conf", module);
    writeFile(conf + "/modules/rec.conf", module);
    // The module makes no sound, but the daemon insists on an audio output: ALSA's null device.
    writeFile(conf + "/speechd.conf",
              QString("LogDir \"%1\"\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                      "AddModule \"rec\" \"sd_generic\" \"rec.conf\"\nDefaultModule rec\n")
                  .arg(dir_.filePath("log")));
    if (startNow) start();
}

bool RecordingSpeechDaemon::start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the daemon's cache into the temporary folder, away from the user's.
    environment.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The pid file named here is what pid() reads later.
    daemon_.start("speech-dispatcher", {"-s", "-C", dir_.filePath("conf"), "-c", "unix_socket", "-S", socketPath(),
                                        "-t", "0", "-P", dir_.filePath("speechd.pid")});
    if (!daemon_.waitForStarted(5000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(socketPath()) && waited.elapsed() < 10000) QThread::msleep(20);
    // ready_ needs both the socket and a warm-up text that spd-say reported done within its wait.
    ready_ = QFile::exists(socketPath()) && warmUp();
    return ready_;
}

qint64 RecordingSpeechDaemon::pid() const {
    QFile file(dir_.filePath("speechd.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

void RecordingSpeechDaemon::kill() {
    if (const qint64 id = pid(); id > 0) ::kill(static_cast<pid_t>(id), SIGKILL);
    daemon_.waitForFinished(5000);
    ready_ = false;
}

bool RecordingSpeechDaemon::stop() {
    const qint64 id = pid();
    // Freezes the daemon so clients go unanswered until resume. Returns false when no pid file
    // could be read or the signal failed.
    return id > 0 && ::kill(static_cast<pid_t>(id), SIGSTOP) == 0;
}

void RecordingSpeechDaemon::resume() {
    if (const qint64 id = pid(); id > 0) ::kill(static_cast<pid_t>(id), SIGCONT);
}

RecordingSpeechDaemon::~RecordingSpeechDaemon() {
    resume();  // a stopped daemon would not see its ending signal
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
}

QStringList RecordingSpeechDaemon::spoken() const {
    QFile file(spokenPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList texts;
    // Empty lines are dropped and each kept line is folded, so texts compare like those built by
    // gametranscript's u().
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        texts << line.simplified();
    return texts;
}

qsizetype RecordingSpeechDaemon::waitForSpoken(const QString& text, qsizetype after, int timeoutMs) const {
    QElapsedTimer waited;
    waited.start();
    do {
        // The whole file is reread on each poll, every 50 ms. The index is into spoken() searched
        // from after, and -1 means timeoutMs passed without the text.
        const qsizetype at = spoken().indexOf(text, after);
        if (at >= 0) return at;
        QThread::msleep(50);
    } while (waited.elapsed() < timeoutMs);
    return -1;
}

// A fresh daemon may drop its very first text: one is spoken before the test begins.
bool RecordingSpeechDaemon::warmUp() {
    QProcess say;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SPEECHD_ADDRESS", "unix_socket:" + socketPath());
    say.setProcessEnvironment(environment);
    say.start("spd-say", {"-w", "warm"});
    const bool said = say.waitForFinished(15000) && say.exitCode() == 0;
    if (!said) say.kill();
    // Removing the warm-up record lets spoken() start empty for the test.
    QFile::remove(spokenPath());
    return said;
}

}  // namespace orvela::testing
