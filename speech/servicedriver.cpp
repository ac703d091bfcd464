/*
 * Wraps the desktop speech service client. service() opens the client on first use, with a
 * listener that records whether the service answers and passes failures and recoveries on to the
 * owner's ServiceListener. handover counts the texts in hand through a counter shared with their
 * completions.
 */
#include "speech/servicedriver.h"

namespace orvela::speech {

ServiceDriver::ServiceDriver(ServiceListener listener) : listener_(std::move(listener)) {}

ServiceDriver::~ServiceDriver() {
    // alive_ goes before service_, the reverse of member order. Reports made while the client
    // closes then find the weak pointer expired and leave this driver untouched.
    alive_.reset();
    service_.reset();
}

desktopspeech::Service& ServiceDriver::service() {
    if (!service_) {
        desktopspeech::Listener listener;
        listener.failed = [this, alive = std::weak_ptr<char>(alive_)](const std::string& message) {
            if (!alive.lock()) return;
            answering_ = false;
            if (listener_.failed) listener_.failed(message);
        };
        listener.answering = [this, alive = std::weak_ptr<char>(alive_)] {
            if (!alive.lock()) return;
            answering_ = true;
            if (listener_.answering) listener_.answering();
        };
        service_ = desktopspeech::open(std::move(listener));
    }
    return *service_;
}

void ServiceDriver::handover(const std::string& text, bool markup, TextDone done) {
    ++*inhand_;
    service().say(text, markup, [inhand = inhand_, done = std::move(done)](TextEnd end) {
        --*inhand;
        if (done) done(end);
    });
}

void ServiceDriver::cutoff() {
    if (service_) service_->cancel();
}

void ServiceDriver::connect() { service(); }

void ServiceDriver::retry() {
    // Does nothing while no client is open or while the service answers.
    if (service_ && !answering_) service_->retry();
}

}  // namespace orvela::speech
