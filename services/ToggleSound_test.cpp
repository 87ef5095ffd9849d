// The sound toggles of the three games: the state each reads on its first run, switching between
// the on and off volumes, the dimmed button, and the state handed on to the next screen's toggle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "services/DORToggleSound.hpp"
#include "services/KUVToggleSound.hpp"
#include "services/RegisterNavigationAndSound.hpp"
#include "services/ZEVToggleSound.hpp"

namespace {

using core::testing::LoadSceneText;

// A screen with the toggle's button and the object it controls, tagged as the member expects by
// default; the button's picture is tinted so that the toggle's own tint shows.
template <class Toggle>
std::string ToggleScreen(float sourceVolume, const std::string& fields = "{}") {
    // The type name goes into both the script entry and the button bindings, so one screen text
    // serves the three toggles.
    const std::string type = Toggle::Type().name;
    // A throwaway toggle tells the member's default tag, so the speaker is found by tag without
    // the scene setting soundObjectTag.
    const std::string tag = Toggle().soundObjectTag;
    // The fields text is pasted in as it is, so it must be a complete JSON object. The Start
    // button calls StartSound on the toggle's object, not on its own.
    return R"({"objects": [
        {"name": "Speaker", "tag": ")" + tag + R"(", "sound": {"clip": "klik", "volume": )" +
           std::to_string(sourceVolume) + R"(}},
        {"name": "ButtonBunyi", "image": {"color": "#3a7bd5"},
         "button": {"onClick": [{"target": "ButtonBunyi", "script": ")" + type + R"(", "op": "ToggleSound"}]},
         "scripts": [{"type": ")" + type + R"(", "fields": )" + fields + R"(}]},
        {"name": "Start", "button": {"onClick": [{"target": "ButtonBunyi", "script": ")" + type +
           R"(", "op": "StartSound"}]}}]})";
}

// One engine lives through a whole test, so its preferences outlast a second Load. That is how the
// tests stand in for a player moving from screen to screen.
template <class Toggle>
class ToggleSoundTest : public ::testing::Test {
protected:
    ToggleSoundTest() {
        // The script types and the clip are registered before a scene that names them is loaded.
        services::RegisterNavigationAndSound(engine.Scripts());
        engine.GetResources().Add(core::AssetKind::Sound, "klik");
    }
    void Load(const std::string& scene, const std::string& json) {
        ASSERT_TRUE(LoadSceneText(engine, scene, json));
        // Fetched anew after every load, because the toggle of the screen before belongs to a
        // scene that has been replaced.
        toggle = engine.Find("ButtonBunyi")->template GetScript<Toggle>();
        ASSERT_NE(toggle, nullptr);
    }
    // Goes through the button's onClick list, so the script and operation names written in the
    // scene are tested along with the toggle itself.
    void Click(const char* button) { engine.Find(button)->template Get<core::Button>()->Click(engine.GetLog()); }
    core::SoundSource& Source() { return *engine.Find("Speaker")->template Get<core::SoundSource>(); }
    core::Color Tint() { return engine.Find("ButtonBunyi")->template Get<core::Image>()->color; }
    // The fallback of -1 is no volume used here, so a key that was never written cannot pass for a
    // stored 0.
    float Stored() { return engine.Prefs().GetFloat("SoundVolume", -1.0f); }

    // Stored key, volume, state and the button's opacity all tell the same state.
    void ExpectState(float state, float opacity) {
        EXPECT_FLOAT_EQ(toggle->currentState, state);
        EXPECT_FLOAT_EQ(Stored(), state);
        EXPECT_FLOAT_EQ(Source().volume, state);
        EXPECT_FLOAT_EQ(engine.ListenerVolume(), state);
        EXPECT_FLOAT_EQ(Tint().a, opacity);
        // The colour is the drawing material's (white), not the one the scene gave the picture.
        EXPECT_FLOAT_EQ(Tint().r, 1.0f);
        EXPECT_FLOAT_EQ(Tint().g, 1.0f);
        EXPECT_FLOAT_EQ(Tint().b, 1.0f);
    }

    core::Engine engine;
    Toggle* toggle = nullptr;
};

using Toggles = ::testing::Types<Zevrana::Types::ZEVToggleSound, Dorlune::Types::DORToggleSound,
                                 Kuvesta::Types::KUVToggleSound>;
// Names the typed tests after their script types, so that a failure tells which game's toggle it
// concerns.
struct ToggleNames {
    template <class T>
    static std::string GetName(int) {
        return T::Type().name;
    }
};
TYPED_TEST_SUITE(ToggleSoundTest, Toggles, ToggleNames);

// With no key stored, the state falls back to the speaker's volume, 1.0. That equals volumeOn, so
// the button is opaque, and SetSound writes the key during creation, before a click.
TYPED_TEST(ToggleSoundTest, FirstRunAtFullVolumeIsOnAndWritesTheKey) {
    ASSERT_FALSE(this->engine.Prefs().HasKey("SoundVolume"));
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(1.0f));
    this->ExpectState(1.0f, 1.0f);
}

// The state is compared with volumeOn, not with volumeOff: 0.5 is not 1.0, so it shows as off, and
// the first toggle goes to 1.0 rather than to 0.0.
TYPED_TEST(ToggleSoundTest, FirstRunAtHalfVolumeCountsAsOffAndTheFirstToggleTurnsItOn) {
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(0.5f));
    this->ExpectState(0.5f, 0.5f);
    this->Click("ButtonBunyi");
    this->ExpectState(1.0f, 1.0f);
}

TYPED_TEST(ToggleSoundTest, TogglingStoresAndAppliesTheOffThenTheOnVolume) {
    for (const auto& [fields, on, off] : {std::tuple{"{}", 1.0f, 0.0f},
                                         std::tuple{R"({"volumeOn": 0.8, "volumeOff": 0.2})", 0.8f, 0.2f}}) {
        SCOPED_TRACE(fields);
        // Each case starts from its own on volume. The first case leaves 1.0 stored, which the
        // second, with volumeOn 0.8, would take for off.
        this->engine.Prefs().SetFloat("SoundVolume", on);
        this->Load("QB_StartMenu", ToggleScreen<TypeParam>(1.0f, fields));
        this->ExpectState(on, 1.0f);
        this->Click("ButtonBunyi");
        this->ExpectState(off, 0.5f);
        this->Click("ButtonBunyi");
        this->ExpectState(on, 1.0f);
    }
}

TYPED_TEST(ToggleSoundTest, OffSilencesEveryOtherSoundAndShowsTheCrossedOutSpeaker) {
    this->engine.GetResources().Add(core::AssetKind::Picture, "UI/bunyi");
    this->engine.GetResources().Add(core::AssetKind::Picture, "UI/senyap");
    std::string screen = ToggleScreen<TypeParam>(1.0f, R"({"pictureOff": "UI/senyap"})");
    // 29 is the length of the text being replaced, so it has to change along with the image entry
    // in ToggleScreen.
    screen.replace(screen.find(R"("image": {"color": "#3a7bd5"})"), 29, R"("image": {"picture": "UI/bunyi"})");
    // The last "]}" closes the list of objects, so the new object becomes its final entry. It is
    // not the toggle's sound object; the toggle can reach it only through the listener volume.
    screen.insert(screen.rfind("]}"), R"(, {"name": "Effects", "sound": {"volume": 0.5}})");
    this->Load("QB_StartMenu", screen);
    auto oneShot = [&] {
        // Drops the events gathered so far, so that the count below covers this one-shot alone.
        this->engine.TakeSoundEvents();
        this->engine.Find("Effects")->template Get<core::SoundSource>()->PlayOneShot(core::SoundRef("klik"));
        const auto events = this->engine.TakeSoundEvents();
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? -1.0f : events[0].volume;
    };
    auto picture = [&] { return this->engine.Find("ButtonBunyi")->template Get<core::Image>()->picture.key; };
    // The event carries the source's volume times the listener's: 0.5 x 1 while on, and 0.5 x 0 =
    // 0 once the toggle is off.
    EXPECT_FLOAT_EQ(oneShot(), 0.5f);
    EXPECT_EQ(picture(), "UI/bunyi");
    this->Click("ButtonBunyi");
    EXPECT_FLOAT_EQ(oneShot(), 0.0f);
    EXPECT_EQ(picture(), "UI/senyap");
    // The next screen starts muted, its effects too.
    this->Load("QB_LevelSelectQuiz", screen);
    EXPECT_FLOAT_EQ(oneShot(), 0.0f);
    EXPECT_EQ(picture(), "UI/senyap");
    this->Click("ButtonBunyi");
    EXPECT_FLOAT_EQ(oneShot(), 0.5f);
    EXPECT_EQ(picture(), "UI/bunyi");
}

// The second screen's speaker starts at 1.0, but the 0.0 stored by the click on the first screen
// is read instead and applied to it.
TYPED_TEST(ToggleSoundTest, NextScreensToggleReadsTheStateAndAppliesIt) {
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(1.0f));
    this->Click("ButtonBunyi");
    this->Load("QB_LevelSelectQuiz", ToggleScreen<TypeParam>(1.0f));
    this->ExpectState(0.0f, 0.5f);
}

// The speaker's 0.7 is merely the fallback for a missing key, so it is overwritten with the stored
// 0.0.
TYPED_TEST(ToggleSoundTest, StoredStateWinsOverTheSourcesVolume) {
    this->engine.Prefs().SetFloat("SoundVolume", 0.0f);
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(0.7f));
    this->ExpectState(0.0f, 0.5f);
}

// MusicVolume is not stored yet, so this toggle starts from the speaker's 1.0 even though
// SoundVolume holds 0.0. Both clicks then change its own key and leave the other at 0.0.
TYPED_TEST(ToggleSoundTest, OwnKeyKeepsASecondToggleApart) {
    this->engine.Prefs().SetFloat("SoundVolume", 0.0f);
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(1.0f, R"({"playerPref": "MusicVolume"})"));
    EXPECT_FLOAT_EQ(this->engine.Prefs().GetFloat("MusicVolume", -1.0f), 1.0f);
    this->Click("ButtonBunyi");
    EXPECT_FLOAT_EQ(this->engine.Prefs().GetFloat("MusicVolume", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(this->Stored(), 0.0f);
    this->Click("ButtonBunyi");
    EXPECT_FLOAT_EQ(this->engine.Prefs().GetFloat("MusicVolume", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(this->Stored(), 0.0f);
}

TYPED_TEST(ToggleSoundTest, StartSoundPlaysTheSourcesOwnClipFromTheBeginning) {
    // Bound by name from the scene in every member, the quiz's included.
    this->Load("QB_StartMenu", ToggleScreen<TypeParam>(1.0f));
    this->Click("Start");
    // A frame passes between the clicks, so that the zero time checked below speaks for a restart
    // and not for a clip that has yet to move.
    this->engine.Step(0.02f);
    this->Click("Start");
    EXPECT_EQ(this->Source().PlayCount(), 2u);
    EXPECT_TRUE(this->Source().IsPlaying());
    EXPECT_FLOAT_EQ(this->Source().Time(), 0.0f);
    EXPECT_EQ(this->engine.SoundHistory().back().clip.key, "klik");
}

// No object has the tag, so the fallback is the toggle's own initial state, 1.0. Storing and
// dimming do not depend on a sound source, and StartSound without one does nothing and logs
// nothing.
TYPED_TEST(ToggleSoundTest, WithoutASoundObjectTheStateIsStillKeptAndShown) {
    const std::string type = TypeParam::Type().name;
    this->Load("QB_StartMenu", R"({"objects": [{"name": "ButtonBunyi", "image": {},
        "scripts": [{"type": ")" + type + R"("}]}]})");
    EXPECT_FLOAT_EQ(this->toggle->currentState, 1.0f);
    EXPECT_FLOAT_EQ(this->Stored(), 1.0f);
    this->toggle->ToggleSound();
    EXPECT_FLOAT_EQ(this->Stored(), 0.0f);
    EXPECT_FLOAT_EQ(this->Tint().a, 0.5f);
    this->toggle->StartSound();
    EXPECT_TRUE(this->engine.SoundHistory().empty());
    EXPECT_TRUE(this->engine.GetLog().Lines().empty());
}

// An object set in the scene keeps FindSoundObject from searching by tag. Music's 0.5 becomes the
// state, which counts as off, so the toggles take it to 1.0 and then to 0.0.
TYPED_TEST(ToggleSoundTest, ObjectSetInTheSceneIsControlledInsteadOfTheTaggedOne) {
    const std::string type = TypeParam::Type().name;
    const std::string tag = TypeParam().soundObjectTag;
    this->Load("QB_StartMenu", R"({"objects": [
        {"name": "Speaker", "tag": ")" + tag + R"(", "sound": {}},
        {"name": "Music", "sound": {"volume": 0.5}},
        {"name": "ButtonBunyi", "image": {}, "scripts": [{"type": ")" + type + R"(", "fields": {"soundObject": "Music"}}]}]})");
    EXPECT_FLOAT_EQ(this->toggle->currentState, 0.5f);
    this->toggle->ToggleSound();
    EXPECT_FLOAT_EQ(this->engine.Find("Music")->template Get<core::SoundSource>()->volume, 1.0f);
    EXPECT_FLOAT_EQ(this->Source().volume, 1.0f);
    // The second toggle is the telling one: after the first, both sources stand at 1.0, and only
    // now do they differ.
    this->toggle->ToggleSound();
    EXPECT_FLOAT_EQ(this->engine.Find("Music")->template Get<core::SoundSource>()->volume, 0.0f);
    EXPECT_FLOAT_EQ(this->Source().volume, 1.0f);
}

}  // namespace

// The menu's toggle controls the music, which lives on across screens; a level's toggle shares
// the key but controls the game's sounds.
class MusicToggleTest : public ::testing::Test {
protected:
    MusicToggleTest() {
        services::RegisterNavigationAndSound(engine.Scripts());
        engine.GetResources().Add(core::AssetKind::Sound, "lagu", {{}, 120.0f});
        // As in the menus, the toggle comes before the music object in the scene.
        engine.GetResources().AddSceneText("QB_StartMenu", R"({"objects": [
            {"name": "Canvas", "children": [
              {"name": "ButtonBunyi", "image": {},
               "scripts": [{"type": "ZEVToggleSound", "fields": {"soundObjectTag": "Music"}}]}]},
            {"name": "Music", "tag": "Music", "sound": {"clip": "lagu", "loop": true, "playOnAwake": true},
             "scripts": [{"type": "ZEVGlobalMusic"}]}]})");
        // This screen has no object tagged Music, so what that tag finds here is the music carried
        // over from the menu.
        engine.GetResources().AddSceneText("QB_GameWord", R"({"objects": [
            {"name": "Speaker", "tag": "Sound", "sound": {}},
            {"name": "ButtonBunyi", "image": {}, "scripts": [{"type": "DORToggleSound"}]}]})");
    }
    void MoveTo(const std::string& scene) {
        engine.LoadScene(scene);
        // LoadScene only asks for the change, unlike LoadSceneNow; the frames let it happen before
        // the scene's name is checked.
        core::testing::StepFrames(engine, 2);
        ASSERT_EQ(engine.SceneName(), scene);
    }
    // Sent straight to the object, since the buttons in these scenes have no click binding.
    void Toggle() { engine.SendMessage(engine.Find("ButtonBunyi"), "ToggleSound"); }
    core::Engine engine;
};

TEST_F(MusicToggleTest, StateChangedOnAnotherScreenReachesTheMusicThatPlaysOn) {
    ASSERT_TRUE(engine.LoadSceneNow("QB_StartMenu"));
    core::ObjectRef music = engine.FindWithTag("Music");
    // The pointer may be kept across the moves because the music object itself lives on; the check
    // after the return confirms it is the same one.
    core::SoundSource* track = music->Get<core::SoundSource>();
    EXPECT_FLOAT_EQ(track->volume, 1.0f);

    MoveTo("QB_GameWord");
    Toggle();
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat("SoundVolume"), 0.0f);
    // The level's toggle stores the shared key and sets its own speaker, so the track's own volume
    // stays at 1.0 for now.
    EXPECT_FLOAT_EQ(track->volume, 1.0f);

    // The menu brings a second music object, which steps aside for the one already playing. If the
    // new toggle took hold of the newcomer first, its OnSceneStart finds that object being removed
    // and applies the stored 0.0 to the survivor.
    MoveTo("QB_StartMenu");
    ASSERT_EQ(engine.FindWithTag("Music"), music);
    EXPECT_FLOAT_EQ(track->volume, 0.0f);
    EXPECT_FLOAT_EQ(engine.Find("ButtonBunyi")->Get<core::Image>()->color.a, 0.5f);
    // Shows that the menu's toggle now holds the surviving music: switching on again has to reach
    // the same track.
    Toggle();
    EXPECT_FLOAT_EQ(track->volume, 1.0f);
    EXPECT_FLOAT_EQ(engine.Find("ButtonBunyi")->Get<core::Image>()->color.a, 1.0f);
}
