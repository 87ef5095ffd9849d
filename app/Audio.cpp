// Sound output through SDL's own audio.
#include "app/Audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace app {

namespace {
// The mixer and the clips share this rate, so a frame in memory is a frame played, and frame
// counts divided by it give seconds.
constexpr int kRate = kOutputRate;
// About 23 ms a buffer: short enough for a tap's click to follow the tap.
constexpr Uint16 kBufferFrames = 1024;

// Reads four bytes, lowest first, whatever the byte order of the machine. The top byte is widened
// to unsigned before its shift, because as an int a value of 128 or more would be shifted into the
// sign bit.
std::uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
}  // namespace

// Walks the chunks after the RIFF header until the one with the samples, and divides its size by
// the byte rate kept from "fmt ": 352800 bytes at 176400 bytes a second give 2 s. A "data" chunk
// that comes before any "fmt " finds the rate still 0 and gives 0, as does a file that ends
// without one.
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
            // The 16 bytes just read are part of the chunk's size, so the rest alone is skipped: 2
            // more for a size of 18. Chunks start at even offsets, and an odd size is followed by
            // one byte of padding that the size leaves out.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0.0f;
}


// SDL converts in place, so the input is copied into a work buffer large enough for the biggest
// stage of the conversion, converted there, and copied out as samples. On failure `out` is left as
// it was.
bool ToOutputClip(const Uint8* data, std::size_t bytes, SDL_AudioFormat format, int channels, int rate, Clip& out,
                  std::string& error) {
    SDL_AudioCVT cvt;
    // The size is checked first, since SDL counts the bytes in an int and the cast below must not
    // overflow. The error text repeats the check to tell this case from one where SDL refused the
    // format.
    if (bytes > static_cast<std::size_t>(std::numeric_limits<int>::max() / 8) ||
        SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, kOutputChannels, kRate) < 0) {
        error = bytes > static_cast<std::size_t>(std::numeric_limits<int>::max() / 8) ? "too long" : SDL_GetError();
        return false;
    }
    cvt.len = static_cast<int>(bytes);
    // len_mult is how far the data may grow on the way. One second of mono 16-bit sound at 22050
    // Hz is 44100 bytes and ends up about four times as long, once for the rate and once for the
    // second side.
    std::vector<Uint8> work(bytes * static_cast<std::size_t>(cvt.len_mult));
    if (!work.empty()) std::memcpy(work.data(), data, bytes);
    cvt.buf = work.data();
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    const std::size_t frameBytes = sizeof(Sint16) * kOutputChannels;
    // SDL fills len_cvt when it converts. Sound already in the output format skips that step, and
    // its length is the one that went in.
    const std::size_t length = static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len);
    out.channels = kOutputChannels;
    // The division drops a frame cut short at the end: 4098 bytes at 4 bytes a frame are 1024
    // frames, so 2048 samples. The mixer can then count on whole frames.
    out.samples.resize(length / frameBytes * kOutputChannels);
    if (!out.samples.empty()) std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(Sint16));
    return true;
}

// Changing the request and dropping a clip made for the old one happen under one lock, so Take
// cannot see the new request beside the old clip. Asking again for the same request keeps a clip
// that is waiting.
void SpeechChannel::Want(std::uint64_t request) {
    std::lock_guard lock(mutex_);
    wanted_ = request;
    if (clip_ && request_ != request) clip_.reset();
}

void SpeechChannel::Deliver(std::uint64_t request, Clip clip) {
    std::lock_guard lock(mutex_);
    // 0 stands for no request and is also the initial value of wanted_, so without the first test
    // a delivery for 0 would match while nothing is wanted.
    if (request == 0 || wanted_ != request) return;
    request_ = request;
    clip_ = std::move(clip);
}

// Empties the slot, so a clip is handed over once. When a clip is there its request equals the
// wanted one: Deliver stores no other, and Want drops it on a change.
SpeechChannel::Taken SpeechChannel::Take() {
    std::lock_guard lock(mutex_);
    Taken taken;
    taken.wanted = wanted_;
    if (clip_) {
        taken.request = request_;
        taken.clip = std::move(clip_);
        // A moved-from optional still counts as holding a value. Without the reset the next Take
        // would hand over a hollow clip.
        clip_.reset();
    }
    return taken;
}

// One slot more than kChannels: indexes 0 to 31 are for effects and index 32 is the speech
// channel, which Play's loop does not reach.
Mixer::Mixer(int outputChannels) : outputChannels_(outputChannels), channels_(kChannels + 1) {}

int Mixer::Play(const Clip* clip, bool loop, float volume) {
    // Mix steps through the samples by the output's width, so a clip with another channel count is
    // refused here instead of being read out of step.
    if (!clip || clip->channels != outputChannels_) return -1;
    for (int c = 0; c < kChannels; ++c) {
        if (!channels_[static_cast<std::size_t>(c)].clip) {
            channels_[static_cast<std::size_t>(c)] = {clip, 0, loop, std::clamp(volume, 0.0f, 1.0f)};
            return c;
        }
    }
    return -1;
}

// Overwrites the channel even while it is busy. The clip it replaces is not reported as ended, and
// the caller may free it once this returns, provided it holds the device's lock.
bool Mixer::PlaySpeech(const Clip* clip, float volume) {
    if (!clip || clip->channels != outputChannels_) return false;
    channels_[kSpeechChannel] = {clip, 0, false, std::clamp(volume, 0.0f, 1.0f)};
    return true;
}

// Frees the channel without an entry in `ended`, so a stopped clip sends no end to its source.
// Numbers out of range, such as the -1 of a failed Play, are ignored.
void Mixer::Stop(int channel) {
    if (channel >= 0 && channel <= kSpeechChannel) channels_[static_cast<std::size_t>(channel)] = {};
}

void Mixer::StopAll() {
    for (auto& c : channels_) c = {};
}

void Mixer::SetVolume(int channel, float volume) {
    if (channel >= 0 && channel <= kSpeechChannel) {
        channels_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

bool Mixer::Playing(int channel) const { return ClipOn(channel) != nullptr; }

int Mixer::Busy() const {
    return static_cast<int>(std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.clip; }));
}

const Clip* Mixer::ClipOn(int channel) const {
    return channel >= 0 && channel <= kSpeechChannel ? channels_[static_cast<std::size_t>(channel)].clip : nullptr;
}

float Mixer::Volume(int channel) const {
    return channel >= 0 && channel <= kSpeechChannel ? channels_[static_cast<std::size_t>(channel)].volume : 0.0f;
}

// Adds each busy channel into a buffer of ints and cuts the total down to 16 bits at the end.
// Clamping after each channel instead would make the result depend on their order. 33 channels at
// full scale stay near a million, far inside an int.
void Mixer::Mix(Sint16* out, int frames, std::vector<int>& ended) {
    const std::size_t width = static_cast<std::size_t>(outputChannels_);
    const std::size_t wanted = static_cast<std::size_t>(std::max(frames, 0));
    sum_.assign(wanted * width, 0);
    for (int c = 0; c <= kSpeechChannel; ++c) {
        Channel& ch = channels_[static_cast<std::size_t>(c)];
        if (!ch.clip) continue;
        const Sint16* src = ch.clip->samples.data();
        const std::size_t length = ch.clip->Frames();
        // The volume as a fraction of 65536: at full volume the samples pass unchanged.
        const int gain = static_cast<int>(std::lround(ch.volume * 65536.0f));
        std::size_t done = 0;
        while (done < wanted) {
            // A loop goes back to its start in the middle of a buffer: a 3-frame clip fills 6
            // frames in two runs. An empty clip leaves here even when it loops, or `done` would
            // stop growing and the callback would hang.
            if (ch.frame >= length) {
                if (!ch.loop || length == 0) break;
                ch.frame = 0;
            }
            std::size_t run = std::min(wanted - done, length - ch.frame);
            int* to = sum_.data() + done * width;
            const Sint16* from = src + ch.frame * width;
            // At half volume the gain is 32768, and 1000 * 32768 >> 16 is 500. The largest
            // product, -32768 * 65536, is exactly the lowest int, so a volume above 1 would
            // overflow; Play, PlaySpeech and SetVolume clamp it.
            for (std::size_t i = 0; i < run * width; ++i) to[i] += (from[i] * gain) >> 16;
            done += run;
            ch.frame += run;
        }
        // Tested after the run, so a clip whose last frame falls on the buffer's last frame ends
        // in this call and not one buffer later.
        if (ch.frame >= length && (!ch.loop || length == 0)) {
            ch = {};
            ended.push_back(c);
        }
    }
    for (std::size_t i = 0; i < sum_.size(); ++i) out[i] = static_cast<Sint16>(std::clamp(sum_[i], -32768, 32767));
}

// playing_ has one entry for each mixer channel, speech included, so a channel number indexes
// both. ended_ gets room for every channel, so filling it in the callback does not allocate.
Audio::Audio(core::Engine& engine) : engine_(engine), mixer_(kOutputChannels), playing_(Mixer::kChannels + 1) {
    ended_.reserve(Mixer::kChannels + 1);
}

Audio::~Audio() {
    if (!device_) return;
    // Once paused, SDL never calls the callback again: nothing of this object is reached after.
    SDL_PauseAudioDevice(device_, 1);
    if (!leaveToExit_) SDL_CloseAudioDevice(device_);
}

// Can be called again after success, and does nothing then. SDL opens a device paused, so the
// callback first runs after the unpause at the end, when device_ and deviceFormat_ are set.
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
    // SDL gives the length in bytes, and a stereo 16-bit frame takes 4: 4096 bytes are 1024
    // frames.
    self->mixer_.Mix(reinterpret_cast<Sint16*>(stream), len / static_cast<int>(sizeof(Sint16) * kOutputChannels),
                     self->ended_);
    for (int c : self->ended_) {
        // Copied before the slot is cleared, since the posted work runs later and the channel may
        // belong to another source by then. One-shots and speech have no source here and end
        // without word. The posted work looks the object up again, as it may be gone.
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

// Gives the clip for a key and pitch, made on first use and kept in clips_. Pitch is rounded to
// hundredths and held from 0.10 to 4.00, so 0.801 and 0.8 share a clip. Other pitches are made
// from the clip at 1.00, found by calling itself; a sound that cannot be read leaves nullptr under
// both pitches and one log line.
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
                auto converted = std::make_unique<Clip>();
                if (ToOutputClip(data, bytes, wavFormat.format, wavFormat.channels, wavFormat.freq, *converted, reason)) {
                    clip = std::move(converted);
                }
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
        // At pitch 2.0, 1000 frames become 500; at 0.8 they become 1250.
        const std::size_t outFrames = static_cast<std::size_t>(static_cast<double>(frames) / step);
        clip = std::make_unique<Clip>();
        clip->channels = base->channels;
        clip->samples.resize(outFrames * width);
        for (std::size_t f = 0; f < outFrames; ++f) {
            double at = static_cast<double>(f) * step;
            std::size_t i = static_cast<std::size_t>(at);
            double frac = at - static_cast<double>(i);
            for (std::size_t c = 0; c < width; ++c) {
                // Each output frame is read between two input frames: at pitch 1.5, frame 1 falls
                // at 1.5, halfway from input frame 1 to frame 2. Slowed clips can read past the
                // last frame's start, where there is no next one, so that frame is held.
                double a = base->samples[i * width + c];
                double b = i + 1 < frames ? base->samples[(i + 1) * width + c] : a;
                clip->samples[f * width + c] = static_cast<Sint16>(a + (b - a) * frac);
            }
        }
    }
    auto& slot = clips_[id] = std::move(clip);
    return slot.get();
}

// Speech goes first, then the events, then the volumes of what plays. Without a device the events
// are still taken from the engine, so that they do not pile up. Returning early leaves both speech
// and events where they are.
void Audio::Sync(bool keepForOpen) {
    if (!device_ && keepForOpen) return;
    SyncSpeech();
    auto events = engine_.TakeSoundEvents();
    if (!device_) return;
    // Clips are read before the lock is taken: the callback never waits for a file.
    for (const auto& e : events) {
        if (e.kind != core::SoundEvent::Kind::Stop && e.clip) ClipFor(e.clip.key, e.pitch);
    }
    SDL_LockAudioDevice(device_);
    // Finds the channel a source's own clip is on. The mixer is asked as well as playing_, and an
    // empty reference matches nothing, so one-shots are not found by it.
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
                // A one-shot is recorded without a source, so the loop below neither changes its
                // volume nor stops it with the source.
                if (int channel = mixer_.Play(clip, false, volume); channel >= 0) playing_[static_cast<std::size_t>(channel)] = {};
                break;
            }
            case core::SoundEvent::Kind::Play: {
                if (int old = channelOf(e.source); old >= 0) stop(old);
                const Clip* clip = e.clip ? ClipFor(e.clip.key, e.pitch) : nullptr;
                if (!clip || !source) break;
                // A muted source's own clip starts at volume 0 instead of being skipped, so
                // unmuting lets it be heard from where it has got to. The old channel was stopped
                // above, so a source has one own clip at a time.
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

void Audio::SyncSpeech() {
    if (!speechChannel_) return;
    SpeechChannel::Taken taken = speechChannel_->Take();
    // What the speech voice plays goes when another request is wanted, or none.
    const bool cut = speechRequest_ != 0 && speechRequest_ != taken.wanted;
    if (cut) speechRequest_ = 0;
    const float volume = engine_.ListenerVolume();
    if (taken.clip) {
        speechRequest_ = taken.request;
        int peak = 0;
        // Widened to int before abs, because 32768 does not fit a Sint16; a sample of -32768 gives
        // a peak of exactly 1.
        for (Sint16 s : taken.clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        speechHeard_.clips += 1;
        speechHeard_.frames = taken.clip->Frames();
        speechHeard_.peak = static_cast<float>(peak) / 32768.0f;
        speechHeard_.volume = volume;
        speechHeard_.played = device_ != 0;
    }
    if (!device_) return;  // counted, with nothing to play it on
    std::unique_ptr<Clip> old;  // freed once the callback can no longer reach it
    SDL_LockAudioDevice(device_);
    if (cut || taken.clip) {
        // The order matters: the channel lets go of the old clip before it is moved away, and the
        // new one is stored in speechClip_ before the mixer gets its bare pointer.
        mixer_.Stop(Mixer::kSpeechChannel);
        old = std::move(speechClip_);
    }
    if (taken.clip) {
        speechClip_ = std::make_unique<Clip>(std::move(*taken.clip));
        mixer_.PlaySpeech(speechClip_.get(), volume);
    }
    // Speech is heard at the app's volume, and follows the speaker button while it plays.
    mixer_.SetVolume(Mixer::kSpeechChannel, volume);
    SDL_UnlockAudioDevice(device_);
}

Audio::SpeechHeard Audio::Speech() const {
    // The counts belong to the frame loop and need no lock. Whether the voice is busy is asked of
    // the mixer, since the callback frees the channel when the clip ends.
    SpeechHeard heard = speechHeard_;
    if (device_) {
        SDL_LockAudioDevice(device_);
        heard.playing = mixer_.Playing(Mixer::kSpeechChannel);
        SDL_UnlockAudioDevice(device_);
    }
    return heard;
}

void Audio::AddToDump(core::Json& dump) const {
    const SpeechHeard heard = Speech();
    dump["speech"]["audio"] = {{"clips", heard.clips},
                               {"frames", heard.frames},
                               {"seconds", static_cast<double>(heard.frames) / kRate},
                               {"peak", heard.peak},
                               {"volume", heard.volume},
                               {"played", heard.played},
                               {"playing", heard.playing},
                               {"device", device_ != 0}};
}

void Audio::ReleaseUnused() {
    if (!device_) return;
    // Clips still playing on a channel are kept.
    SDL_LockAudioDevice(device_);
    // Holding the lock keeps the channels as they are while clips are freed, since the mixer has
    // bare pointers into clips_. Entries that are nullptr stay, so a sound that could not be read
    // is not tried and logged again. Speech is not looked at, as its clip lives in speechClip_.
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

// A snapshot in channel order, speech last. The callback may end a clip right after it is taken.
std::vector<Audio::Voice> Audio::Voices() const {
    std::vector<Voice> voices;
    if (!device_) return voices;
    SDL_LockAudioDevice(device_);
    for (int c = 0; c <= Mixer::kSpeechChannel; ++c) {
        if (const Clip* clip = mixer_.ClipOn(c)) voices.push_back({c, clip->Frames(), mixer_.Volume(c)});
    }
    SDL_UnlockAudioDevice(device_);
    return voices;
}

}  // namespace app
