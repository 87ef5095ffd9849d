// Sound output through SDL's own audio.
#include "app/Audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace app {

namespace {
// The output: CD rate, stereo, 16-bit. A device that wants another format gets it from SDL's
// own conversion, so the clips and the mixer never see it.
constexpr int kRate = 44100;
constexpr int kOutputChannels = 2;
// About 23 ms a buffer: short enough for a tap's click to follow the tap.
constexpr Uint16 kBufferFrames = 1024;

std::uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

float WavLengthSeconds(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12)) return 0.0f;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return 0.0f;
    std::uint32_t byteRate = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        std::uint32_t size = ReadU32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0.0f;
            byteRate = ReadU32(fmt + 8);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0.0f;
}


Mixer::Mixer(int outputChannels) : outputChannels_(outputChannels), channels_(kChannels) {}

int Mixer::Play(const Clip* clip, bool loop, float volume) {
    if (!clip || clip->channels != outputChannels_) return -1;
    for (int c = 0; c < kChannels; ++c) {
        if (!channels_[static_cast<std::size_t>(c)].clip) {
            channels_[static_cast<std::size_t>(c)] = {clip, 0, loop, std::clamp(volume, 0.0f, 1.0f)};
            return c;
        }
    }
    return -1;
}

void Mixer::Stop(int channel) {
    if (channel >= 0 && channel < kChannels) channels_[static_cast<std::size_t>(channel)] = {};
}

void Mixer::StopAll() {
    for (auto& c : channels_) c = {};
}

void Mixer::SetVolume(int channel, float volume) {
    if (channel >= 0 && channel < kChannels) channels_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0.0f, 1.0f);
}

bool Mixer::Playing(int channel) const { return ClipOn(channel) != nullptr; }

int Mixer::Busy() const {
    return static_cast<int>(std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.clip; }));
}

const Clip* Mixer::ClipOn(int channel) const {
    return channel >= 0 && channel < kChannels ? channels_[static_cast<std::size_t>(channel)].clip : nullptr;
}

float Mixer::Volume(int channel) const {
    return channel >= 0 && channel < kChannels ? channels_[static_cast<std::size_t>(channel)].volume : 0.0f;
}

void Mixer::Mix(Sint16* out, int frames, std::vector<int>& ended) {
    const std::size_t width = static_cast<std::size_t>(outputChannels_);
    const std::size_t wanted = static_cast<std::size_t>(std::max(frames, 0));
    sum_.assign(wanted * width, 0);
    for (int c = 0; c < kChannels; ++c) {
        Channel& ch = channels_[static_cast<std::size_t>(c)];
        if (!ch.clip) continue;
        const Sint16* src = ch.clip->samples.data();
        const std::size_t length = ch.clip->Frames();
        // The volume as a fraction of 65536: at full volume the samples pass unchanged.
        const int gain = static_cast<int>(std::lround(ch.volume * 65536.0f));
        std::size_t done = 0;
        while (done < wanted) {
            if (ch.frame >= length) {
                if (!ch.loop || length == 0) break;
                ch.frame = 0;
            }
            std::size_t run = std::min(wanted - done, length - ch.frame);
            int* to = sum_.data() + done * width;
            const Sint16* from = src + ch.frame * width;
            for (std::size_t i = 0; i < run * width; ++i) to[i] += (from[i] * gain) >> 16;
            done += run;
            ch.frame += run;
        }
        if (ch.frame >= length && (!ch.loop || length == 0)) {
            ch = {};
            ended.push_back(c);
        }
    }
    for (std::size_t i = 0; i < sum_.size(); ++i) out[i] = static_cast<Sint16>(std::clamp(sum_[i], -32768, 32767));
}

Audio::Audio(core::Engine& engine) : engine_(engine), mixer_(kOutputChannels), playing_(Mixer::kChannels) {
    ended_.reserve(Mixer::kChannels);
}

Audio::~Audio() {
    if (!device_) return;
    // Once paused, SDL never calls the callback again: nothing of this object is reached after.
    SDL_PauseAudioDevice(device_, 1);
    if (!leaveToExit_) SDL_CloseAudioDevice(device_);
}

bool Audio::Open() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine_.GetLog().Warning(std::string("No sound output: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kBufferFrames;
    want.callback = &Audio::Callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device takes, so the clips are made once
    // in this one format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceFormat_, 0);
    if (!device_) {
        engine_.GetLog().Warning(std::string("No sound output: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::Callback(void* userdata, Uint8* stream, int len) {
    // On the audio thread, under the device's lock, so the frame loop changes nothing meanwhile.
    // The engine hears of clips that ended at the start of its next frame.
    auto* self = static_cast<Audio*>(userdata);
    self->ended_.clear();
    self->mixer_.Mix(reinterpret_cast<Sint16*>(stream), len / static_cast<int>(sizeof(Sint16) * kOutputChannels),
                     self->ended_);
    for (int c : self->ended_) {
        Playing p = self->playing_[static_cast<std::size_t>(c)];
        self->playing_[static_cast<std::size_t>(c)] = {};
        if (!p.source) continue;
        self->engine_.Post([p] {
            if (core::Object* o = p.source.Get()) {
                if (auto* s = o->Get<core::SoundSource>()) s->NotifyEnded(p.playCount);
            }
        });
    }
}

const Clip* Audio::ClipFor(const std::string& key, float pitch) {
    int hundredths = std::clamp(static_cast<int>(std::lround(pitch * 100.0f)), 10, 400);
    auto id = std::make_pair(key, hundredths);
    if (auto it = clips_.find(id); it != clips_.end()) return it->second.get();
    std::unique_ptr<Clip> clip;
    if (hundredths == 100) {
        const auto* entry = engine_.GetResources().Find(core::AssetKind::Sound, key);
        std::string reason = "no such sound";
        if (entry && !entry->file.empty()) {
            SDL_AudioSpec wavFormat;
            Uint8* data = nullptr;
            Uint32 bytes = 0;
            if (SDL_LoadWAV(entry->file.c_str(), &wavFormat, &data, &bytes)) {
                SDL_AudioCVT cvt;
                if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, kOutputChannels,
                                      kRate) >= 0) {
                    cvt.len = static_cast<int>(bytes);
                    std::vector<Uint8> work(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
                    if (!work.empty()) std::memcpy(work.data(), data, bytes);
                    cvt.buf = work.data();
                    if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                        std::size_t frameBytes = sizeof(Sint16) * kOutputChannels;
                        std::size_t length = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
                        clip = std::make_unique<Clip>();
                        clip->channels = kOutputChannels;
                        clip->samples.resize(length / frameBytes * kOutputChannels);
                        std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(Sint16));
                    }
                }
                if (!clip) reason = SDL_GetError();
                SDL_FreeWAV(data);
            } else {
                reason = SDL_GetError();
            }
        }
        if (!clip && entry) engine_.GetLog().Warning("Sound \"" + key + "\" could not be read: " + reason);
    } else if (const Clip* base = ClipFor(key, 1.0f)) {
        // The clip is resampled to change its pitch: faster and higher, or slower and lower, as a
        // tape would play it.
        const std::size_t frames = base->Frames();
        const std::size_t width = static_cast<std::size_t>(base->channels);
        const double step = hundredths / 100.0;
        const std::size_t outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
        clip = std::make_unique<Clip>();
        clip->channels = base->channels;
        clip->samples.resize(outFrames * width);
        for (std::size_t f = 0; f < outFrames; ++f) {
            double at = static_cast<double>(f) * step;
            std::size_t i = static_cast<std::size_t>(at);
            double frac = at - static_cast<double>(i);
            for (std::size_t c = 0; c < width; ++c) {
                double a = base->samples[i * width + c];
                double b = i + 1 < frames ? base->samples[(i + 1) * width + c] : a;
                clip->samples[f * width + c] = static_cast<Sint16>(a + (b - a) * frac);
            }
        }
    }
    auto& slot = clips_[id] = std::move(clip);
    return slot.get();
}

void Audio::Sync(bool keepForOpen) {
    if (!device_ && keepForOpen) return;
    auto events = engine_.TakeSoundEvents();
    if (!device_) return;
    // Clips are read before the lock is taken: the callback never waits for a file.
    for (const auto& e : events) {
        if (e.kind != core::SoundEvent::Kind::Stop && e.clip) ClipFor(e.clip.key, e.pitch);
    }
    SDL_LockAudioDevice(device_);
    auto channelOf = [&](core::ObjectRef source) {
        for (std::size_t c = 0; c < playing_.size(); ++c) {
            if (source && playing_[c].source == source && mixer_.Playing(static_cast<int>(c))) return static_cast<int>(c);
        }
        return -1;
    };
    auto stop = [&](int channel) {
        playing_[static_cast<std::size_t>(channel)] = {};
        mixer_.Stop(channel);
    };
    for (const auto& e : events) {
        core::Object* o = e.source.Get();
        auto* source = o ? o->Get<core::SoundSource>() : nullptr;
        bool muted = source && source->mute;
        float volume = std::clamp(e.volume, 0.0f, 1.0f);
        switch (e.kind) {
            case core::SoundEvent::Kind::OneShot: {
                const Clip* clip = ClipFor(e.clip.key, e.pitch);
                if (!clip || muted) break;
                if (int channel = mixer_.Play(clip, false, volume); channel >= 0) playing_[static_cast<std::size_t>(channel)] = {};
                break;
            }
            case core::SoundEvent::Kind::Play: {
                if (int old = channelOf(e.source); old >= 0) stop(old);
                const Clip* clip = e.clip ? ClipFor(e.clip.key, e.pitch) : nullptr;
                if (!clip || !source) break;
                if (int channel = mixer_.Play(clip, source->loop, muted ? 0.0f : volume); channel >= 0) {
                    playing_[static_cast<std::size_t>(channel)] = {e.source, source->PlayCount()};
                }
                break;
            }
            case core::SoundEvent::Kind::Stop:
                if (int c = channelOf(e.source); c >= 0) stop(c);
                break;
        }
    }
    // Sources whose volume changes while they play (the mute toggle) are followed each frame.
    for (std::size_t c = 0; c < playing_.size(); ++c) {
        core::Object* o = playing_[c].source.Get();
        if (!o) continue;  // a one-shot, or a source removed with its scene: the clip plays out
        auto* s = o->Get<core::SoundSource>();
        if (!s || !s->IsPlaying()) {
            stop(static_cast<int>(c));
            continue;
        }
        mixer_.SetVolume(static_cast<int>(c), s->mute ? 0.0f : s->volume);
    }
    SDL_UnlockAudioDevice(device_);
}

void Audio::ReleaseUnused() {
    if (!device_) return;
    // Clips still playing on a channel are kept.
    SDL_LockAudioDevice(device_);
    for (auto it = clips_.begin(); it != clips_.end();) {
        bool busy = false;
        for (int c = 0; c < Mixer::kChannels && !busy; ++c) busy = it->second && mixer_.ClipOn(c) == it->second.get();
        if (it->second && !busy) {
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
    SDL_UnlockAudioDevice(device_);
}

std::vector<Audio::Voice> Audio::Voices() const {
    std::vector<Voice> voices;
    if (!device_) return voices;
    SDL_LockAudioDevice(device_);
    for (int c = 0; c < Mixer::kChannels; ++c) {
        if (const Clip* clip = mixer_.ClipOn(c)) voices.push_back({c, clip->Frames(), mixer_.Volume(c)});
    }
    SDL_UnlockAudioDevice(device_);
    return voices;
}

}  // namespace app
