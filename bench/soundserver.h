#pragma once
// A private sound server as a desktop has it: PipeWire with wireplumber and
// pipewire-pulse on a session bus of its own, in a runtime folder of its own, with a null
// sink as the default output; and a recorder of that sink's monitor that stamps every
// sample with the time of PipeWire's graph clock (CLOCK_MONOTONIC, as steady_clock).
// Everything started here is stopped by its process id.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct pw_thread_loop;
struct pw_stream;
struct spa_io_position;

namespace bench {

class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    bool ready() const { return ready_; }
    // XDG_RUNTIME_DIR, PULSE_SERVER and the bus, for a client of this server.
    QProcessEnvironment environment() const;
    // The same set in this process, for clients made here.
    void useInThisProcess() const;
    static constexpr const char* kSink = "orvela_null";

private:
    bool start(const QString& program, std::unique_ptr<QProcess>& process);
    QTemporaryDir runtime_;
    QString bus_;
    qint64 busPid_ = 0;
    std::unique_ptr<QProcess> pipewire_, wireplumber_, pulse_;
    bool ready_ = false;
};

// Records the default sink's monitor: for each graph cycle its clock time and the loudest
// of its frames' channels.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const SoundServer& server);
    ~MonitorRecorder();
    bool ready() const { return ready_; }
    static constexpr int kRate = 48000;
    // Above this a sample counts as heard (-54 dBFS).
    static constexpr float kAudible = 0.002f;

    // The time of the first audible sample at or after from, if recorded yet.
    std::optional<std::int64_t> firstAudibleAfter(std::int64_t fromNs) const;
    // The time of the last audible sample, and how far the recording has come.
    std::int64_t lastAudibleNs() const;
    std::int64_t recordedUntilNs() const;
    // Holes: runs of at least minNs of silence between from and to, each with its length.
    std::vector<std::int64_t> holes(std::int64_t fromNs, std::int64_t toNs, std::int64_t minNs) const;
    void forgetBefore(std::int64_t ns);

    // Called on PipeWire's data thread.
    void process();
    void ioChanged(std::uint32_t id, void* area);

private:
    struct Cycle {
        std::int64_t ns;
        std::vector<float> peaks;   // per frame
    };
    pw_thread_loop* loop_ = nullptr;
    pw_stream* stream_ = nullptr;
    std::atomic<spa_io_position*> position_{nullptr};
    mutable std::mutex mutex_;
    std::vector<Cycle> cycles_;
    std::int64_t lastAudible_ = 0;
    std::int64_t until_ = 0;
    bool ready_ = false;
};

std::int64_t nowNs();

}  // namespace bench
