#pragma once
// The desktop speech service as a driver. Besides speaking it says whether the service
// answers: a failure (lost, stalled, refusing) is reported once through the listener,
// and so is the service answering again. Each text ends exactly once: by the service's
// end of it, by a cut-off, at the failure that took the service away, or at a time
// limit taken from the text, since the service's end of a text can be lost. A failed
// service is tried again at the next text or wait, at most every two seconds.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/speechengines/spvoice.h"
#include "speech/speechdriver.h"

namespace orvela::speech {

struct ServiceListener {
    std::function<void(const std::string& message)> failed;  // main thread, once per failure
    std::function<void()> answering;                          // main thread, the service answers again
};

class ServiceDriver final : public SpeechDriver {
public:
    explicit ServiceDriver(ServiceListener listener);

    void say(const std::string& text, TextDone done) override;
    void sayname(const std::string& name, TextDone done) override;
    void cutoff() override;
    bool speaking() const override { return !texts_.empty(); }

    bool answering() const { return answering_; }
    // Ends the texts whose time is up, and (retry: the service is in use) tries a failed
    // service again when it is time to. Called before each text and at each pass of a
    // wait: the driver keeps no timer of its own, so nothing wakes the program while it
    // is idle.
    void poll(bool retry);
    // Contacts the service now (at start, when it is in use); a failure is reported.
    void connect();
    // Nothing is contacted now: the first text connects.
    void connectlater();

private:
    struct Text {
        TextDone done;
        bool cut = false;
        std::int64_t deadline = 0;  // on the clock
    };

    void handover(const std::string& text, int flags, TextDone done);
    void ended(std::int32_t stream);
    void end(std::int32_t stream, TextEnd how);
    void fail(const std::string& message);
    void tryagain();

    ServiceListener listener_;
    bool answering_ = true;
    std::map<std::int32_t, Text> texts_;
    std::int64_t retryat_ = 0;  // on the clock, while not answering
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for what is posted
    TSpVoice voice5;
};

}  // namespace orvela::speech
