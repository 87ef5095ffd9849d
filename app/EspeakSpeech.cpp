// Speech made by libespeak-ng, loaded with the first request.
#include "app/EspeakSpeech.hpp"

#include <dlfcn.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "core/Limits.hpp"

namespace app {

namespace {

constexpr const char* kLibrary = "libespeak-ng.so.1";  // libespeak-ng-dev's soname

// One text being made: the samples so far, and whether to stop making them.
struct Making {
    const SpeechChannel* channel = nullptr;
    const std::atomic<bool>* stopping = nullptr;
    std::uint64_t request = 0;
    std::size_t maxSamples = 0;
    std::vector<short> samples;
    // Set only when the text was given up for a newer request, Stop or the end of the service.
    // Reaching maxSamples does not set it: such a text is delivered, shortened.
    bool cut = false;
};

// The library calls back with each piece of speech it has made; 1 stops it.
int OnSamples(short* wav, int count, espeak_EVENT* events) {
    // Without events there is no way to the Making, so there is nowhere to put samples and the
    // library is told to stop.
    auto* making = events ? static_cast<Making*>(events->user_data) : nullptr;
    if (!making) return 1;
    // Looked at once for each piece, so giving up a text takes as long as the library needs for
    // one piece. Stop wants 0, which no request has, so it ends the making in the same way.
    if (making->stopping->load() || making->channel->Wanted() != making->request) {
        making->cut = true;
        return 1;
    }
    if (wav && count > 0) {
        // The inner min keeps the unsigned subtraction from wrapping below zero. With maxSamples
        // 100, 90 held and a piece of 30, room is 10: ten samples are copied, the size reaches 100
        // and the library is stopped.
        const std::size_t room = making->maxSamples - std::min(making->maxSamples, making->samples.size());
        making->samples.insert(making->samples.end(), wav, wav + std::min(room, static_cast<std::size_t>(count)));
        if (making->samples.size() >= making->maxSamples) return 1;  // as much as one text may say
    }
    return 0;
}

// The calls the service makes, from the library loaded at run time, which is started once for
// the process with the Malay voice: the library's state is its own, global, so only one text is
// made at a time (Lock) whatever the number of services.
struct Espeak {
    void (*InitializePath)(const char*) = nullptr;
    espeak_ng_STATUS (*Initialize)(espeak_ng_ERROR_CONTEXT*) = nullptr;
    espeak_ng_STATUS (*InitializeOutput)(espeak_ng_OUTPUT_MODE, int, const char*) = nullptr;
    int (*GetSampleRate)() = nullptr;
    espeak_ng_STATUS (*SetVoiceByName)(const char*) = nullptr;
    espeak_ng_STATUS (*SetParameter)(espeak_PARAMETER, int, int) = nullptr;
    void (*SetSynthCallback)(t_espeak_callback*) = nullptr;
    espeak_ng_STATUS (*Synthesize)(const void*, size_t, unsigned int, espeak_POSITION_TYPE, unsigned int,
                                   unsigned int, unsigned int*, void*) = nullptr;
    espeak_ng_STATUS (*Terminate)() = nullptr;
    void (*GetStatusCodeMessage)(espeak_ng_STATUS, char*, size_t) = nullptr;
    void (*PrintStatusCodeMessage)(espeak_ng_STATUS, FILE*, espeak_ng_ERROR_CONTEXT) = nullptr;
    void (*ClearErrorContext)(espeak_ng_ERROR_CONTEXT*) = nullptr;
    // Written only while the constructor runs, so that Make may read it without the lock.
    std::string error;  // why it could not start; empty when it did
    int sampleRate = 0;
    std::mutex lock;

    Espeak() {
        // RTLD_NOW makes a library with unresolved functions fail here rather than in the middle
        // of a text; RTLD_LOCAL keeps its names out of the lookups of libraries loaded later.
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            error = why ? why : std::string(kLibrary) + " could not be loaded";
            return;
        }
        // Casts what dlsym finds to the type of the member passed in, so each declaration above
        // must match the library's function. Only the first missing name is kept as the error,
        // though the search goes on through the rest.
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function && error.empty()) error = std::string(kLibrary) + " has no " + name;
        };
        find(InitializePath, "espeak_ng_InitializePath");
        find(Initialize, "espeak_ng_Initialize");
        find(InitializeOutput, "espeak_ng_InitializeOutput");
        find(GetSampleRate, "espeak_ng_GetSampleRate");
        find(SetVoiceByName, "espeak_ng_SetVoiceByName");
        find(SetParameter, "espeak_ng_SetParameter");
        find(SetSynthCallback, "espeak_SetSynthCallback");
        find(Synthesize, "espeak_ng_Synthesize");
        find(Terminate, "espeak_ng_Terminate");
        find(GetStatusCodeMessage, "espeak_ng_GetStatusCodeMessage");
        find(PrintStatusCodeMessage, "espeak_ng_PrintStatusCodeMessage");
        find(ClearErrorContext, "espeak_ng_ClearErrorContext");
        // The library stays loaded to the process's end, as libcurl does.
        if (!error.empty()) return;
        // Its own data folder, or the one ESPEAK_DATA_PATH names.
        InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = Initialize(&context);
        if (status != ENS_OK) {
            error = Describe(status, context);
            ClearErrorContext(&context);
            return;
        }
        // Set before the output and the voice are tried: if either fails, the destructor still has
        // to end a library that did start. If loading or Initialize failed, Terminate must not be
        // called and may be null.
        started_ = true;
        // Into buffers through the callback, never to a device of the library's.
        status = InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status == ENS_OK) status = SetVoiceByName(EspeakSpeech::kVoice);
        if (status != ENS_OK) {
            error = Describe(status, nullptr);
            if (status == ENS_VOICE_NOT_FOUND) error = std::string("no voice \"") + EspeakSpeech::kVoice + "\" (" + error + ")";
            return;
        }
        SetParameter(espeakRATE, EspeakSpeech::kWordsPerMinute, 0);
        // OnSamples must be in place before the first Synthesize, since it is the only way the
        // samples come out.
        SetSynthCallback(&OnSamples);
        sampleRate = GetSampleRate();
        if (sampleRate <= 0) error = "no sample rate";
    }
    ~Espeak() {
        if (started_) Terminate();
    }
    Espeak(const Espeak&) = delete;
    Espeak& operator=(const Espeak&) = delete;

    // The library's own words for a status, with the file it could not read when it says one.
    std::string Describe(espeak_ng_STATUS status, espeak_ng_ERROR_CONTEXT context) const {
        std::string text;
        if (context) {
            // The stream fills in buffer and size for certain only once it is closed, so fclose
            // comes before the text is read. The buffer is the caller's to free; if the stream
            // could not be opened it is still null, which free accepts.
            char* buffer = nullptr;
            std::size_t size = 0;
            if (FILE* out = open_memstream(&buffer, &size)) {
                PrintStatusCodeMessage(status, out, context);
                std::fclose(out);
                text.assign(buffer ? buffer : "", size);
            }
            std::free(buffer);
        }
        // Reached when there is no context, as for a failed voice or output, or when the printing
        // gave nothing.
        if (text.empty()) {
            char message[512] = {};
            GetStatusCodeMessage(status, message, sizeof message);
            text = message;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.')) text.pop_back();
        return text;
    }

private:
    bool started_ = false;
};

// A local static is built once, by the first caller, while other threads that call meanwhile wait
// for it. A failed start is therefore kept for the whole process: later services get the same
// error and no second attempt.
Espeak& LoadedEspeak() {
    static Espeak espeak;
    return espeak;
}

const char* StateName(EspeakSpeech::Made::State state) {
    switch (state) {
        case EspeakSpeech::Made::State::NotStarted: return "not started";
        case EspeakSpeech::Made::State::Ready: return "ready";
        case EspeakSpeech::Made::State::Failed: return "failed";
    }
    return "failed";
}

}  // namespace

EspeakSpeech::EspeakSpeech(std::shared_ptr<SpeechChannel> channel, Report report)
    : channel_(std::move(channel)), report_(std::move(report)) {}

// stopping_ is set under the mutex although it is atomic: otherwise the thread could check it,
// find it false and go to sleep just after the notification. A text in the making sees the flag at
// its next piece, which bounds the wait in join. If Say never started a thread, there is nothing
// to join.
EspeakSpeech::~EspeakSpeech() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.reset();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void EspeakSpeech::Say(const std::string& text) {
    if (failed_) return;
    // Numbers start at 1, which leaves 0 to mean that nothing is wanted.
    const std::uint64_t request = ++lastRequest_;
    // Wanted first: whatever is being made for an older request stops at its next piece.
    channel_->Want(request);
    {
        std::lock_guard lock(mutex_);
        // Replaces a request that is still waiting; that one is never made and is not counted as
        // cut.
        pending_ = Job{request, text};
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    changed_.notify_one();
}

// Does not wait for the thread. A text whose last piece is already made can still be delivered
// afterwards, under its own request number and not the wanted 0.
void EspeakSpeech::Stop() {
    channel_->Want(0);
    std::lock_guard lock(mutex_);
    pending_.reset();
}

// From 0 to 2: one text being made and one waiting behind it. As working_ falls only after Make
// has returned, 0 also means that the last clip has been handed to the channel.
std::size_t EspeakSpeech::InFlight() const {
    std::lock_guard lock(mutex_);
    return (pending_ ? 1u : 0u) + (working_ ? 1u : 0u);
}

EspeakSpeech::Made EspeakSpeech::Current() const {
    std::lock_guard lock(mutex_);
    return made_;
}

void EspeakSpeech::AddToDump(core::Json& dump) const {
    // Works on a copy, so the mutex is not held while the JSON is built.
    const Made made = Current();
    dump["speech"]["synthesiser"] = {{"voice", kVoice},
                                     {"state", StateName(made.state)},
                                     {"error", made.error},
                                     {"utterances", made.utterances},
                                     {"cut", made.cut},
                                     {"samples", made.samples},
                                     {"sampleRate", made.sampleRate},
                                     {"peak", made.peak}};
}

void EspeakSpeech::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is checked before sleeping as well, so a request handed over before the
        // thread got here is not missed.
        changed_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) return;
        Job job = std::move(*pending_);
        // Clearing pending_ and setting working_ under one lock keeps InFlight from reading 0
        // between the two.
        pending_.reset();
        working_ = true;
        // Make locks the same mutex itself and would deadlock if it were still held; Say, Stop and
        // Current must also get through while a text is being made.
        lock.unlock();
        Make(job);
        lock.lock();
        working_ = false;
    }
}

void EspeakSpeech::Make(const Job& job) {
    Espeak& api = LoadedEspeak();
    if (!api.error.empty()) {
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            // A request queued before failed_ was set comes through here too; only the first one
            // reports.
            first = made_.state != Made::State::Failed;
            made_.state = Made::State::Failed;
            made_.error = api.error;
        }
        failed_ = true;
        if (first && report_) report_("Speech: espeak-ng could not start: " + api.error + "; the app reads nothing aloud");
        return;
    }
    Making making;
    making.channel = channel_.get();
    making.stopping = &stopping_;
    making.request = job.request;
    making.maxSamples = static_cast<std::size_t>(core::limits::kMaxSpeechSeconds * api.sampleRate);
    {
        // Held across the whole synthesis, so services take turns at the library. mutex_ is not
        // held here, which leaves the main thread free to ask for something else.
        std::lock_guard lock(api.lock);
        // Plain text in UTF-8: no markup or phoneme codes of the library's are read in it.
        api.Synthesize(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                       &making);
    }
    int peak = 0;
    // Taken as int because the lowest sample, -32768, has no positive counterpart in a short.
    // Divided by 32768 below, it gives a peak of 1.0, and a peak of 16384 gives 0.5.
    for (short s : making.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    Clip clip;
    std::string error;
    // A cut text skips the conversion, so converted is false for it as well; the branches below
    // therefore test cut first, to count it as cut and not as an error.
    const bool converted = !making.cut &&
                           ToOutputClip(reinterpret_cast<const Uint8*>(making.samples.data()),
                                        making.samples.size() * sizeof(short), AUDIO_S16SYS, 1, api.sampleRate, clip, error);
    {
        std::lock_guard lock(mutex_);
        made_.state = Made::State::Ready;
        made_.sampleRate = api.sampleRate;
        if (making.cut) {
            made_.cut += 1;
        } else if (!converted) {
            made_.error = "the speech could not be converted: " + error;
        } else {
            made_.utterances += 1;
            made_.samples = making.samples.size();
            made_.peak = static_cast<float>(peak) / 32768.0f;
        }
    }
    if (converted) channel_->Deliver(job.request, std::move(clip));
}

}  // namespace app
