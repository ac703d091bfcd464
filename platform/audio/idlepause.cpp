#include "platform/audio/idlepause.h"

#include <algorithm>

namespace orvela {

IdlePause::IdlePause(std::chrono::milliseconds idle, Action pause, Action resume)
    : idle_(idle), pause_(std::move(pause)), resume_(std::move(resume)), watcher_([this] { watch(); }) {}

IdlePause::~IdlePause() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void IdlePause::Hold::release() {
    if (owner_) std::exchange(owner_, nullptr)->letGo();
}

IdlePause::Hold IdlePause::hold() {
    const std::lock_guard lock(mutex_);
    resumeLocked();
    ++holds_;
    return Hold(this);
}

void IdlePause::holdFor(std::chrono::milliseconds length) {
    const std::lock_guard lock(mutex_);
    resumeLocked();
    quietFrom_ = std::max(quietFrom_, Clock::now() + length);
}

bool IdlePause::paused() const {
    const std::lock_guard lock(mutex_);
    return paused_;
}

void IdlePause::resumeLocked() {
    if (!paused_) return;
    resume_();
    paused_ = false;
    quietFrom_ = Clock::now();
    changed_.notify_all();
}

// The watcher is told only when it sleeps until the holds are gone: a program that
// clicks a hundred times a second then wakes it about once a second, not each time.
void IdlePause::letGo() {
    const std::lock_guard lock(mutex_);
    if (--holds_ > 0) return;
    quietFrom_ = std::max(quietFrom_, Clock::now());
    if (waitingForQuiet_) changed_.notify_all();
}

void IdlePause::watch() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (paused_) {
            changed_.wait(lock);
        } else if (holds_ > 0) {
            waitingForQuiet_ = true;
            changed_.wait(lock);
            waitingForQuiet_ = false;
        } else if (const auto due = quietFrom_ + idle_; Clock::now() < due) {
            changed_.wait_until(lock, due);
        } else {
            pause_();
            paused_ = true;
        }
    }
}

}  // namespace orvela
