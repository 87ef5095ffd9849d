// Sound output on SDL's dummy device: lengths from WAV headers, one-shots that overlap, a
// source's own clip that follows its volume, and pitch by resampling.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Audio.hpp"
#include "app/Content.hpp"

namespace app {
namespace {

const std::string kSounds = std::string(BIJAK_SOURCE_DIR) + "/content/sounds/";

TEST(WavLengthTest, ReadsTheLengthFromTheHeader) {
    EXPECT_NEAR(WavLengthSeconds(kSounds + "click.wav"), 0.04f, 0.001f);
    EXPECT_NEAR(WavLengthSeconds(kSounds + "music.wav"), 19.2f, 0.01f);
    EXPECT_EQ(WavLengthSeconds(std::string(BIJAK_SOURCE_DIR) + "/content/pictures/Images/kucing.png"), 0.0f);
    EXPECT_EQ(WavLengthSeconds("/nonexistent.wav"), 0.0f);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        engine.GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
        MeasureSounds(engine.GetResources());
        audio = std::make_unique<Audio>(engine);
        ASSERT_TRUE(audio->Open());
    }
    void TearDown() override {
        audio.reset();
        SDL_Quit();
    }
    static int Busy() { return Mix_Playing(-1); }

    core::Engine engine;
    std::unique_ptr<Audio> audio;
};

TEST_F(AudioTest, OneShotsOverlapAndTheOwnClipFollowsTheSourcesVolume) {
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    source.clip = {"music"};
    source.loop = true;
    source.PlayOneShot({"victory"});
    source.PlayOneShot({"victory"}, 0.5f);
    source.Play();
    audio->Sync();
    EXPECT_EQ(Busy(), 3);
    int own = -1;
    for (int c = 0; c < 32; ++c) {
        if (Mix_Playing(c) && Mix_GetChunk(c) && Mix_GetChunk(c)->alen > 1000000) own = c;
    }
    ASSERT_GE(own, 0) << "the music is not on a channel";
    source.volume = 0.25f;
    audio->Sync();
    EXPECT_EQ(Mix_Volume(own, -1), 32);
    source.mute = true;
    audio->Sync();
    EXPECT_EQ(Mix_Volume(own, -1), 0);
    source.Stop();
    audio->Sync();
    EXPECT_EQ(Mix_Playing(own), 0);
}

TEST_F(AudioTest, PitchResamplesTheClip) {
    core::ObjectRef o = engine.CreateObject("Sound");
    auto& source = o->Add<core::SoundSource>();
    auto lengthAt = [&](float pitch) {
        Mix_HaltChannel(-1);
        source.pitch = pitch;
        source.PlayOneShot({"victory"});
        audio->Sync();
        for (int c = 0; c < 32; ++c) {
            if (Mix_Playing(c)) return static_cast<double>(Mix_GetChunk(c)->alen);
        }
        return 0.0;
    };
    double normal = lengthAt(1.0f);
    ASSERT_GT(normal, 0);
    EXPECT_NEAR(lengthAt(2.0f) / normal, 0.5, 0.01);
    EXPECT_NEAR(lengthAt(0.8f) / normal, 1.25, 0.01);
}

}  // namespace
}  // namespace app
