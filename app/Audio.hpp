// Sound output through SDL's own audio: plays what the engine's sound sources ask for, with their
// volume and pitch. Every sound of the content is a WAV file: each is read once with SDL_LoadWAV
// and converted to the device's format, and a small mixer adds the playing channels together in
// the device's callback. One-shots overlap on free channels; a source's own clip plays on a
// channel of its own, looping if the source loops, and follows the source's volume and mute.
// Speech comes from the synthesiser's thread through a SpeechChannel and plays on a voice of its
// own, at the listener volume; a run without a device (headless) still takes and counts it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/DumpPart.hpp"

#include "core/Engine.hpp"

namespace app {

// The length of a WAV file from its header, without decoding it; 0 when it cannot be read.
float WavLengthSeconds(const std::string& file);

// The output: CD rate, stereo, 16-bit. A device that wants another format gets it from SDL's own
// conversion, so the clips and the mixer never see it.
inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;

// Samples in the output's format: signed 16-bit, interleaved by output channel.
struct Clip {
    std::vector<Sint16> samples;
    int channels = 2;
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Sound of any of SDL's formats in the output's format; false, with SDL's reason in `error`, when
// it cannot be converted. Touches no device: any thread may convert.
bool ToOutputClip(const Uint8* data, std::size_t bytes, SDL_AudioFormat format, int channels, int rate, Clip& out,
                  std::string& error);

// The hand-over between the speech synthesiser's thread and the audio of the frame loop: which
// request is to be heard now, and the clip made for it. The synthesiser says what is wanted (on
// the main thread, in its Say and Stop) and delivers from its own; the audio takes once a frame.
// A clip made for a request no longer wanted is dropped, however late it comes.
class SpeechChannel {
public:
    // The request to be heard from now on; 0: none.
    void Want(std::uint64_t request);
    std::uint64_t Wanted() const { return wanted_.load(); }
    void Deliver(std::uint64_t request, Clip clip);
    struct Taken {
        std::uint64_t wanted = 0;
        std::uint64_t request = 0;  // the clip's, when one came
        std::optional<Clip> clip;   // delivered since the last Take, for the wanted request
    };
    Taken Take();

private:
    std::atomic<std::uint64_t> wanted_{0};
    std::mutex mutex_;
    std::uint64_t request_ = 0;
    std::optional<Clip> clip_;
};

// The mixer's channels, without a device, so that what it adds up can be checked on its own.
// Not locked: the device's callback and the frame loop share it under the device's lock.
class Mixer {
public:
    static constexpr int kChannels = 32;
    // Past the others: no sound effect can take it from speech.
    static constexpr int kSpeechChannel = kChannels;

    explicit Mixer(int outputChannels = 2);

    // Plays the clip from its start on a free channel, once or looping, at a volume from 0 to 1;
    // the channel, or -1 when all are busy. The clip must outlive its playing.
    int Play(const Clip* clip, bool loop, float volume);
    // Plays the clip once on the speech channel, in place of what it played.
    bool PlaySpeech(const Clip* clip, float volume);
    void Stop(int channel);
    void StopAll();
    void SetVolume(int channel, float volume);

    bool Playing(int channel) const;
    int Busy() const;
    const Clip* ClipOn(int channel) const;  // nullptr on a free channel
    float Volume(int channel) const;

    // Writes `frames` frames of the playing channels added together into `out` (silence where
    // none plays), each at its volume, held at full scale; a clip that does not loop frees its
    // channel at its end. The channels that ended in this call go into `ended`.
    void Mix(Sint16* out, int frames, std::vector<int>& ended);

private:
    struct Channel {
        const Clip* clip = nullptr;
        std::size_t frame = 0;  // the next one to play
        bool loop = false;
        float volume = 1.0f;
    };
    int outputChannels_;
    std::vector<Channel> channels_;
    std::vector<int> sum_;  // one output buffer, before it is held at full scale
};

class Audio : public DumpPart {
public:
    explicit Audio(core::Engine& engine);
    // Stops the callback first. The device itself is closed here, unless LeaveDeviceToExit was
    // called.
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the output device; false (with a log line) when there is none. Starts SDL's audio
    // if it was not started.
    bool Open();
    bool IsOpen() const { return device_ != 0; }
    // Plays the sound events of the frame and follows the sources' volumes. Before Open, when
    // `keepForOpen` is set, the events stay with the engine for the first Sync after Open;
    // otherwise they are dropped (a run without sound).
    void Sync(bool keepForOpen = false);
    void ReleaseUnused();
    // Where speech comes from; each Sync takes what it brought.
    void UseSpeech(std::shared_ptr<SpeechChannel> channel) { speechChannel_ = std::move(channel); }

    // At the end of the process: the device is paused now and left for the process's exit to
    // free, because closing it waits for its thread (tens of milliseconds with ALSA).
    void LeaveDeviceToExit() { leaveToExit_ = true; }

    // What each busy channel plays, for tests: the clip's length in frames and the volume.
    struct Voice {
        int channel;
        std::size_t frames;
        float volume;
    };
    std::vector<Voice> Voices() const;
    // The format the clips are converted to.
    const SDL_AudioSpec& DeviceFormat() const { return deviceFormat_; }

    // What came to the speech voice, for dumps and tests.
    struct SpeechHeard {
        std::uint64_t clips = 0;  // speech clips taken
        std::size_t frames = 0;   // of the last one, at the output rate
        float peak = 0.0f;        // of the last one, 0 to 1 of full scale
        float volume = 0.0f;      // it started at: the listener volume
        bool played = false;      // the last one went to a device (not in a run without one)
        bool playing = false;     // the speech voice is busy now
    };
    SpeechHeard Speech() const;
    // "speech": {"audio": SpeechHeard}.
    void AddToDump(core::Json& dump) const override;

private:
    struct Playing {
        core::ObjectRef source;
        unsigned playCount = 0;
    };
    const Clip* ClipFor(const std::string& key, float pitch);
    void SyncSpeech();
    static void Callback(void* self, Uint8* stream, int len);

    core::Engine& engine_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec deviceFormat_{};
    bool leaveToExit_ = false;
    // Clips by key and pitch in hundredths; nullptr for one that could not be read, so that it is
    // reported once.
    std::map<std::pair<std::string, int>, std::unique_ptr<Clip>> clips_;
    // Shared with the callback under the device's lock.
    Mixer mixer_;
    std::vector<Playing> playing_;  // by channel
    std::vector<int> ended_;        // the callback's, kept to spare it allocating
    // Speech: where it comes from, the request on the speech voice, the clip it plays.
    std::shared_ptr<SpeechChannel> speechChannel_;
    std::uint64_t speechRequest_ = 0;
    std::unique_ptr<Clip> speechClip_;
    SpeechHeard speechHeard_;
};

}  // namespace app
