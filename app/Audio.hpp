// Sound output: plays what the engine's sound sources ask for, with their volume and pitch.
// One-shots overlap on free channels; a source's own clip plays on a channel of its own.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace app {

// The length of a WAV file from its header, without decoding it; 0 when it cannot be read.
float WavLengthSeconds(const std::string& file);

class Audio {
public:
    explicit Audio(core::Engine& engine);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the output device; false (with a log line) when there is none.
    bool Open();
    bool IsOpen() const { return open_; }
    // Plays the sound events of the frame and follows the sources' volumes.
    void Sync();
    void ReleaseUnused();

private:
    struct Playing {
        core::ObjectRef source;
        unsigned playCount = 0;
    };
    Mix_Chunk* Chunk(const std::string& key, float pitch);
    static void ChannelFinished(int channel);

    core::Engine& engine_;
    bool open_ = false;
    int frequency_ = 44100;
    Uint16 format_ = AUDIO_S16SYS;
    int channels_ = 2;
    std::map<std::pair<std::string, int>, Mix_Chunk*> chunks_;  // by key and pitch in hundredths
    std::vector<Playing> playing_;  // by channel
    static Audio* current_;
};

}  // namespace app
