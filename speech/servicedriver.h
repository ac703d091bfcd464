#pragma once
// The desktop speech service as a driver. Besides speaking it says whether the service
// answers: the client reports a failure (lost, stalled, refusing) once, and the service
// answering again; both reach the listener. Each text ends exactly once, as the client
// ends it: by the service's end of it, by a cut-off, at the failure that took the service
// away, or at the text's own time limit. The service is opened at start when it is in
// use, otherwise at its first text, and never waited for.
#include <functional>
#include <memory>
#include <string>

#include "platform/speechengines/desktopspeech.h"
#include "speech/speechdriver.h"

namespace orvela::speech {

struct ServiceListener {
    std::function<void(const std::string& message)> failed;  // main thread, once per failure
    std::function<void()> answering;                          // main thread, the service answers again
};

class ServiceDriver final : public SpeechDriver {
public:
    explicit ServiceDriver(ServiceListener listener);
    // The service's connection closes; what it still had ends cut off.
    ~ServiceDriver() override;

    void say(const std::string& text, TextDone done) override { handover(text, false, std::move(done)); }
    void sayname(const std::string& name, TextDone done) override { handover(name, true, std::move(done)); }
    void cutoff() override;
    bool speaking() const override { return *inhand_ > 0; }

    // False from a failure until the service answers again.
    bool answering() const { return answering_; }
    // Starts connecting now rather than at the first text; returns at once.
    void connect();
    // While the service does not answer: asks the client to try it again soon.
    void retry();

private:
    desktopspeech::Service& service();
    void handover(const std::string& text, bool markup, TextDone done);

    ServiceListener listener_;
    bool answering_ = true;
    // Texts handed over and not ended; shared with their completions.
    std::shared_ptr<int> inhand_ = std::make_shared<int>(0);
    // For the listener: the client may report after this driver is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::unique_ptr<desktopspeech::Service> service_;
};

}  // namespace orvela::speech
