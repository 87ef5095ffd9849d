// Sound output through SDL_mixer.
#include "app/Audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace app {

Audio* Audio::current_ = nullptr;

namespace {
constexpr int kChannels = 32;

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

Audio::Audio(core::Engine& engine) : engine_(engine) {}

Audio::~Audio() {
    if (!open_) return;
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [key, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    current_ = nullptr;
}

bool Audio::Open() {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine_.GetLog().Warning(std::string("No sound output: ") + Mix_GetError());
        return false;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    playing_.assign(kChannels, {});
    current_ = this;
    Mix_ChannelFinished(&Audio::ChannelFinished);
    open_ = true;
    return true;
}

void Audio::ChannelFinished(int channel) {
    // Runs on the audio thread: the engine hears of it at the start of its next frame.
    Audio* self = current_;
    if (!self || channel < 0 || channel >= static_cast<int>(self->playing_.size())) return;
    Playing p = self->playing_[static_cast<std::size_t>(channel)];
    if (!p.source) return;
    self->engine_.Post([p] {
        if (core::Object* o = p.source.Get()) {
            if (auto* s = o->Get<core::SoundSource>()) s->NotifyEnded(p.playCount);
        }
    });
}

Mix_Chunk* Audio::Chunk(const std::string& key, float pitch) {
    int hundredths = std::clamp(static_cast<int>(std::lround(pitch * 100.0f)), 10, 400);
    auto id = std::make_pair(key, hundredths);
    if (auto it = chunks_.find(id); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (hundredths == 100) {
        const auto* entry = engine_.GetResources().Find(core::AssetKind::Sound, key);
        if (entry && !entry->file.empty()) chunk = Mix_LoadWAV(entry->file.c_str());
        if (!chunk && entry) engine_.GetLog().Warning("Sound \"" + key + "\" could not be read: " + Mix_GetError());
    } else if (Mix_Chunk* base = Chunk(key, 1.0f)) {
        // SDL_mixer cannot change pitch, so the clip is resampled: faster and higher, or slower
        // and lower, as a tape would play it.
        int bytesPerFrame = channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
        if (SDL_AUDIO_BITSIZE(format_) == 16 && bytesPerFrame > 0) {
            std::size_t frames = base->alen / static_cast<std::size_t>(bytesPerFrame);
            double step = hundredths / 100.0;
            std::size_t outFrames = static_cast<std::size_t>(frames / step);
            auto* src = reinterpret_cast<const Sint16*>(base->abuf);
            auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * static_cast<std::size_t>(bytesPerFrame)));
            for (std::size_t f = 0; f < outFrames; ++f) {
                double at = f * step;
                std::size_t i = static_cast<std::size_t>(at);
                double frac = at - static_cast<double>(i);
                for (int c = 0; c < channels_; ++c) {
                    double a = src[i * channels_ + c];
                    double b = i + 1 < frames ? src[(i + 1) * channels_ + c] : a;
                    out[f * channels_ + c] = static_cast<Sint16>(a + (b - a) * frac);
                }
            }
            chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out),
                                      static_cast<Uint32>(outFrames * static_cast<std::size_t>(bytesPerFrame)));
            if (chunk) chunk->allocated = 1;  // so Mix_FreeChunk frees the samples too
        }
    }
    chunks_[id] = chunk;
    return chunk;
}

void Audio::Sync() {
    auto events = engine_.TakeSoundEvents();
    if (!open_) return;
    auto channelOf = [&](core::ObjectRef source) {
        for (std::size_t c = 0; c < playing_.size(); ++c) {
            if (playing_[c].source == source && source && Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
        }
        return -1;
    };
    for (const auto& e : events) {
        core::Object* o = e.source.Get();
        auto* source = o ? o->Get<core::SoundSource>() : nullptr;
        bool muted = source && source->mute;
        int volume = static_cast<int>(std::lround(std::clamp(e.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        switch (e.kind) {
            case core::SoundEvent::Kind::OneShot: {
                Mix_Chunk* chunk = Chunk(e.clip.key, e.pitch);
                if (!chunk || muted) break;
                int channel = Mix_PlayChannel(-1, chunk, 0);
                if (channel >= 0) {
                    playing_[static_cast<std::size_t>(channel)] = {};
                    Mix_Volume(channel, volume);
                }
                break;
            }
            case core::SoundEvent::Kind::Play: {
                if (int old = channelOf(e.source); old >= 0) {
                    playing_[static_cast<std::size_t>(old)] = {};
                    Mix_HaltChannel(old);
                }
                Mix_Chunk* chunk = e.clip ? Chunk(e.clip.key, e.pitch) : nullptr;
                if (!chunk || !source) break;
                int channel = Mix_PlayChannel(-1, chunk, source->loop ? -1 : 0);
                if (channel >= 0) {
                    playing_[static_cast<std::size_t>(channel)] = {e.source, source->PlayCount()};
                    Mix_Volume(channel, muted ? 0 : volume);
                }
                break;
            }
            case core::SoundEvent::Kind::Stop:
                if (int c = channelOf(e.source); c >= 0) {
                    playing_[static_cast<std::size_t>(c)] = {};
                    Mix_HaltChannel(c);
                }
                break;
        }
    }
    // Sources whose volume changes while they play (the mute toggle) are followed each frame.
    for (std::size_t c = 0; c < playing_.size(); ++c) {
        core::Object* o = playing_[c].source.Get();
        if (!o) continue;
        auto* s = o->Get<core::SoundSource>();
        if (!s || !s->IsPlaying()) {
            playing_[c] = {};
            Mix_HaltChannel(static_cast<int>(c));
            continue;
        }
        Mix_Volume(static_cast<int>(c), s->mute ? 0 : static_cast<int>(std::lround(std::clamp(s->volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

void Audio::ReleaseUnused() {
    if (!open_) return;
    // Chunks may still be playing on a channel; keep those.
    std::vector<Mix_Chunk*> busy;
    for (int c = 0; c < kChannels; ++c) {
        if (Mix_Playing(c)) busy.push_back(Mix_GetChunk(c));
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second && std::find(busy.begin(), busy.end(), it->second) == busy.end()) {
            Mix_FreeChunk(it->second);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace app
