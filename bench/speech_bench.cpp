// How fast speech and sounds start and fall silent, measured in one run:
//  - espeak-ng: a text handed over to its first audio handed to OpenAL, a cut-off (what
//    stopspeech calls) to the first silent sample the shared output mixes, and to the
//    text's end on the main thread;
//  - SOUND: a key ending a long note to the first silent sample the output mixes;
//  - speech-dispatcher (a private daemon with its espeak-ng module, audio to ALSA's null
//    device), through the desktop speech client: a short text handed over to its end, and
//    a cut-off of a long text to the end of a short one handed over after it.
// The output is mixed in memory one device period at a time, paced like a sound card; the
// period is the one the program's alsoft.conf gives, or --period FRAMES.
// Target: at most 20 ms from the call to silence at the output.
// Prints the median and the worst of each over the rounds.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/settings.h"
#include "model/soundobjects.h"
#include "bench/renderedoutput.h"
#include "platform/files/codec.h"
#include "platform/audio/defaultwaves.h"
#include "platform/speechengines/desktopspeech.h"
#include "platform/speechengines/espeakengine.h"
#include "platform/system/eventpump.h"
#include "runtime/soundcommands.h"
#include "support/waituntil.h"

namespace {

using namespace orvela;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 10;
const char* const kSentence = "Dobrý deň, toto je skúška rýchlosti hlasu, ktorá trvá niekoľko sekúnd.";

using testing::pumpUntil;

void report(const char* what, std::vector<double> values) {
    if (values.empty()) {
        std::printf("  %-48s no measurement\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-48s median %7.1f ms   worst %7.1f ms   (%zu rounds)\n", what, values[values.size() / 2],
                values.back(), values.size());
}

void benchEspeak(bench::RenderedOutput& output) {
    std::printf("espeak-ng through OpenAL:\n");
    struct Marks {
        std::atomic<bool> firstQueued{false};
        std::atomic<bool> silent{false};
        Clock::time_point queuedAt, silentAt;
    } marks;
    auto trace = std::make_shared<tts::AudioTrace>();
    trace->onQueued = [&](std::size_t, int) {
        if (!marks.firstQueued.exchange(true)) marks.queuedAt = Clock::now();
    };
    trace->onSilent = [&] {
        marks.silentAt = Clock::now();
        marks.silent = true;
    };
    tts::setAudioTrace(trace);

    tts::Engine& engine = tts::espeakEngine();
    const auto destination = engine.openOutput();
    if (!destination || engine.voices().empty()) {
        std::printf("  no OpenAL device or no espeak-ng voices\n");
        return;
    }
    // The first voice: Slovak.
    auto voice = engine.open(engine.voices().front().id, destination);

    const std::string text = codec::utf8ToCp1250(kSentence);
    std::vector<double> toFirstAudio, toSilence, toHeardSilence, toEnd;
    for (int round = 0; round < kRounds; ++round) {
        marks.firstQueued = false;
        marks.silent = false;
        bool ended = false;
        Clock::time_point endedAt;
        const auto start = Clock::now();
        voice->say(text, [&](tts::TextEnd) {
            ended = true;
            endedAt = Clock::now();
        });
        if (!pumpUntil([&] { return marks.firstQueued.load(); }, 5000, 1)) continue;
        toFirstAudio.push_back(std::chrono::duration<double, std::milli>(marks.queuedAt - start).count());
        QThread::msleep(300);
        eventPump().processPending();
        const std::size_t framesAtReset = output.frames();
        const auto reset = Clock::now();
        voice->cutoff();
        if (!pumpUntil([&] { return ended && marks.silent; }, 5000, 1)) continue;
        QThread::msleep(60);
        if (const auto heard = output.msToSilence(reset, framesAtReset)) toHeardSilence.push_back(*heard);
        toSilence.push_back(std::chrono::duration<double, std::milli>(marks.silentAt - reset).count());
        toEnd.push_back(std::chrono::duration<double, std::milli>(endedAt - reset).count());
    }
    report("say -> first audio handed to OpenAL", toFirstAudio);
    report("cutoff -> source silent", toSilence);
    report("cutoff -> first silent sample mixed", toHeardSilence);
    report("cutoff -> text ended on the main thread", toEnd);
    voice.reset();
    tts::setAudioTrace(nullptr);
}

void benchSound(bench::RenderedOutput& output) {
    std::printf("SOUND through OpenAL:\n");
    createsoundobjects();
    wavelist->items().load(defaultWaves());
    orvelasounds = true;
    std::vector<double> toHeardSilence;
    for (int round = 0; round < kRounds; ++round) {
        std::size_t framesAtKey = 0;
        Clock::time_point key;
        // What the main window's key handler does to a SOUND that is playing.
        QTimer::singleShot(300, [&] {
            framesAtKey = output.frames();
            key = Clock::now();
            soundplaying = false;
            soundtimer().setEnabled(false);
        });
        sound({400}, 5000, 1);
        QThread::msleep(60);
        if (const auto heard = output.msToSilence(key, framesAtKey)) toHeardSilence.push_back(*heard);
    }
    report("key ending a SOUND -> first silent sample mixed", toHeardSilence);
    releasesoundobjects();
}

// A private daemon speaking through its espeak-ng module into ALSA's null device.
class Daemon {
public:
    Daemon() {
        const QString conf = dir_.filePath("conf");
        QDir().mkpath(conf + "/modules");
        QFile::copy("/etc/speech-dispatcher/modules/espeak-ng.conf", conf + "/modules/espeak-ng.conf");
        QFile settings(conf + "/speechd.conf");
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QString("LogDir \"%1\"\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                                   "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                   "DefaultModule espeak-ng\nDefaultLanguage \"sk\"\n")
                               .arg(dir_.filePath("log"))
                               .toUtf8());
        settings.close();
        QDir().mkpath(dir_.filePath("log"));
        const QString socket = dir_.filePath("speechd.sock");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CACHE_HOME", dir_.filePath("cache"));
        process_.setProcessEnvironment(environment);
        process_.start("speech-dispatcher", {"-s", "-C", conf, "-c", "unix_socket", "-S", socket, "-t", "0", "-P",
                                             dir_.filePath("speechd.pid")});
        if (!process_.waitForStarted(5000)) return;
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(socket) && clock.elapsed() < 10000) QThread::msleep(20);
        ready_ = QFile::exists(socket);
        qputenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).toUtf8());
    }
    ~Daemon() {
        qunsetenv("SPEECHD_ADDRESS");
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    bool ready() const { return ready_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool ready_ = false;
};

void benchSpeechDispatcher() {
    std::printf("speech-dispatcher (private daemon, espeak-ng module):\n");
    Daemon daemon;
    if (!daemon.ready()) {
        std::printf("  the daemon did not start\n");
        return;
    }
    const auto service = desktopspeech::open({});
    // Hands text over and returns when it has ended, with how long that took; none when
    // it did not end spoken.
    auto spoken = [&](const std::string& text) -> std::optional<double> {
        bool ended = false;
        desktopspeech::TextEnd how = desktopspeech::TextEnd::failed;
        const auto start = Clock::now();
        service->say(text, false, [&](desktopspeech::TextEnd end) {
            ended = true;
            how = end;
        });
        if (!pumpUntil([&] { return ended; }, 30000, 1) || how != desktopspeech::TextEnd::spoken) return std::nullopt;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    // Long enough that a text is still going at the cut-off even where the daemon's null
    // output does not pace the audio.
    std::string text;
    for (int i = 0; i < 30; ++i) text += codec::utf8ToCp1250(kSentence) + " ";
    std::vector<double> shortText, afterCutoff;
    for (int round = 0; round < kRounds; ++round) {
        if (const auto ms = spoken("ahoj")) shortText.push_back(*ms);
        service->say(text, false, {});
        QThread::msleep(300);
        eventPump().processPending();
        service->cancel();
        if (const auto ms = spoken("ahoj")) afterCutoff.push_back(*ms);
    }
    if (!service->answering()) std::printf("  the service does not answer\n");
    report("short text handed over -> its end", shortText);
    report("cut-off of a long text -> end of the next short", afterCutoff);
}

}  // namespace

// The frames a period of the program's own device holds, as its alsoft.conf sets them.
int devicePeriod(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--period") return std::atoi(argv[i + 1]);
    setenv("ALSOFT_CONF", ORVELA_RUN_DIR "/alsoft.conf", 0);
    return AudioOutput::acquire()->periodFrames();
}

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    QCoreApplication app(argc, argv);
    const int period = devicePeriod(argc, argv);
    std::printf("device period: %d frames = %.1f ms at %d Hz\n", period, 1000.0 * period / bench::RenderedOutput::kRate,
                bench::RenderedOutput::kRate);
    {
        bench::RenderedOutput output(period);
        benchEspeak(output);
        benchSound(output);
    }
    benchSpeechDispatcher();
    return 0;
}
