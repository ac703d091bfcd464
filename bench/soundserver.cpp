/*
 * Starts a private PipeWire stack (pipewire, wireplumber and pipewire-pulse) on its own dbus
 * session bus and temporary runtime folder, then uses pactl to make a null sink the default. The
 * recorder points this process at that stack and opens a capture stream on the sink. Each graph
 * cycle's per-frame peaks are stored under a mutex with the cycle's clock time, for queries from
 * other threads. The server must be built and ready before a recorder, whose constructor copies
 * the server's environment into this process before pw_init.
 */
#include "bench/soundserver.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pipewire/pipewire.h>
#include <spa/node/io.h>
#include <spa/param/audio/format-utils.h>

namespace bench {

// Steady-clock nanoseconds, the unit every time the recorder returns is given in.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// A missing or finished process is a no-op, so this also serves a constructor that stopped early.
// Otherwise it asks politely, waits 3 s, then kills and waits 2 s more.
void stopProcess(std::unique_ptr<QProcess>& process) {
    if (!process || process->state() == QProcess::NotRunning) return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

QString pulseSocket(const QString& runtime) { return runtime + "/pulse/native"; }

}  // namespace

SoundServer::SoundServer() {
    // Each early return below leaves ready_ false; whatever was already started is stopped by the
    // destructor.
    if (!runtime_.isValid()) return;
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess bus;
    // The daemon forks, so this waits only for the parent. The first output line is taken as the
    // bus address and the second as the child's pid, which is kept so the destructor can signal
    // it.
    bus.start("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    if (!bus.waitForFinished(5000)) return;
    const QStringList lines = QString::fromUtf8(bus.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2) return;
    bus_ = lines[0].trimmed();
    busPid_ = lines[1].trimmed().toLongLong();
    if (!start("pipewire", pipewire_)) return;
    QThread::msleep(300);
    if (!start("wireplumber", wireplumber_) || !start("pipewire-pulse", pulse_)) return;
    // Polls up to 100 × 50 ms = 5 s for the pulse socket and goes on even without it, leaving
    // pactl's retries to cover the rest.
    for (int i = 0; i < 100 && !QFile::exists(pulseSocket(runtime_.path())); ++i) QThread::msleep(50);
    // On a busy machine the server may take a while to answer.
    const auto pactl = [this](const QStringList& args) {
        // Up to 20 tries of at most 10 s each, plus 0.5 s between them; a try counts only on a
        // normal exit with code 0.
        for (int attempt = 0; attempt < 20; ++attempt) {
            QProcess p;
            p.setProcessEnvironment(environment());
            p.start("pactl", args);
            if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
            QThread::msleep(500);
        }
        return false;
    };
    // The && skips set-default-sink when loading the sink failed; ready_ is true only if both
    // succeeded.
    ready_ = pactl({"load-module", "module-null-sink", QString("sink_name=") + kSink}) &&
             pactl({"set-default-sink", kSink});
    QThread::msleep(500);   // wireplumber takes the new default
}

// Stops the processes in the reverse order of their start; the bus is signalled by pid because no
// QProcess owns it.
SoundServer::~SoundServer() {
    stopProcess(pulse_);
    stopProcess(wireplumber_);
    stopProcess(pipewire_);
    if (busPid_ > 0) ::kill(static_cast<pid_t>(busPid_), SIGTERM);
}

// Output goes to the null device, so nothing is buffered for reading. The result says only that
// the program started within 5 s, not that it keeps running.
bool SoundServer::start(const QString& program, std::unique_ptr<QProcess>& process) {
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, {});
    return process->waitForStarted(5000);
}

// bus_ is empty if the constructor returned before reading the daemon's address.
QProcessEnvironment SoundServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("PIPEWIRE_RUNTIME_DIR", runtime_.path());
    env.insert("PULSE_SERVER", "unix:" + pulseSocket(runtime_.path()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus_);
    return env;
}

void SoundServer::useInThisProcess() const {
    const QProcessEnvironment env = environment();
    // Overwrites any values already set, so client libraries in this process reach the private
    // server rather than the desktop's.
    for (const char* name : {"XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"})
        setenv(name, env.value(name).toLocal8Bit().constData(), 1);
}

namespace {

// Turns the C callbacks back into member calls on the recorder passed as user data to
// pw_stream_new_simple.
void onProcess(void* data) { static_cast<MonitorRecorder*>(data)->process(); }
void onIoChanged(void* data, uint32_t id, void* area, uint32_t /*size*/) {
    static_cast<MonitorRecorder*>(data)->ioChanged(id, area);
}

const pw_stream_events kEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.io_changed = onIoChanged;
    events.process = onProcess;
    return events;
}();

}  // namespace

MonitorRecorder::MonitorRecorder(const SoundServer& server) {
    server.useInThisProcess();
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("recorder", nullptr);
    // Asks for the graph's default quantum, so that the recorder does not itself make the
    // server switch to the short blocks a player asks for.
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Production", PW_KEY_TARGET_OBJECT, SoundServer::kSink,
                                             PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_NODE_LATENCY, "1024/48000",
                                             nullptr);
    stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "orvela-bench-recorder", props, &kEvents, this);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kRate;
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    // A single format is offered: interleaved stereo F32 at kRate, which process() relies on when
    // it reads two floats per frame.
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                   PW_STREAM_FLAG_RT_PROCESS),
                      params, 1);
    pw_thread_loop_start(loop_);
    // Waits up to 100 × 50 ms = 5 s for the first recorded cycle, seen as until_ becoming nonzero.
    for (int i = 0; i < 100 && !ready_; ++i) {
        QThread::msleep(50);
        const std::lock_guard lock(mutex_);
        ready_ = until_ != 0;
    }
}

MonitorRecorder::~MonitorRecorder() {
    // The loop is stopped first, so no callback can run while the stream is being destroyed.
    pw_thread_loop_stop(loop_);
    pw_stream_destroy(stream_);
    pw_thread_loop_destroy(loop_);
    pw_deinit();
}

void MonitorRecorder::ioChanged(std::uint32_t id, void* area) {
    // Stays null until the graph hands over its position, and process() drops buffers until then.
    if (id == SPA_IO_Position) position_ = static_cast<spa_io_position*>(area);
}

void MonitorRecorder::process() {
    pw_buffer* b = pw_stream_dequeue_buffer(stream_);
    if (!b) return;
    const spa_data& data = b->buffer->datas[0];
    const spa_io_position* position = position_.load();
    if (data.data && data.chunk && position) {
        const auto* samples = static_cast<const float*>(SPA_PTROFF(data.data, data.chunk->offset, void));
        // Bytes over 8 per stereo frame: for example, 4096 bytes give 512 frames.
        const std::uint32_t frames = data.chunk->size / (2 * sizeof(float));
        Cycle cycle{static_cast<std::int64_t>(position->clock.nsec), std::vector<float>(frames)};
        std::int64_t lastAudible = 0;
        for (std::uint32_t f = 0; f < frames; ++f) {
            cycle.peaks[f] = std::max(std::fabs(samples[2 * f]), std::fabs(samples[2 * f + 1]));
            // Frame f lies f·1e9/48000 ns after the cycle's start, so frame 480 is 10 ms in. Its
            // peak is the louder of its two channels.
            if (cycle.peaks[f] > kAudible) lastAudible = cycle.ns + std::int64_t(f) * 1000000000 / kRate;
        }
        const std::lock_guard lock(mutex_);
        // Zero means no audible frame in this cycle, so the stored time only moves forward when
        // there was sound.
        if (lastAudible) lastAudible_ = lastAudible;
        until_ = cycle.ns + std::int64_t(frames) * 1000000000 / kRate;
        cycles_.push_back(std::move(cycle));
    }
    // The buffer goes back to the stream in every case, including one skipped for lacking data or
    // a position.
    pw_stream_queue_buffer(stream_, b);
}

// Returns nothing when no audible frame at or after fromNs has been recorded yet.
std::optional<std::int64_t> MonitorRecorder::firstAudibleAfter(std::int64_t fromNs) const {
    const std::lock_guard lock(mutex_);
    for (const Cycle& cycle : cycles_) {
        const std::int64_t end = cycle.ns + std::int64_t(cycle.peaks.size()) * 1000000000 / kRate;
        // Skips whole cycles that end before fromNs.
        if (end < fromNs) continue;
        for (std::size_t f = 0; f < cycle.peaks.size(); ++f) {
            const std::int64_t at = cycle.ns + std::int64_t(f) * 1000000000 / kRate;
            if (at >= fromNs && cycle.peaks[f] > kAudible) return at;
        }
    }
    return std::nullopt;
}

std::int64_t MonitorRecorder::lastAudibleNs() const {
    const std::lock_guard lock(mutex_);
    return lastAudible_;
}

std::int64_t MonitorRecorder::recordedUntilNs() const {
    const std::lock_guard lock(mutex_);
    return until_;
}

// A quiet run starts at its first quiet frame and survives cycle boundaries, but is counted only
// when an audible frame closes it. Silence still running at toNs is therefore never reported. For
// example, quiet from 1.000 s to sound at 1.030 s with minNs of 20 ms adds 30 ms.
std::vector<std::int64_t> MonitorRecorder::holes(std::int64_t fromNs, std::int64_t toNs, std::int64_t minNs) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::int64_t> found;
    std::int64_t quietSince = -1;
    for (const Cycle& cycle : cycles_) {
        for (std::size_t f = 0; f < cycle.peaks.size(); ++f) {
            const std::int64_t at = cycle.ns + std::int64_t(f) * 1000000000 / kRate;
            if (at < fromNs || at > toNs) continue;
            if (cycle.peaks[f] > kAudible) {
                if (quietSince >= 0 && at - quietSince >= minNs) found.push_back(at - quietSince);
                quietSince = -1;
            } else if (quietSince < 0) {
                quietSince = at;
            }
        }
    }
    return found;
}

void MonitorRecorder::forgetBefore(std::int64_t ns) {
    const std::lock_guard lock(mutex_);
    // Cycles are appended in time order, so the first cycle at or after ns ends the erased range.
    // A cycle straddling ns is dropped, and lastAudible_ and until_ are left as they were.
    const auto keep = std::find_if(cycles_.begin(), cycles_.end(), [ns](const Cycle& c) { return c.ns >= ns; });
    cycles_.erase(cycles_.begin(), keep);
}

}  // namespace bench
