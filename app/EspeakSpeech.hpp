// The app's speech service behind core::Speech: Malay speech made by libespeak-ng (Debian's
// espeak-ng-data holds its voice "ms"), offline, in the library's synchronous mode into a buffer,
// on a thread of the service's own. The main thread only hands over the text and returns; the
// samples, converted to the output's format, go to the audio through a SpeechChannel. Nothing
// leaves the machine: no audio device of the library's, no network.
//
// The library is loaded (dlopen) and started by the first request, on the service's thread: a
// run that reads nothing aloud never loads it and the libraries it brings. When it cannot start
// (not installed, no voice data, no Malay voice) one line says why and the service is no longer
// Available: the speaker buttons go and the run goes on without speech.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/Audio.hpp"
#include "app/DumpPart.hpp"
#include "core/Speech.hpp"

namespace app {

class EspeakSpeech : public core::Speech, public DumpPart {
public:
    static constexpr const char* kVoice = "ms";
    // A little slower than the library's 175 words a minute: the listeners are learning to read.
    static constexpr int kWordsPerMinute = 150;

    // `report` gets the one line that says why speech could not start, on the service's thread.
    using Report = std::function<void(const std::string& line)>;
    EspeakSpeech(std::shared_ptr<SpeechChannel> channel, Report report);
    // Ends what is being made and waits for the thread.
    ~EspeakSpeech() override;
    EspeakSpeech(const EspeakSpeech&) = delete;
    EspeakSpeech& operator=(const EspeakSpeech&) = delete;

    void Say(const std::string& text) override;
    void Stop() override;
    bool Available() const override { return !failed_.load(); }

    // Requests taken and not yet made (or dropped): a headless run waits for none left before
    // each frame, so that what it hears is the same every run.
    std::size_t InFlight() const;

    // What the service has made, for dumps and tests.
    struct Made {
        enum class State { NotStarted, Ready, Failed } state = State::NotStarted;
        std::string error;             // why it could not start
        std::uint64_t utterances = 0;  // texts made into speech and delivered
        std::uint64_t cut = 0;         // texts whose making was stopped by a later request or Stop
        std::size_t samples = 0;       // of the last one, at the library's rate, one channel
        int sampleRate = 0;
        float peak = 0.0f;  // of the last one, 0 to 1 of full scale
    };
    Made Current() const;
    // "speech": {"synthesiser": Made}.
    void AddToDump(core::Json& dump) const override;

private:
    struct Job {
        std::uint64_t request = 0;
        std::string text;
    };
    void Work();
    void Make(const Job& job);

    std::shared_ptr<SpeechChannel> channel_;
    Report report_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopping_{false};
    std::uint64_t lastRequest_ = 0;  // the main thread's
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> pending_;  // the one request waiting: a newer one takes its place
    bool working_ = false;
    Made made_;
    std::thread thread_;  // started by the first request
};

}  // namespace app
