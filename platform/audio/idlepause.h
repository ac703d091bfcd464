#pragma once
// Pauses a device once nothing has used it for a while and resumes it the moment
// something does, so an idle program is not woken by a mixer that mixes silence.
// Users hold it while they sound (a looped note, a voice, a wave being waited for) or
// tell it how long a sound that ends on its own will last. A watcher thread does the
// pausing; it sleeps while anything holds the device and while the device is paused.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace orvela {

class IdlePause {
public:
    using Action = std::function<void()>;
    // The device starts paused: nothing sounds yet. pause runs on the watcher thread,
    // resume on the thread that needs the device; neither runs while the other does.
    IdlePause(std::chrono::milliseconds idle, Action pause, Action resume);
    ~IdlePause();
    IdlePause(const IdlePause&) = delete;
    IdlePause& operator=(const IdlePause&) = delete;

    // Keeps the device running while it lives.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { release(); }
        Hold(Hold&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                release();
                owner_ = std::exchange(other.owner_, nullptr);
            }
            return *this;
        }
        explicit operator bool() const { return owner_ != nullptr; }
        void release();

    private:
        friend class IdlePause;
        explicit Hold(IdlePause* owner) : owner_(owner) {}
        IdlePause* owner_ = nullptr;
    };

    // Resumes the device first when it is paused.
    Hold hold();
    // For a sound that ends on its own: the device runs at least this long from now.
    void holdFor(std::chrono::milliseconds length);
    bool paused() const;

private:
    using Clock = std::chrono::steady_clock;
    void resumeLocked();
    void letGo();
    void watch();

    const std::chrono::milliseconds idle_;
    const Action pause_;
    const Action resume_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int holds_ = 0;
    Clock::time_point quietFrom_{};   // when the last use ended, or will end
    bool paused_ = true;
    bool waitingForQuiet_ = false;    // the watcher sleeps until the holds are gone
    bool closing_ = false;
    std::thread watcher_;
};

}  // namespace orvela
