#include "platform/speechengines/espeakengine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/codec.h"
#include "platform/speechengines/espeaklibrary.h"
#include "platform/speechengines/speechaudio.h"
#include "platform/speechengines/speecherror.h"
#include "platform/system/eventpump.h"

namespace orvela::tts {
namespace {

// The engine's limits: rate in words a minute, pitch in hertz, volume as a level.
constexpr Range kRate{espeakRATE_MINIMUM, espeakRATE_MAXIMUM};
constexpr Range kPitch{50, 250};
constexpr Range kVolume{0, 255};
constexpr int kBufferMs = 40;
// The longest voice name the voice list shows, terminating zero included.
constexpr std::size_t kNameSize = 262;

std::mutex traceMutex;
std::shared_ptr<AudioTrace> currentTrace;

std::shared_ptr<AudioTrace> trace() {
    const std::lock_guard lock(traceMutex);
    return currentTrace;
}

// espeak-ng keeps global state: one text is synthesised at a time, whoever asks.
std::mutex espeakMutex;
int sampleRate = 0;  // 0: not initialised yet, -1: failed
bool pathKnown = false;

// Called only where the library is known to be loaded.
const EspeakLibrary& espeak() { return *espeakLibrary(); }

// Listing the voices needs only the data path; the phoneme tables wait for the first
// voice opened, which keeps them out of the program's start-up.
void findData() {
    if (!pathKnown) espeak().initializePath(nullptr);
    pathKnown = true;
}

// Under espeakMutex.
bool initialised() {
    if (sampleRate == 0) {
        // A missing library, or missing or damaged data, must come back as a failure, not
        // end the process.
        const int rate = espeakLibrary() ? espeak().initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr,
                                                                 espeakINITIALIZE_DONT_EXIT)
                                         : -1;
        sampleRate = rate > 0 ? rate : -1;
        pathKnown = true;
    }
    return sampleRate > 0;
}

int orderOf(const std::string& language) {
    static const char* const first[] = {"sk", "cs", "en"};
    for (int i = 0; i < 3; ++i)
        if (language == first[i] || language.rfind(std::string(first[i]) + "-", 0) == 0) return i;
    return 3;
}

std::vector<VoiceInfo> listVoices() {
    struct Entry {
        int order;
        VoiceInfo voice;
    };
    std::vector<Entry> entries;
    if (!espeakLibrary()) return {};  // no voices, as when espeak-ng finds none
    {
        const std::lock_guard lock(espeakMutex);
        findData();
        for (const espeak_VOICE** voice = espeak().listVoices(nullptr); voice && *voice; ++voice) {
            const char* languages = (*voice)->languages;
            const std::string language = languages && *languages ? languages + 1 : "";
            std::string name = codec::utf8ToCp1250((*voice)->name ? (*voice)->name : "");
            if (name.size() >= kNameSize) name.resize(kNameSize - 1);
            entries.push_back({orderOf(language), {(*voice)->identifier ? (*voice)->identifier : "", name}});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.voice.name < b.voice.name;
    });
    std::vector<VoiceInfo> voices;
    for (auto& entry : entries) voices.push_back(std::move(entry.voice));
    return voices;
}

std::mutex aheadMutex;
std::future<std::vector<VoiceInfo>> listingAhead;

std::vector<VoiceInfo> takeVoices() {
    const std::lock_guard lock(aheadMutex);
    return listingAhead.valid() ? listingAhead.get() : listVoices();
}

struct Params {
    int rate = espeakRATE_NORMAL;
    int pitch = 150;
    int volume = kVolume.hi;
};

struct Job {
    std::string utf8;
    Params params;
    TextDone done;
};

// What the main thread and the worker share.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // The text being synthesised or played out; taken by whoever ends it.
    TextDone current;
    std::uint64_t generation = 0;  // a cut-off makes the text in hand stale
    bool playing = false;
    bool stopping = false;
    std::unique_ptr<SpeechAudio::Stream> stream;
};

void finish(TextDone done, TextEnd end) {
    if (done) eventPump().post([done = std::move(done), end] { done(end); });
}

// Passed to espeak-ng as user data for one text.
struct SynthContext {
    Shared* shared;
    std::uint64_t generation;
    int volume;
    std::vector<std::int16_t> stereo;
    std::shared_ptr<AudioTrace> trace;
    bool sounding = false;   // the text's first sample that is not silence has been queued
};

// Both channels from the mono PCM, scaled by the volume.
void toStereo(const short* mono, int count, int volume, std::vector<std::int16_t>& out) {
    const double scale = volume / static_cast<double>(kVolume.hi);
    out.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(mono[i] * scale);
}

int synthCallback(short* wav, int count, espeak_EVENT* events) {
    auto* context = static_cast<SynthContext*>(events ? events->user_data : nullptr);
    if (!context) return 0;
    Shared& shared = *context->shared;
    std::unique_lock lock(shared.mutex);
    if (shared.stopping || shared.generation != context->generation) return 1;  // cut off: abandon the text
    if (!wav || count <= 0) return 0;
    // espeak-ng starts many texts with some 12 ms of exact silence: dropped, the text is
    // heard that much sooner after its key.
    if (!context->sounding) {
        short* first = std::find_if(wav, wav + count, [](short sample) { return sample != 0; });
        count -= static_cast<int>(first - wav);
        wav = first;
        if (count == 0) return 0;
        context->sounding = true;
    }
    toStereo(wav, count, context->volume, context->stereo);
    shared.stream->queue(context->stereo.data(), static_cast<std::size_t>(count), sampleRate);
    shared.playing = true;
    lock.unlock();
    if (context->trace && context->trace->onQueued) context->trace->onQueued(static_cast<std::size_t>(count), sampleRate);
    return 0;
}

bool synthesise(Shared& shared, const std::string& voice, const Job& job, std::uint64_t generation) {
    SynthContext context{&shared, generation, job.params.volume, {}, trace()};
    const std::lock_guard lock(espeakMutex);
    espeak().setSynthCallback(synthCallback);
    if (espeak().setVoiceByName(voice.c_str()) != EE_OK) return false;
    espeak().setParameter(espeakRATE, job.params.rate, 0);
    espeak().setParameter(espeakPITCH, (job.params.pitch - kPitch.lo) / 2, 0);
    const espeak_ERROR result = espeak().synth(job.utf8.c_str(), job.utf8.size() + 1, 0, POS_CHARACTER, 0,
                                               espeakCHARS_UTF8, nullptr, &context);
    return result == EE_OK;
}

void silent() {
    if (auto watcher = trace(); watcher && watcher->onSilent) watcher->onSilent();
}

// One text at a time: synthesised into the stream, then played out before the next
// begins, so that each text's end is its own.
void work(std::shared_ptr<Shared> shared, std::string voice) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->stopping) return;
        if (shared->current) {
            if (!shared->stream->finished()) {
                shared->wake.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
            finish(std::move(shared->current), TextEnd::spoken);
            shared->current = nullptr;
            if (shared->playing) {
                shared->playing = false;
                lock.unlock();
                silent();
                lock.lock();
            }
            continue;
        }
        if (!shared->jobs.empty()) {
            Job job = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            shared->current = std::move(job.done);
            const auto generation = shared->generation;
            lock.unlock();
            const bool spoken = synthesise(*shared, voice, job, generation);
            lock.lock();
            if (shared->generation != generation || spoken) continue;
            finish(std::move(shared->current), TextEnd::failed);
            shared->current = nullptr;
            continue;
        }
        shared->wake.wait(lock);
    }
}

class EspeakVoice final : public Voice {
public:
    EspeakVoice(std::shared_ptr<SpeechAudio> audio, std::string voice)
        : audio_(std::move(audio)), shared_(std::make_shared<Shared>()) {
        shared_->stream = audio_->createStream();
        worker_ = std::thread(work, shared_, std::move(voice));
    }

    ~EspeakVoice() override {
        cutoff();
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->wake.notify_all();
        worker_.join();
        shared_->stream.reset();
    }

    void say(const std::string& text, TextDone done) override {
        // Every text in hand has a completion: the worker waits for the audio of the one it holds.
        if (!done) done = [](TextEnd) {};
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->jobs.push_back({codec::cp1250ToUtf8(text), params_, std::move(done)});
        }
        shared_->wake.notify_all();
    }

    void cutoff() override {
        bool wasPlaying = false;
        {
            const std::lock_guard lock(shared_->mutex);
            ++shared_->generation;
            shared_->stream->stop();
            wasPlaying = shared_->playing;
            shared_->playing = false;
            finish(std::move(shared_->current), TextEnd::cutoff);
            shared_->current = nullptr;
            for (Job& job : shared_->jobs) finish(std::move(job.done), TextEnd::cutoff);
            shared_->jobs.clear();
        }
        shared_->wake.notify_all();
        if (wasPlaying) silent();
    }

    std::optional<Range> range(Setting setting) const override { return rangeOf(setting); }

    int value(Setting setting) const override {
        switch (setting) {
            case Setting::rate: return params_.rate;
            case Setting::pitch: return params_.pitch;
            case Setting::volume: return params_.volume;
        }
        return 0;
    }

    void set(Setting setting, int value) override {
        const Range limits = rangeOf(setting);
        const int within = std::clamp(value, limits.lo, limits.hi);
        switch (setting) {
            case Setting::rate: params_.rate = within; break;
            case Setting::pitch: params_.pitch = within; break;
            case Setting::volume: params_.volume = within; break;
        }
    }

private:
    static Range rangeOf(Setting setting) {
        switch (setting) {
            case Setting::rate: return kRate;
            case Setting::pitch: return kPitch;
            case Setting::volume: return kVolume;
        }
        return {};
    }

    std::shared_ptr<SpeechAudio> audio_;
    std::shared_ptr<Shared> shared_;
    Params params_;  // main thread: each text takes a copy
    std::thread worker_;
};

// A voice whose files cannot be read fails here, before anything is said with it.
bool loads(const std::string& voice) {
    const std::lock_guard lock(espeakMutex);
    return initialised() && espeak().setVoiceByName(voice.c_str()) == EE_OK;
}

class EspeakOutput final : public Output {
public:
    explicit EspeakOutput(std::shared_ptr<SpeechAudio> audio) : audio(std::move(audio)) {}
    std::shared_ptr<SpeechAudio> audio;
};

// Counts the samples a test text makes; its audio goes nowhere.
int countSamples(short* wav, int count, espeak_EVENT* events) {
    auto* samples = static_cast<long*>(events ? events->user_data : nullptr);
    if (samples && wav && count > 0) *samples += count;
    return 0;
}

class EspeakEngine final : public Engine {
public:
    std::shared_ptr<Output> openOutput() override {
        std::shared_ptr<SpeechAudio> audio = SpeechAudio::open();
        if (!audio) return nullptr;
        return std::make_shared<EspeakOutput>(std::move(audio));
    }

    std::vector<VoiceInfo> voices() override {
        if (!listed_) listed_ = takeVoices();
        return *listed_;
    }

    std::unique_ptr<Voice> open(const std::string& id, const std::shared_ptr<Output>& output) override {
        const auto ours = std::dynamic_pointer_cast<EspeakOutput>(output);
        if (!ours) throw SpeechError(SpeechFault::badParameter);
        const auto all = voices();
        const bool known = std::any_of(all.begin(), all.end(), [&](const VoiceInfo& v) { return v.id == id; });
        if (!known) throw SpeechError(SpeechFault::badParameter);
        if (!loads(id)) throw SpeechError(SpeechFault::unspecified);
        return std::make_unique<EspeakVoice>(ours->audio, id);
    }

    bool canSpeak() override {
        const auto all = voices();
        if (all.empty()) return false;
        const std::lock_guard lock(espeakMutex);
        if (!initialised() || espeak().setVoiceByName(all.front().id.c_str()) != EE_OK) return false;
        long samples = 0;
        espeak().setSynthCallback(countSamples);
        static const char kText[] = "a";
        const espeak_ERROR result =
            espeak().synth(kText, sizeof kText, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
        return result == EE_OK && samples > 0;
    }

private:
    std::optional<std::vector<VoiceInfo>> listed_;
};

}  // namespace

Engine& espeakEngine() {
    static EspeakEngine engine;
    return engine;
}

void listVoicesAhead() {
    const std::lock_guard lock(aheadMutex);
    if (!listingAhead.valid()) listingAhead = std::async(std::launch::async, listVoices);
}

void setAudioTrace(std::shared_ptr<AudioTrace> watcher) {
    const std::lock_guard lock(traceMutex);
    currentTrace = std::move(watcher);
}

}  // namespace orvela::tts
