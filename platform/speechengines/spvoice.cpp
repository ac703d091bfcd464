/*
 * TSpVoice connects lazily: each call reaches the service through service(), which reconnects when
 * it is missing or lost, reusing one event object so late end reports still arrive. Interests are
 * remembered and handed to every new connection.
 */
#include "platform/speechengines/spvoice.h"

namespace orvela {

TSpVoice::TSpVoice(StreamHandler onStart, StreamHandler onEnd)
    : onStart_(std::move(onStart)), onEnd_(std::move(onEnd)) {}

sapi5::Service& TSpVoice::service() {
    if (!live()) {
        // The events stay: the ends a lost connection reported may still be on their way.
        service_.reset();
        if (!events_) {
            events_ = std::make_shared<sapi5::StreamEvents>();
            events_->onStartStream = onStart_;
            events_->onEndStream = onEnd_;
        }
        auto service = sapi5::connect(events_);
        if (interests_) service->setEventInterests(*interests_);
        service_ = std::move(service);
    }
    return *service_;
}

void TSpVoice::setEventInterests(std::int32_t interests) {
    const bool wasLive = live();
    interests_ = interests;
    // A new connection takes the interests as it is made.
    sapi5::Service& connection = service();
    // A fresh connection already got the interests inside service(), so only a live one needs them
    // sent.
    if (wasLive) connection.setEventInterests(interests);
}

void TSpVoice::keepEventInterests(std::int32_t interests) {
    if (live())
        setEventInterests(interests);
    else
        interests_ = interests;
}

std::int32_t TSpVoice::Speak(const std::string& text, int flags) {
    // An empty purge without a live connection drops any lost service and returns stream 0,
    // connecting nothing.
    if (text.empty() && (flags & sapi5::SVSFPurgeBeforeSpeak) && !live()) {
        service_.reset();
        return 0;
    }
    return service().Speak(text, flags);
}

void TSpVoice::disconnect() {
    service_.reset();
    events_.reset();
    interests_.reset();
}

}  // namespace orvela
