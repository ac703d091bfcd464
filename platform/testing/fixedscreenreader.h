#pragma once
// A screen reader that is running or not, as the test says; installs itself for its lifetime.
#include "platform/system/screenreader.h"

namespace orvela::testing {

class FixedScreenReader final : public ScreenReaderStatus {
public:
    explicit FixedScreenReader(bool running) : running_(running) { setScreenReader(this); }
    ~FixedScreenReader() override { setScreenReader(nullptr); }
    FixedScreenReader(const FixedScreenReader&) = delete;
    FixedScreenReader& operator=(const FixedScreenReader&) = delete;
    bool running() const override { return running_; }
    void set(bool running) { running_ = running; }

private:
    bool running_;
};

}  // namespace orvela::testing
