// Sound output: the mixer's sums on their own, then the whole output on SDL's dummy device:
// lengths from WAV headers, one-shots that overlap, a source's own clip that follows its volume
// and mute, pitch by resampling, a clip's end told to its source, the music across a scene
// load; speech handed over from another thread, on its own voice, with a device and without.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/Audio.hpp"
#include "app/Content.hpp"
#include "core/testing/EngineFixture.hpp"

namespace app {
namespace {

// The tests read the real content, so a new click.wav or music.wav of another length needs new
// numbers below.
const std::string kSounds = std::string(BIJAK_SOURCE_DIR) + "/content/sounds/";

TEST(WavLengthTest, ReadsTheLengthFromTheHeader) {
    // The tolerances allow for lengths that are not round. The picture fails at the RIFF check and
    // the absent file at the first read, and both give exactly 0.
    EXPECT_NEAR(WavLengthSeconds(kSounds + "click.wav"), 0.04f, 0.001f);
    EXPECT_NEAR(WavLengthSeconds(kSounds + "music.wav"), 19.2f, 0.01f);
    EXPECT_EQ(WavLengthSeconds(std::string(BIJAK_SOURCE_DIR) + "/content/pictures/Images/kucing.png"), 0.0f);
    EXPECT_EQ(WavLengthSeconds("/nonexistent.wav"), 0.0f);
}

// A stereo clip whose frames hold the given values on both sides.
Clip Frames(std::initializer_list<Sint16> values) {
    Clip clip;
    for (Sint16 v : values) clip.samples.insert(clip.samples.end(), {v, v});
    return clip;
}

// Keeps the even samples, which are the left side of interleaved stereo, so the expected values
// can be written one per frame.
std::vector<Sint16> Left(const std::vector<Sint16>& stereo) {
    std::vector<Sint16> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

// Each case starts its clips on a new mixer and mixes one buffer of six frames, longer than the
// clips, so one call shows both the sound and what follows its end. Channels are given out from 0
// in the order of `plays`, which is why `ended` can name them by position.
TEST(MixerTest, AddsTheChannelsAtTheirVolumesHeldAtFullScale) {
    Clip ramp = Frames({1000, 2000, 3000, 4000});
    // Two of these add up to 60000 and -60000, past both ends of 16 bits, which must give 32767
    // and -32768 and not wrap round.
    Clip loud = Frames({30000, 30000, -30000, -30000});
    Clip loop = Frames({10, 20, 30});
    Clip empty;
    empty.channels = 2;
    struct Case {
        const char* what;
        std::vector<std::tuple<const Clip*, bool, float>> plays;
        std::vector<Sint16> left;  // six frames
        std::vector<int> ended;
    } cases[] = {
        {"nothing plays: silence", {}, {0, 0, 0, 0, 0, 0}, {}},
        {"full volume passes unchanged, then silence and the end", {{&ramp, false, 1.0f}},
         {1000, 2000, 3000, 4000, 0, 0}, {0}},
        {"half volume", {{&ramp, false, 0.5f}}, {500, 1000, 1500, 2000, 0, 0}, {0}},
        {"muted: silent, yet it plays to its end", {{&ramp, false, 0.0f}}, {0, 0, 0, 0, 0, 0}, {0}},
        {"two channels add", {{&ramp, false, 1.0f}, {&ramp, false, 0.5f}}, {1500, 3000, 4500, 6000, 0, 0}, {0, 1}},
        {"the sum is held at full scale", {{&loud, false, 1.0f}, {&loud, false, 1.0f}},
         {32767, 32767, -32768, -32768, 0, 0}, {0, 1}},
        {"a loop goes round within one buffer and does not end", {{&loop, true, 1.0f}}, {10, 20, 30, 10, 20, 30}, {}},
        {"an empty clip ends at once, looping or not", {{&empty, true, 1.0f}, {&empty, false, 1.0f}},
         {0, 0, 0, 0, 0, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        Mixer mixer(2);
        for (const auto& [clip, looping, volume] : c.plays) EXPECT_GE(mixer.Play(clip, looping, volume), 0) << c.what;
        // Filled with a value no case expects: a frame that Mix left unwritten would show up as
        // 1234 where silence is due.
        std::vector<Sint16> out(12, 1234);
        std::vector<int> ended;
        mixer.Mix(out.data(), 6, ended);
        EXPECT_EQ(Left(out), c.left) << c.what;
        EXPECT_EQ(out[1], out[0]) << c.what << ": the right side differs";
        EXPECT_EQ(ended, c.ended) << c.what;
        // Each clip that ended must have given its channel back, and the loop must still hold its
        // own.
        EXPECT_EQ(mixer.Busy(), static_cast<int>(c.plays.size() - c.ended.size())) << c.what;
    }
}

// The first buffer stops inside the clip, so the second shows that the channel remembers its place
// and takes a new volume on the way.
TEST(MixerTest, AClipGoesOnAcrossBuffersAndChannelsRunOut) {
    Mixer mixer(2);
    Clip ramp = Frames({1, 2, 3, 4, 5});
    int channel = mixer.Play(&ramp, false, 1.0f);
    std::vector<Sint16> out(6);
    std::vector<int> ended;
    mixer.Mix(out.data(), 3, ended);
    EXPECT_EQ(Left(out), (std::vector<Sint16>{1, 2, 3}));
    EXPECT_TRUE(ended.empty());
    mixer.SetVolume(channel, 0.5f);  // the mute toggle while it plays
    mixer.Mix(out.data(), 3, ended);
    // Frames 4 and 5 at half volume: 4 gives 2, and 5 gives 2.5, which the shift rounds down to 2.
    // The third frame lies past the end and is silent.
    EXPECT_EQ(Left(out), (std::vector<Sint16>{2, 2, 0}));
    EXPECT_EQ(ended, std::vector<int>{channel});

    Clip mono;
    mono.channels = 1;
    mono.samples = {1, 2};
    EXPECT_EQ(mixer.Play(&mono, false, 1.0f), -1) << "a clip of another layout would be read out of step";
    // The clip before has ended, so all 32 effect channels are free and are filled in order from
    // 0. Looping keeps them busy.
    for (int i = 0; i < Mixer::kChannels; ++i) ASSERT_EQ(mixer.Play(&ramp, true, 1.0f), i);
    EXPECT_EQ(mixer.Play(&ramp, false, 1.0f), -1);
    mixer.Stop(5);
    // The lowest free channel is taken, and 5 is the one that was just freed.
    EXPECT_EQ(mixer.Play(&ramp, false, 1.0f), 5);
    mixer.StopAll();
    EXPECT_EQ(mixer.Busy(), 0);
}

// Runs on one thread and plays out the orders in which Want, Deliver and Take can meet: a clip
// before any request, a clip that comes too late, the right one, and a stop before it is taken.
TEST(SpeechChannelTest, OnlyTheClipOfTheRequestWantedNowIsTaken) {
    SpeechChannel channel;
    Clip clip = Frames({1, 2, 3});
    channel.Deliver(1, clip);  // nothing wanted yet
    EXPECT_FALSE(channel.Take().clip);

    channel.Want(1);
    channel.Want(2);
    channel.Deliver(1, clip);  // made for a request that another replaced meanwhile
    EXPECT_FALSE(channel.Take().clip);
    channel.Deliver(2, clip);
    SpeechChannel::Taken taken = channel.Take();
    ASSERT_TRUE(taken.clip);
    EXPECT_EQ(taken.request, 2u);
    EXPECT_EQ(taken.wanted, 2u);
    EXPECT_EQ(taken.clip->Frames(), 3u);
    EXPECT_FALSE(channel.Take().clip) << "taken once";

    channel.Deliver(2, clip);
    // Wanting nothing drops the clip that is already waiting, while Take still reports the 0,
    // which is how the audio learns to cut the voice.
    channel.Want(0);  // stopped before the frame took it
    taken = channel.Take();
    EXPECT_FALSE(taken.clip);
    EXPECT_EQ(taken.wanted, 0u);
}

TEST(SpeechChannelTest, ConvertsTheSynthesisersSamplesToTheOutputFormat) {
    std::vector<Sint16> mono(22050, 1000);  // a second at the synthesiser's rate
    Clip clip;
    std::string error;
    // The size is passed in bytes, two for each sample.
    ASSERT_TRUE(ToOutputClip(reinterpret_cast<const Uint8*>(mono.data()), mono.size() * 2, AUDIO_S16SYS, 1, 22050,
                             clip, error))
        << error;
    EXPECT_EQ(clip.channels, kOutputChannels);
    // Twice the rate gives twice the frames. The margin leaves room for what the resampler adds or
    // drops at the ends.
    EXPECT_NEAR(static_cast<double>(clip.Frames()), 44100.0, 64.0);
    // Samples 20000 and 20001 are the two sides of frame 10000, far from the ends, where a
    // resampler may bend a constant signal.
    EXPECT_NEAR(clip.samples[20000], 1000, 2);
    EXPECT_EQ(clip.samples[20000], clip.samples[20001]) << "both sides";
}

// A run without a device (headless) still takes the speech, counts it, and plays nothing.
TEST(AudioWithoutDeviceTest, TakesAndCountsSpeech) {
    core::Engine engine;
    Audio audio(engine);
    auto channel = std::make_shared<SpeechChannel>();
    audio.UseSpeech(channel);
    channel->Want(7);
    // The loudest sample is negative, so the peak is right only if it is taken from absolute
    // values: 20000 / 32768 is about 0.61.
    channel->Deliver(7, Frames({100, -20000, 300}));
    // keepForOpen is left false, so the clip is taken though Open was not called. With it set,
    // Sync would return before it looked at the speech.
    audio.Sync();
    Audio::SpeechHeard heard = audio.Speech();
    EXPECT_EQ(heard.clips, 1u);
    EXPECT_EQ(heard.frames, 3u);
    EXPECT_NEAR(heard.peak, 20000.0f / 32768.0f, 1e-4f);
    EXPECT_FLOAT_EQ(heard.volume, 1.0f);
    EXPECT_FALSE(heard.played);
    EXPECT_FALSE(heard.playing);
    core::Json dump;
    audio.AddToDump(dump);
    EXPECT_EQ(dump["speech"]["audio"]["clips"], 1);
    EXPECT_EQ(dump["speech"]["audio"]["device"], false);
}

// Each test gets a new engine and an open output on SDL's dummy driver, which needs no sound
// hardware and still calls the callback. Clips therefore move on while a test runs, and the tests
// choose clips long enough to be still playing when they look.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, because SDL picks its driver when the audio subsystem starts.
        // SDL_Init(0) starts no subsystem, which leaves that to Open.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        engine.GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
        MeasureSounds(engine.GetResources());
        audio = std::make_unique<Audio>(engine);
        ASSERT_TRUE(audio->Open()) << "Open starts SDL's audio itself";
        ASSERT_EQ(audio->DeviceFormat().freq, 44100);
        ASSERT_EQ(audio->DeviceFormat().channels, 2);
    }
    void TearDown() override {
        // The output goes before SDL_Quit, since its destructor still calls SDL for the device.
        audio.reset();
        SDL_Quit();
    }
    // The busy channel playing a clip of at least that many frames, or -1.
    int ChannelWithAtLeast(std::size_t frames) const {
        for (const auto& v : audio->Voices()) {
            if (v.frames >= frames) return v.channel;
        }
        return -1;
    }
    // -1 means that the channel is free, which tells a stopped channel from a muted one at 0.
    float VolumeOf(int channel) const {
        for (const auto& v : audio->Voices()) {
            if (v.channel == channel) return v.volume;
        }
        return -1.0f;
    }

    // Audio keeps a reference to the engine, so the engine is declared first and outlives it.
    core::Engine engine;
    std::unique_ptr<Audio> audio;
};

// The own clip is found by its length, as the channel numbers depend on the order of the events.
// After that each change to the source is followed by a Sync, which is what carries it to the
// mixer.
TEST_F(AudioTest, OneShotsOverlapAndTheOwnClipFollowsTheSourcesVolume) {
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    source.clip = {"music"};
    source.loop = true;
    source.PlayOneShot({"victory"});
    source.PlayOneShot({"victory"}, 0.5f);
    source.Play();
    audio->Sync();
    EXPECT_EQ(audio->Voices().size(), 3u);
    int own = ChannelWithAtLeast(19 * 44100);  // the music: 19.2 s
    ASSERT_GE(own, 0) << "the music is not on a channel";
    source.volume = 0.25f;
    audio->Sync();
    EXPECT_FLOAT_EQ(VolumeOf(own), 0.25f);
    source.mute = true;
    audio->Sync();
    EXPECT_FLOAT_EQ(VolumeOf(own), 0.0f);
    source.mute = false;
    audio->Sync();
    EXPECT_FLOAT_EQ(VolumeOf(own), 0.25f);
    source.Stop();
    audio->Sync();
    EXPECT_EQ(VolumeOf(own), -1.0f) << "still playing after Stop";

    source.mute = true;
    source.PlayOneShot({"victory"});
    audio->Sync();
    // The two are the one-shots from the start, which go on after the source's Stop and are not
    // silenced by its mute.
    EXPECT_EQ(audio->Voices().size(), 2u) << "a muted source's one-shot must not play";
}

TEST_F(AudioTest, PitchResamplesTheClip) {
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    // Each call adds a one-shot at the given pitch and returns its length in frames. Voices come
    // in channel order and new clips take the lowest free channel, so the last voice is the newest
    // as long as the earlier ones still play.
    auto lengthAt = [&](float pitch) {
        source.pitch = pitch;
        source.PlayOneShot({"victory"});
        audio->Sync();
        std::size_t newest = 0;
        for (const auto& v : audio->Voices()) newest = v.frames;  // one more channel each time
        return static_cast<double>(newest);
    };
    double normal = lengthAt(1.0f);
    ASSERT_GT(normal, 0);
    // Compares the converted clip with the length in the file's header. A clip taken over without
    // a change of rate would differ here if the file has another rate.
    EXPECT_NEAR(normal / 44100.0, WavLengthSeconds(kSounds + "victory.wav"), 0.001) << "converted at its own rate";
    EXPECT_NEAR(lengthAt(2.0f) / normal, 0.5, 0.01);
    EXPECT_NEAR(lengthAt(0.8f) / normal, 1.25, 0.01);
}

TEST_F(AudioTest, AClipThatPlaysToItsEndTellsItsSource) {
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    source.clip = {"click"};  // 0.04 s
    source.Play();
    audio->Sync();
    ASSERT_EQ(audio->Voices().size(), 1u);
    // The dummy device plays in real time; the end comes back as work posted to the engine, and
    // steps of no time leave the source's own clock out of it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline keeps a lost end from hanging the test: the loop gives up after 5 s and the
    // check below fails.
    while (source.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.Step(0.0f);
    }
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(audio->Voices().empty());
}

// Music is kept across the load while the other object goes with scene A. The channel number is
// compared before and after, because a restarted clip could turn up on another channel.
TEST_F(AudioTest, TheMusicPlaysOnAcrossASceneLoadWhileTheOldScenesClipsAreReleased) {
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "A", R"({"objects": [
        {"name": "Music", "sound": {"clip": "music", "loop": true, "playOnAwake": true}},
        {"name": "Ting", "sound": {"clip": "correct"}}]})"));
    engine.KeepAcrossScenes(engine.Find("Music"));
    // The second voice comes from this one-shot, since the object's own clip is not set to play on
    // awake. It gives the first scene a clip besides the music.
    engine.Find("Ting")->Get<core::SoundSource>()->PlayOneShot({"gameover"});
    engine.Step(0.02f);
    audio->Sync();
    ASSERT_EQ(audio->Voices().size(), 2u);
    int music = ChannelWithAtLeast(19 * 44100);
    ASSERT_GE(music, 0);
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "B", R"({"objects": []})"));
    engine.Step(0.02f);
    // Called before Sync, with the callback running, so the music's clip must be spared because
    // its channel is busy.
    audio->ReleaseUnused();
    audio->Sync();
    EXPECT_EQ(ChannelWithAtLeast(19 * 44100), music) << "the music must not restart or stop";
    // Mixing reads the kept clips: a released one would be read after it was freed.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(ChannelWithAtLeast(19 * 44100), music);
}

TEST_F(AudioTest, SpeechPlaysOnItsOwnVoiceAtTheListenerVolumeUntilAnotherRequestIsWanted) {
    auto channel = std::make_shared<SpeechChannel>();
    audio->UseSpeech(channel);
    // Every other channel busy with effects: speech keeps a voice of its own.
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    // 36 one-shots for 32 channels: the last four find none free and are dropped.
    for (int i = 0; i < Mixer::kChannels + 4; ++i) source.PlayOneShot({"music"});
    audio->Sync();
    ASSERT_EQ(audio->Voices().size(), static_cast<std::size_t>(Mixer::kChannels));

    Clip speech;
    // Two sides, three seconds, 44100 frames a second: 264600 samples, which are the 132300 frames
    // checked below.
    speech.samples.assign(2 * 3 * 44100, 5000);  // three seconds: it outlasts the test
    channel->Want(1);
    channel->Deliver(1, speech);
    engine.SetListenerVolume(0.5f);
    audio->Sync();
    EXPECT_FLOAT_EQ(VolumeOf(Mixer::kSpeechChannel), 0.5f);
    Audio::SpeechHeard heard = audio->Speech();
    EXPECT_EQ(heard.clips, 1u);
    EXPECT_EQ(heard.frames, 3u * 44100);
    EXPECT_TRUE(heard.played);
    EXPECT_TRUE(heard.playing);
    engine.SetListenerVolume(0.25f);  // the speaker button while it speaks
    audio->Sync();
    EXPECT_FLOAT_EQ(VolumeOf(Mixer::kSpeechChannel), 0.25f);

    channel->Want(2);  // another request: what plays stops before its clip is made
    audio->Sync();
    // Request 2 has no clip yet, and the voice is free already.
    EXPECT_EQ(VolumeOf(Mixer::kSpeechChannel), -1.0f);
    EXPECT_FALSE(audio->Speech().playing);
    channel->Deliver(2, speech);
    audio->Sync();
    EXPECT_EQ(audio->Speech().clips, 2u);
    channel->Want(0);
    audio->Sync();
    EXPECT_EQ(VolumeOf(Mixer::kSpeechChannel), -1.0f);
    // The cuts touched the speech channel alone, and the 32 music one-shots, 19 s long, are still
    // there.
    EXPECT_EQ(audio->Voices().size(), static_cast<std::size_t>(Mixer::kChannels)) << "the effects play on";
}

}  // namespace
}  // namespace app
