#include "speech/servicedriver.h"

#include <vector>

#include "platform/system/clock.h"
#include "platform/system/errors.h"
#include "platform/system/eventpump.h"
#include "speech/speechwait.h"

namespace orvela::speech {
namespace {

// How often a service that failed is tried again.
constexpr int kRetryMs = 2000;

void later(TextDone done, TextEnd how) {
    eventPump().post([done = std::move(done), how] {
        if (done) done(how);
    });
}

}  // namespace

ServiceDriver::ServiceDriver(ServiceListener listener)
    : listener_(std::move(listener)),
      voice5([](std::int32_t, std::int64_t) {}, [this](std::int32_t stream, std::int64_t) { ended(stream); }) {}

void ServiceDriver::say(const std::string& text, TextDone done) {
    handover(text, sapi5::SVSFlagsAsync, std::move(done));
}

void ServiceDriver::sayname(const std::string& name, TextDone done) {
    handover(name, sapi5::SVSFlagsAsync | sapi5::SVSFIsXML, std::move(done));
}

void ServiceDriver::handover(const std::string& text, int flags, TextDone done) {
    std::int32_t stream = 0;
    if (answering_) {
        try {
            stream = voice5.Speak(text, flags);
        } catch (const OrvelaError& error) {
            fail(error.what());
        }
    }
    if (!answering_) {
        later(std::move(done), TextEnd::failed);
        return;
    }
    // A stream the service already had is one whose end was lost: it ends now.
    if (const auto old = texts_.find(stream); old != texts_.end()) {
        later(std::move(old->second.done), TextEnd::failed);
        texts_.erase(old);
    }
    texts_[stream] = {std::move(done), false, clock().nowMs() + longestspeech(text)};
}

void ServiceDriver::cutoff() {
    if (!answering_) return;
    for (auto& [stream, text] : texts_) text.cut = true;
    try {
        voice5.Speak(std::string(), sapi5::SVSFPurgeBeforeSpeak);
    } catch (const OrvelaError& error) {
        fail(error.what());
    }
}

void ServiceDriver::ended(std::int32_t stream) {
    const auto found = texts_.find(stream);
    if (found != texts_.end()) end(stream, found->second.cut ? TextEnd::cutoff : TextEnd::spoken);
}

void ServiceDriver::end(std::int32_t stream, TextEnd how) {
    const auto found = texts_.find(stream);
    if (found == texts_.end()) return;
    TextDone done = std::move(found->second.done);
    texts_.erase(found);
    if (done) done(how);
}

void ServiceDriver::fail(const std::string& message) {
    if (!answering_) return;
    answering_ = false;
    // Every text in hand ends with the failure.
    auto texts = std::move(texts_);
    texts_.clear();
    const std::weak_ptr<bool> alive = alive_;
    eventPump().post([alive, failed = listener_.failed, message] {
        if (!alive.expired() && failed) failed(message);
    });
    for (auto& [stream, text] : texts) later(std::move(text.done), TextEnd::failed);
    retryat_ = clock().nowMs() + kRetryMs;
}

void ServiceDriver::poll(bool retry) {
    const std::int64_t now = clock().nowMs();
    if (retry && !answering_ && now >= retryat_) tryagain();
    // Only the texts whose own time is up end.
    std::vector<std::int32_t> overdue;
    for (const auto& [stream, text] : texts_)
        if (now > text.deadline) overdue.push_back(stream);
    for (const std::int32_t stream : overdue) end(stream, TextEnd::failed);
}

void ServiceDriver::tryagain() {
    try {
        voice5.setEventInterests(sapi5::SVEAllEvents);
    } catch (const OrvelaError&) {
        retryat_ = clock().nowMs() + kRetryMs;
        return;
    }
    answering_ = true;
    if (listener_.answering) listener_.answering();
}

void ServiceDriver::connect() {
    try {
        voice5.setEventInterests(sapi5::SVEAllEvents);
    } catch (const OrvelaError& error) {
        fail(error.what());
    }
}

void ServiceDriver::connectlater() { voice5.keepEventInterests(sapi5::SVEAllEvents); }

}  // namespace orvela::speech
