// The menu screens on the real scene files: from the start menu to every level-select screen and
// the progress screen by pointer and by keyboard, levels opened by stored best scores, the sound
// toggle remembered, the relaxed-play toggle, one music track across screens, the back key, and
// levels that are not built yet.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

// Frame counts in this file are sixtieths of a second: 30 frames make the half-second load delay,
// and 40 frames make about 0.67 s, enough to pass it.
constexpr float kFrame = 1.0f / 60.0f;

// The app's engine on the packaged content, with preferences in memory.
class MenuTest : public ::testing::Test {
protected:
    // Scripts and content are registered before any scene is loaded, since a scene is found by
    // name in the indexed folder and its objects carry the app's scripts.
    MenuTest() {
        app::RegisterScripts(engine.Scripts());
        engine.GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
    }
    // The last log line is read only when the load fails, and then gives the reason. The two
    // frames let the scene's scripts run before a test looks at the result.
    void Load(const std::string& scene) {
        ASSERT_TRUE(engine.LoadSceneNow(scene)) << engine.GetLog().Lines().back().text;
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // A pointer press and release on the object's centre, as a finger would make it.
    void Click(const std::string& path) {
        // The object is looked up anew on every click, so a path works on whichever screen is
        // current. A path that is not there ends the click with a failure before any input is
        // sent.
        core::ObjectRef target = engine.Find(path);
        ASSERT_TRUE(target) << path << " is not shown on " << engine.SceneName();
        core::Vec2 centre{0, 0};
        // Each of the four corners counts a quarter, which gives their average: corners (0,0),
        // (4,0), (4,2) and (0,2) give (2,1). This holds for a rotated button too.
        for (core::Vec2 c : target->WorldCorners()) centre = centre + c * 0.25f;
        // Press and release both arrive before the one step below, so a whole click takes a single
        // frame.
        engine.GetInput().PointerDown(centre);
        engine.GetInput().PointerUp(centre);
        Frames(1);
    }
    // Holds the key for one frame and releases it for another, so it advances the engine by two
    // frames. The optional button is the named input that goes with the key, such as Submit for
    // Return, and goes down and up with it.
    void Key(const std::string& key, const char* button = nullptr) {
        engine.GetInput().PressKey(key);
        if (button) engine.GetInput().PressButton(button);
        Frames(1);
        engine.GetInput().ReleaseKey(key);
        if (button) engine.GetInput().ReleaseButton(button);
        Frames(1);
    }
    // The object must exist and carry a Button; there is no check here, so callers pass paths that
    // the screen is known to have.
    bool Interactable(const std::string& path) { return engine.Find(path)->Get<core::Button>()->interactable; }

    core::Engine engine;
};

TEST_F(MenuTest, EveryMenuButtonLeadsToItsScreenAfterTheLoadDelayAndItsBackButtonBack) {
    struct Case {
        const char* button;
        const char* screen;
    } cases[] = {
        {"Canvas/Menu/Games/ButtonKuiz", "QB_LevelSelectQuiz"},
        {"Canvas/Menu/Games/ButtonKata", "QB_LevelSelectWord"},
        {"Canvas/Menu/Games/ButtonAyat", "QB_LevelSelectWordBA"},
        {"Canvas/Menu/Games/ButtonSeerti", "QB_LevelSelectSame"},
        {"Canvas/Menu/Games/ButtonBerlawanan", "QB_LevelSelectDiff"},
        {"Canvas/Menu/ButtonGambar", "QB_LevelSelectGambar"},
        {"Canvas/ButtonPencapaian", "QB_Progress"},
    };
    for (const auto& c : cases) {
        Load("QB_StartMenu");
        Click(c.button);
        // The click itself steps one frame, so 26 frames or about 0.43 s have passed here and the
        // menu must still be up. The 10 frames below make it 36, or 0.6 s, by which time the new
        // screen must have replaced it.
        Frames(25);  // the delay is half a second
        EXPECT_EQ(engine.SceneName(), "QB_StartMenu") << c.button;
        Frames(10);
        EXPECT_EQ(engine.SceneName(), c.screen) << c.button;
        // And back again with the back button.
        Frames(5);
        Click("Canvas/ButtonKembali");
        Frames(35);
        EXPECT_EQ(engine.SceneName(), "QB_StartMenu") << c.screen;
    }
}

TEST_F(MenuTest, KeyboardPlayersStartOnTheFirstButtonAndMoveWithTheArrows) {
    Load("QB_StartMenu");
    core::Selection* selection = engine.CurrentSelection();
    ASSERT_NE(selection, nullptr);
    // Nothing has been pressed yet, so the screen itself must have selected the first button.
    EXPECT_EQ(selection->Selected(), engine.Find("Canvas/Menu/Games/ButtonKuiz"));
    // One step down from the quiz is the letter game, in the grid's second row.
    engine.GetInput().SetAxis("Vertical", -1.0f);
    // The axis is pushed for one frame and then let go for one, so that it counts as a single step
    // down.
    Frames(1);
    engine.GetInput().SetAxis("Vertical", 0.0f);
    Frames(1);
    EXPECT_EQ(selection->Selected(), engine.Find("Canvas/Menu/Games/ButtonKata"));
    Key("Return", "Submit");
    Frames(40);
    EXPECT_EQ(engine.SceneName(), "QB_LevelSelectWord");
}

// The highest level whose best score reaches the threshold decides how far the screen opens: it
// opens itself, all below it and the next one. With 900 in level 1 and 950 in level 3, levels up
// to 4 open although level 2 has no score. The rows also probe the edge: 900 is enough on the quiz
// screen and 899.5 is not. The first level of a word or matching family has no number in its key.
TEST_F(MenuTest, StoredBestScoresOpenTheLevelsUpToTheNextOne) {
    struct Case {
        const char* screen;
        std::vector<std::pair<const char*, float>> stored;
        int lastOpen;  // buttons 2 to lastOpen are interactable
        int lastButton;
    } cases[] = {
        {"QB_LevelSelectQuiz", {}, 1, 10},
        {"QB_LevelSelectQuiz", {{"QB_Game5HighScore", 900}}, 6, 10},
        {"QB_LevelSelectQuiz", {{"QB_Game1HighScore", 899.5f}}, 1, 10},
        {"QB_LevelSelectQuiz", {{"QB_Game1HighScore", 900}, {"QB_Game3HighScore", 950}}, 4, 10},
        {"QB_LevelSelectWord", {{"QB_GameWordHighScore", 1000}}, 2, 10},
        {"QB_LevelSelectWord", {{"QB_GameWord9HighScore", 1200}}, 10, 10},
        {"QB_LevelSelectWordBA", {{"QB_GameWordBA2HighScore", 999}}, 1, 10},
        {"QB_LevelSelectSame", {{"QB_GameTextText3HighScore", 1500}}, 4, 5},
        {"QB_LevelSelectDiff", {{"QB_GameTextTextDHighScore", 1600}}, 2, 5},
    };
    for (const auto& c : cases) {
        // Each case starts from empty preferences, or scores from the rows before it would open
        // further levels. They are filled before the screen loads, as they would be for a
        // returning player.
        engine.SetPreferences(std::make_unique<core::MemoryPreferences>());
        for (const auto& [key, value] : c.stored) engine.Prefs().SetFloat(key, value);
        Load(c.screen);
        EXPECT_TRUE(Interactable("Canvas/Levels/Button1"));
        for (int n = 2; n <= c.lastButton; ++n) {
            // Comparing for equality checks both sides: buttons up to lastOpen must be open and
            // those after it closed.
            EXPECT_EQ(Interactable("Canvas/Levels/Button" + std::to_string(n)), n <= c.lastOpen)
                << c.screen << " button " << n;
        }
        // Proves that lastButton really is the end of the row, so the loop above has left no
        // button unchecked.
        EXPECT_FALSE(engine.Find("Canvas/Levels/Button" + std::to_string(c.lastButton + 1)));
    }
}

TEST_F(MenuTest, TheSentenceScreenOpensALevelAsSoonAsItsKeyReachesTheThreshold) {
    Load("QB_LevelSelectWordBA");
    EXPECT_FALSE(Interactable("Canvas/Levels/Button2"));
    // The score is written while the screen is already showing, so the button can open only if the
    // screen looks at the preferences again after it has loaded.
    engine.Prefs().SetFloat("QB_GameWordBAHighScore", 1000);
    Frames(1);
    EXPECT_TRUE(Interactable("Canvas/Levels/Button2"));
}

TEST_F(MenuTest, ALevelThatDoesNotLoadLeavesThePlayerOnTheScreenWithAClearError) {
    // A designer's broken level file in place of the first word level.
    engine.GetResources().AddSceneText("QB_GameWord", R"({"objects": [{"name": "Canvas", "children": 7}]})");
    Load("QB_LevelSelectWord");
    Click("Canvas/Levels/Button1");
    // Waits past the load delay, so that the load has been tried and refused before the screen
    // name is checked.
    Frames(40);
    EXPECT_EQ(engine.SceneName(), "QB_LevelSelectWord");
    EXPECT_TRUE(engine.GetLog().Contains(core::LogLevel::Error, "Scene \"QB_GameWord\" was not loaded"));
    // Still playable: the back button works.
    Click("Canvas/ButtonKembali");
    Frames(40);
    EXPECT_EQ(engine.SceneName(), "QB_StartMenu");
}

TEST_F(MenuTest, TheSoundToggleIsRememberedByTheNextScreenAndTheNextLaunch) {
    Load("QB_StartMenu");
    core::ObjectRef music = engine.FindWithTag("Music");
    ASSERT_TRUE(music);
    // The fallback of -1 differs from both on and off, so a match proves that the value was really
    // stored.
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat("SoundVolume", -1), 1.0f);
    Click("Canvas/ButtonBunyi");
    EXPECT_FLOAT_EQ(engine.Prefs().GetFloat("SoundVolume", -1), 0.0f);
    EXPECT_FLOAT_EQ(music->Get<core::SoundSource>()->volume, 0.0f);
    EXPECT_FLOAT_EQ(engine.Find("Canvas/ButtonBunyi")->Get<core::Image>()->color.a, 0.5f);
    Click("Canvas/Menu/Games/ButtonKuiz");
    Frames(40);
    ASSERT_EQ(engine.SceneName(), "QB_LevelSelectQuiz");
    EXPECT_FLOAT_EQ(engine.Find("Canvas/ButtonBunyi")->Get<core::Image>()->color.a, 0.5f);
    // The reference taken on the start menu is used again here, which shows that the same music
    // object came along to the new screen and stayed muted.
    EXPECT_FLOAT_EQ(music->Get<core::SoundSource>()->volume, 0.0f);
}

TEST_F(MenuTest, TheRelaxedPlayToggleSwitchesTheSettingShowsItAndIsRememberedByTheNextVisit) {
    Load("QB_StartMenu");
    const char* const toggle = "Canvas/ButtonSantai";
    struct Case {
        float stored;
        const char* picture;  // a tortoise while on, a stopwatch while off
        float opacity;
    } cases[] = {{1, "UI/kura-kura", 1}, {0, "UI/jam-randik", 0.5f}};
    EXPECT_EQ(engine.Find(toggle)->Get<core::Image>()->picture.key, "UI/jam-randik");  // off at first
    // Showing the screen must not write the setting: off is simply the state without a stored key
    // until the first click.
    EXPECT_FALSE(engine.Prefs().HasKey("RelaxedPlay"));
    for (const auto& k : cases) {
        Click(toggle);
        EXPECT_EQ(engine.Prefs().GetFloat("RelaxedPlay", -1), k.stored);
        const core::Image& image = *engine.Find(toggle)->Get<core::Image>();
        EXPECT_EQ(image.picture.key, k.picture);
        EXPECT_FLOAT_EQ(image.color.a, k.opacity);
    }
    // The third click leaves the setting on. Were it left off, the reload could not tell a
    // remembered value from the starting one.
    Click(toggle);
    Load("QB_StartMenu");
    EXPECT_EQ(engine.Find(toggle)->Get<core::Image>()->picture.key, "UI/kura-kura");
    EXPECT_EQ(engine.Find("Canvas/ButtonSantai/Text")->Get<core::Text>()->text, "Main santai");
}

TEST_F(MenuTest, OneMusicObjectPlaysOnAcrossFiveSceneLoadsWithoutRestarting) {
    Load("QB_StartMenu");
    core::ObjectRef music = engine.FindWithTag("Music");
    ASSERT_TRUE(music);
    ASSERT_TRUE(music->Get<core::SoundSource>()->IsPlaying());
    // The count is compared at the end because a track that was restarted would still report that
    // it is playing; only an unchanged count shows that it went on without a break.
    unsigned plays = music->Get<core::SoundSource>()->PlayCount();
    // The route comes back to the start menu twice, so a scene that has already been seen must not
    // bring in a second music object either.
    const char* route[] = {"QB_LevelSelectQuiz", "QB_StartMenu", "QB_LevelSelectSame", "QB_LevelSelectWord",
                           "QB_StartMenu"};
    for (const char* scene : route) {
        engine.LoadScene(scene);
        Frames(3);
        ASSERT_EQ(engine.SceneName(), scene);
        EXPECT_EQ(engine.FindAllWithTag("Music").size(), 1u) << scene;
        EXPECT_EQ(engine.FindWithTag("Music"), music) << scene;
    }
    EXPECT_EQ(music->Get<core::SoundSource>()->PlayCount(), plays);
    EXPECT_TRUE(music->Get<core::SoundSource>()->IsPlaying());
}

TEST_F(MenuTest, TheHighScoreLabelShowsTheVerticalQuizBest) {
    // The value is exact in binary, so the label can be compared as plain text with no rounding
    // digits to allow for.
    engine.Prefs().SetFloat("QB_GameVerticalHighScore", 1234.5f);
    Load("QB_StartMenu");
    EXPECT_EQ(engine.Find("HighScore")->Get<core::Text>()->text, "1234.5");
}

TEST(MenuRelaunchTest, TheNextLaunchStartsMuted) {
    TempDir dir;
    // Each call builds a new engine on the same preferences file and destroys it on return, so the
    // file is all that one launch can hand to the next. The file is set before the scene loads, so
    // the scripts read the stored values from the start.
    auto launch = [&](auto&& play) {
        core::Engine engine;
        engine.SetPreferences(std::make_unique<core::FilePreferences>(dir.File("preferences"), engine.GetLog()));
        app::RegisterScripts(engine.Scripts());
        engine.GetResources().IndexFolder(std::string(BIJAK_SOURCE_DIR) + "/content");
        ASSERT_TRUE(engine.LoadSceneNow("QB_StartMenu"));
        engine.Step(kFrame);
        play(engine);
    };
    launch([](core::Engine& engine) {
        core::ObjectRef toggle = engine.Find("Canvas/ButtonBunyi");
        // Calls the script's method directly, so this test rests on what is stored and not on
        // pointer input.
        toggle->GetScript("ZEVToggleSound")->Call("ToggleSound");
        EXPECT_FLOAT_EQ(engine.FindWithTag("Music")->Get<core::SoundSource>()->volume, 0.0f);
    });
    launch([](core::Engine& engine) {
        EXPECT_FLOAT_EQ(engine.FindWithTag("Music")->Get<core::SoundSource>()->volume, 0.0f);
        EXPECT_FLOAT_EQ(engine.Find("Canvas/ButtonBunyi")->Get<core::Image>()->color.a, 0.5f);
    });
}

// From outside, as a player's launches would go: the binary with its data directory.
TEST(MenuLaunchTest, ToggledSoundStaysOffForTheNextLaunchAndEscapeQuits) {
    TempDir dir;
    std::string input = dir.File("toggle.jsonl");
    // The stream is a temporary, destroyed at the end of the statement, so the file is written out
    // and closed before the binary opens it.
    std::ofstream(input) << R"({"frame": 10, "click": "Canvas/ButtonBunyi"})" << "\n";
    auto first = RunBijak({"--headless", "--scene", "QB_StartMenu", "--frames", "20", "--input", input, "--data-dir", dir.File("data")});
    ASSERT_EQ(first.exitCode, 0) << first.err;

    std::string back = dir.File("back.jsonl");
    std::ofstream(back) << R"({"frame": 5, "key": "Escape"})" << "\n";
    // Uses the data directory of the first launch but sends no click, so a muted value in the dump
    // can only have come from that launch. The 600 frames are just an upper limit; the dump's
    // frame number shows that Escape ended the run long before.
    auto second = RunBijak({"--headless", "--scene", "QB_StartMenu", "--frames", "600", "--input", back, "--data-dir", dir.File("data"),
                            "--dump", dir.File("d.json")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    Json dump = Json::parse(ReadFile(dir.File("d.json")));
    EXPECT_EQ(dump["prefs"]["SoundVolume"], 0);
    EXPECT_EQ(dump["frame"], 6);  // quit on the release, the frame after the press
}

}  // namespace
