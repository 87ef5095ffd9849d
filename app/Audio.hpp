// Sound output through SDL's own audio: plays what the engine's sound sources ask for, with their
// volume and pitch. Every sound of the content is a WAV file: each is read once with SDL_LoadWAV
// and converted to the device's format, and a small mixer adds the playing channels together in
// the device's callback. One-shots overlap on free channels; a source's own clip plays on a
// channel of its own, looping if the source loops, and follows the source's volume and mute.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace app {

// The length of a WAV file from its header, without decoding it; 0 when it cannot be read.
float WavLengthSeconds(const std::string& file);

// Samples in the output's format: signed 16-bit, interleaved by output channel.
struct Clip {
    std::vector<Sint16> samples;
    int channels = 2;
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// The mixer's channels, without a device, so that what it adds up can be checked on its own.
// Not locked: the device's callback and the frame loop share it under the device's lock.
class Mixer {
public:
    static constexpr int kChannels = 32;

    explicit Mixer(int outputChannels = 2);

    // Plays the clip from its start on a free channel, once or looping, at a volume from 0 to 1;
    // the channel, or -1 when all are busy. The clip must outlive its playing.
    int Play(const Clip* clip, bool loop, float volume);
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

class Audio {
public:
    explicit Audio(core::Engine& engine);
    // Stops the callback first. The device itself is closed here, unless LeaveDeviceToExit was
    // called.
    ~Audio();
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

private:
    struct Playing {
        core::ObjectRef source;
        unsigned playCount = 0;
    };
    const Clip* ClipFor(const std::string& key, float pitch);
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
};

}  // namespace app
