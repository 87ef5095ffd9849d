// The children's screen on the shipped scenes: children added with the screen's own letter keys,
// each child's best scores and open levels their own, one removed after the question without
// touching the other's, and the back key closing the editor before it leaves the app.
#include <gtest/gtest.h>

#include <string>

#include "core/testing/EngineFixture.hpp"
#include "tests/ContentEngine.hpp"

namespace {

class ProfilesTest : public e2e::ContentEngineTest {
protected:
    core::Object& At(const std::string& path) {
        core::Object* o = core::testing::ObjectAt(engine, path);
        EXPECT_NE(o, nullptr) << path;
        static core::Object* none = nullptr;
        return o ? *o : *none;
    }
    void TapPath(const std::string& path) { Tap(At(path)); }
    // A child added on the screen: its name typed letter by letter, an animal picked.
    void AddChild(const std::string& name, int animal) {
        TapPath("Canvas/Cards/AddCard");
        for (char c : name) {
            TapPath(c == ' ' ? std::string("Canvas/Editor/Panel/Keys/KeyJarak")
                             : "Canvas/Editor/Panel/Keys/Key" + std::string(1, static_cast<char>(std::toupper(c))));
        }
        TapPath("Canvas/Editor/Panel/Animals/Animal" + std::to_string(animal));
        TapPath("Canvas/Editor/Panel/ButtonSimpan");
    }
    std::string CardName(int slot) {
        return At("Canvas/Cards/Card" + std::to_string(slot) + "/Name").Get<core::Text>()->text;
    }
    // Whether the quiz's second level is open on its level-select screen.
    bool QuizLevelTwoOpen() {
        EXPECT_TRUE(Load("QB_LevelSelectQuiz"));
        return At("Canvas/Levels/Button2").Get<core::Button>()->interactable;
    }
    void Choose(int slot) {
        ASSERT_TRUE(Load("QB_Profiles"));
        TapPath("Canvas/Cards/Card" + std::to_string(slot));
        Seconds(1.0f);
        ASSERT_EQ(engine.SceneName(), "QB_StartMenu");
    }
};

TEST_F(ProfilesTest, EachChildKeepsItsOwnScoresAndARemovalLeavesTheOthersIntact) {
    ASSERT_TRUE(Load("QB_Profiles"));
    EXPECT_FALSE(At("Canvas/Cards/Card1").ActiveInHierarchy());
    AddChild("aina", 1);
    AddChild("badrul amin", 4);
    // The newest child is offered first.
    EXPECT_EQ(CardName(1), "Badrul Amin");
    EXPECT_EQ(CardName(2), "Aina");
    EXPECT_EQ(At("Canvas/Cards/Card1/Picture").Get<core::Image>()->picture.key, "Images/gajah");

    Choose(2);  // Aina wins the first quiz level
    EXPECT_EQ(At("Canvas/ButtonPemain/Name").Get<core::Text>()->text, "Aina");
    engine.Prefs().SetFloat("QB_Game1HighScore", 950);
    EXPECT_TRUE(QuizLevelTwoOpen());

    Choose(2);  // Aina, the last chosen, is now first: the second card is Badrul
    EXPECT_EQ(At("Canvas/ButtonPemain/Name").Get<core::Text>()->text, "Badrul Amin");
    EXPECT_FALSE(QuizLevelTwoOpen());
    EXPECT_FALSE(engine.Prefs().HasKey("QB_Game1HighScore"));

    // Aina is removed only once the question is answered yes.
    ASSERT_TRUE(Load("QB_Profiles"));
    ASSERT_EQ(CardName(1), "Badrul Amin");
    TapPath("Canvas/Cards/Card2/Remove");
    EXPECT_EQ(At("Canvas/Confirm/Panel/Question").Get<core::Text>()->text, "Buang Aina? Semua skornya akan hilang.");
    TapPath("Canvas/Confirm/Panel/ButtonTidak");
    EXPECT_EQ(engine.GetProfiles().Children().size(), 2u);
    TapPath("Canvas/Cards/Card2/Remove");
    TapPath("Canvas/Confirm/Panel/ButtonYa");
    ASSERT_EQ(engine.GetProfiles().Children().size(), 1u);
    EXPECT_EQ(engine.GetProfiles().Children()[0].name, "Badrul Amin");
    EXPECT_FALSE(At("Canvas/Cards/Card2").ActiveInHierarchy());
    for (const auto& [key, value] : engine.AllPreferences().All()) EXPECT_FALSE(key.starts_with("Child1/")) << key;

    // Badrul's own progress is still his.
    Choose(1);
    engine.Prefs().SetFloat("QB_Game1HighScore", 900);
    EXPECT_TRUE(QuizLevelTwoOpen());

    // Opened from another screen, the children's screen has a way back, which the back key takes.
    ASSERT_TRUE(Load("QB_Profiles"));
    EXPECT_TRUE(At("Canvas/ButtonKembali").ActiveInHierarchy());
    Press("Cancel");
    Seconds(1.0f);
    EXPECT_EQ(engine.SceneName(), "QB_StartMenu");
    EXPECT_EQ(engine.CurrentChild(), engine.GetProfiles().Children()[0].id);
}

TEST_F(ProfilesTest, RenamingKeepsTheChildsScoresAndTheBackKeyClosesTheEditorBeforeItQuits) {
    ASSERT_TRUE(Load("QB_Profiles"));
    AddChild("siti", 2);
    const int id = engine.GetProfiles().Children()[0].id;
    engine.ChooseChild(id);
    engine.Prefs().SetFloat("QB_GameWordHighScore", 500);
    TapPath("Canvas/Cards/Card1/Edit");
    EXPECT_EQ(At("Canvas/Editor/Panel/NameBox/Name").Get<core::Text>()->text, "Siti_");
    TapPath("Canvas/Editor/Panel/Keys/KeyPadam");
    TapPath("Canvas/Editor/Panel/Keys/KeyA");
    TapPath("Canvas/Editor/Panel/ButtonSimpan");
    EXPECT_EQ(CardName(1), "Sita");
    EXPECT_EQ(engine.Prefs().GetFloat("QB_GameWordHighScore"), 500);

    TapPath("Canvas/Cards/AddCard");
    ASSERT_TRUE(At("Canvas/Editor").ActiveInHierarchy());
    // Nothing typed: nothing to keep.
    EXPECT_FALSE(At("Canvas/Editor/Panel/ButtonSimpan").Get<core::Button>()->interactable);
    Press("Cancel");
    EXPECT_FALSE(At("Canvas/Editor").ActiveInHierarchy());
    EXPECT_FALSE(engine.QuitRequested());
    Press("Cancel");
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
