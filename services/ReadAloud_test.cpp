// Reading a label aloud, for the three games' members: the speaker's tap, a new text read by
// itself only with the setting on and only by the label that reads new texts, what a label says
// stopped by its next text, by hiding or covering it and by leaving the screen (never by another
// label's),
// the speaker's look for each verdict (gone, dimmed while muted), and the setting's button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"
#include "core/testing/RecordingSpeech.hpp"
#include "services/DORReadAloud.hpp"
#include "services/KUVReadAloud.hpp"
#include "services/ReadAloudFamily.hpp"
#include "services/RegisterNavigationAndSound.hpp"
#include "services/ZEVReadAloud.hpp"
#include "services/ZEVReadAloudToggle.hpp"

namespace {

using ::testing::ElementsAre;
using core::testing::InstallRecordingSpeech;
using core::testing::LoadSceneText;
using core::testing::RecordingSpeech;
using core::testing::TapCentre;

// "Question" reads new texts by itself; "Card" only when its speaker is tapped. Each label's
// speaker is its child; "Setting" is the setting's button; "Cover", hidden, a screen laid over all.
std::string Screen(const std::string& type) {
    auto label = [&](const char* name, int y, const char* text, bool readsNew) {
        return std::string(R"({"name": ")") + name + R"(", "rect": {"position": [0, )" + std::to_string(y) +
               R"(], "size": [600, 100]}, "text": {"text": ")" + text + R"("},
           "scripts": [{"type": ")" + type + R"(", "fields": {"speaker": "Canvas/)" + name + R"(/Speaker",
                        "readsNewText": )" + (readsNew ? "true" : "false") + R"(}}],
           "children": [{"name": "Speaker", "rect": {"position": [350, 0], "size": [80, 80]}, "image": {},
                         "button": {"onClick": [{"target": "Canvas/)" + name + R"(", "script": ")" + type +
               R"(", "op": "ReadAloud"}]}}]})";
    };
    return R"({"objects": [{"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "children": [)" + label("Question", 150, "Arnab suka makan lobak.", true) + ", " +
           label("Card", -150, "kucing", false) + R"(,
          {"name": "Setting", "rect": {"position": [500, 300], "size": [90, 90]}, "image": {},
           "button": {"onClick": [{"target": "Canvas/Setting", "script": "ZEVReadAloudToggle", "op": "ToggleReadAloud"}]},
           "scripts": [{"type": "ZEVReadAloudToggle"}]},
          {"name": "Cover", "active": false, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
           "image": {"color": [0, 0, 0, 0.5]}}]}]})";
}

template <class Member>
class ReadAloudTest : public ::testing::Test {
protected:
    ReadAloudTest() : speech(InstallRecordingSpeech(engine)) { services::RegisterNavigationAndSound(engine.Scripts()); }
    void Load() {
        ASSERT_TRUE(LoadSceneText(engine, "Screen", Screen(Member::Type().name)));
        engine.Step(0.02f);
    }
    core::Object& Obj(const std::string& path) { return *core::testing::ObjectAt(engine, "Canvas/" + path); }
    void Tap(const std::string& path) {
        TapCentre(engine, Obj(path));
        engine.Step(0.02f);
    }
    void SetText(const std::string& label, const std::string& text) {
        Obj(label).template Get<core::Text>()->text = text;
        engine.Step(0.02f);
    }
    bool SpeakerShown(const std::string& label) { return Obj(label + "/Speaker").ActiveSelf(); }
    float SpeakerOpacity(const std::string& label) { return Obj(label + "/Speaker").template Get<core::Image>()->color.a; }

    core::Engine engine;
    RecordingSpeech& speech;
};

using Members = ::testing::Types<Zevrana::ZEVReadAloud, Dorlune::DORReadAloud, Kuvesta::KUVReadAloud>;
struct MemberNames {
    template <class T>
    static std::string GetName(int) {
        return T::Type().name;
    }
};
TYPED_TEST_SUITE(ReadAloudTest, Members, MemberNames);

TYPED_TEST(ReadAloudTest, TheSpeakerReadsItsLabelAndATapAgainReadsItFromTheStart) {
    this->Load();
    EXPECT_TRUE(this->speech.calls.empty()) << "read by itself with the setting off";
    this->Tap("Question/Speaker");
    EXPECT_THAT(this->speech.Said(), ElementsAre("Arnab suka makan lobak."));
    this->Tap("Card/Speaker");
    this->Tap("Card/Speaker");
    EXPECT_THAT(this->speech.Said(), ElementsAre("Arnab suka makan lobak.", "kucing", "kucing"));
    EXPECT_EQ(this->speech.speaking, "kucing");
}

TYPED_TEST(ReadAloudTest, ANewTextStopsItsLabelAndIsReadByItselfOnlyWithTheSettingOn) {
    this->Load();
    this->Tap("Question/Speaker");
    this->SetText("Question", "Kucing mempunyai empat kaki.");
    EXPECT_EQ(this->speech.Stops(), 1) << "the old question goes on over the new one";
    EXPECT_THAT(this->speech.Said(), ElementsAre("Arnab suka makan lobak."));

    this->engine.Prefs().SetFloat("ReadAloud", 1.0f);
    this->SetText("Question", "Ikan hidup di dalam air.");
    EXPECT_THAT(this->speech.Said(), ElementsAre("Arnab suka makan lobak.", "Ikan hidup di dalam air."));
    // A label that does not read new texts stays quiet, and stops only what it said itself.
    this->SetText("Card", "anjing");
    EXPECT_EQ(this->speech.speaking, "Ikan hidup di dalam air.");
    EXPECT_EQ(this->speech.Said().size(), 2u);
    this->Tap("Card/Speaker");
    this->SetText("Question", "Burung boleh terbang.");
    EXPECT_THAT(this->speech.Said(), ElementsAre("Arnab suka makan lobak.", "Ikan hidup di dalam air.", "anjing",
                                                 "Burung boleh terbang."));
    // The first text of a screen counts as new: the first question is read as the screen opens.
    this->Load();
    EXPECT_EQ(this->speech.Said().back(), "Arnab suka makan lobak.");
}

TYPED_TEST(ReadAloudTest, HidingTheLabelOrLeavingTheScreenStopsWhatItSays) {
    this->Load();
    this->Tap("Card/Speaker");
    this->Obj("Card").SetActive(false);
    this->engine.Step(0.02f);
    EXPECT_FALSE(this->speech.speaking);
    this->engine.Prefs().SetFloat("ReadAloud", 1.0f);
    this->Obj("Question").SetActive(false);
    this->engine.Step(0.02f);
    this->Obj("Question").SetActive(true);  // shown again, the same question is new again
    this->engine.Step(0.02f);
    EXPECT_EQ(this->speech.speaking, "Arnab suka makan lobak.");
    // A screen laid over it (a pause screen) stops it and takes its speaker; gone, the question is
    // read again.
    this->Obj("Cover").SetActive(true);
    this->engine.Step(0.02f);
    EXPECT_FALSE(this->speech.speaking);
    EXPECT_FALSE(this->SpeakerShown("Question"));
    this->Obj("Cover").SetActive(false);
    this->engine.Step(0.02f);
    EXPECT_EQ(this->speech.speaking, "Arnab suka makan lobak.");
    EXPECT_TRUE(this->SpeakerShown("Question"));
    this->Tap("Card/Speaker");  // a label that reads only on a tap stops under it too
    this->Obj("Cover").SetActive(true);
    this->engine.Step(0.02f);
    EXPECT_FALSE(this->speech.speaking);
    this->Obj("Cover").SetActive(false);
    this->engine.Step(0.02f);
    ASSERT_TRUE(LoadSceneText(this->engine, "Other", R"({"objects": []})"));
    EXPECT_FALSE(this->speech.speaking);
}

TYPED_TEST(ReadAloudTest, TheSpeakerIsThereOnlyWhileItsLabelMayBeSaidAndDimmedWhileMuted) {
    this->Load();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        bool shown;
        float opacity;
    } cases[] = {
        {"an empty label", [&] { this->SetText("Card", " "); }, [&] { this->SetText("Card", "kucing"); }, false, 1.0f},
        {"a label switched off (a picture card's)",
         [&] { this->Obj("Card").template Get<core::Text>()->enabled = false; },
         [&] { this->Obj("Card").template Get<core::Text>()->enabled = true; }, false, 1.0f},
        {"the word being solved", [&] { this->engine.WithholdFromSpeech("KUCING"); },
         [&] { this->engine.WithholdFromSpeech(""); }, false, 1.0f},
        {"no voice", [&] { this->speech.available = false; }, [&] { this->speech.available = true; }, false, 1.0f},
        {"muted", [&] { this->engine.SetListenerVolume(0.0f); }, [&] { this->engine.SetListenerVolume(1.0f); }, true,
         0.5f},
    };
    EXPECT_TRUE(this->SpeakerShown("Card"));
    for (const Case& c : cases) {
        c.make();
        this->engine.Step(0.02f);
        EXPECT_EQ(this->SpeakerShown("Card"), c.shown) << c.what;
        EXPECT_FLOAT_EQ(this->SpeakerOpacity("Card"), c.opacity) << c.what;
        this->speech.calls.clear();
        this->Obj("Card").template GetScript<TypeParam>()->ReadAloud();
        EXPECT_TRUE(this->speech.Said().empty()) << c.what << ": said all the same";
        c.undo();
        this->engine.Step(0.02f);
        EXPECT_TRUE(this->SpeakerShown("Card")) << c.what << ", undone";
        EXPECT_FLOAT_EQ(this->SpeakerOpacity("Card"), 1.0f) << c.what << ", undone";
    }
    EXPECT_TRUE(this->SpeakerShown("Question"));
}

TYPED_TEST(ReadAloudTest, AMutedScreenReadsNothingByItselfEither) {
    this->engine.Prefs().SetFloat("ReadAloud", 1.0f);
    this->engine.SetListenerVolume(0.0f);
    this->Load();
    this->SetText("Question", "Ikan hidup di dalam air.");
    this->Tap("Question/Speaker");
    EXPECT_TRUE(this->speech.Said().empty());
    EXPECT_EQ(this->engine.Speeches().muted, 3u);
}

TEST(ReadAloudToggleTest, TheSettingsButtonTurnsThePreferenceOnAndOffAndShowsIt) {
    core::Engine engine;
    RecordingSpeech& speech = InstallRecordingSpeech(engine);
    services::RegisterNavigationAndSound(engine.Scripts());
    ASSERT_TRUE(LoadSceneText(engine, "Menu", Screen("ZEVReadAloud")));
    engine.Step(0.02f);
    core::Object& setting = *engine.Find("Canvas/Setting");
    auto opacity = [&] { return setting.Get<core::Image>()->color.a; };
    EXPECT_FALSE(engine.Prefs().HasKey("ReadAloud"));
    EXPECT_FLOAT_EQ(opacity(), 0.5f) << "off until set";
    TapCentre(engine, setting);
    engine.Step(0.02f);
    EXPECT_EQ(engine.Prefs().GetFloat("ReadAloud", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(opacity(), 1.0f);
    // The next screen shows it, and its question is read by itself.
    ASSERT_TRUE(LoadSceneText(engine, "Quiz", Screen("ZEVReadAloud")));
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(engine.Find("Canvas/Setting")->Get<core::Image>()->color.a, 1.0f);
    EXPECT_THAT(speech.Said(), ElementsAre("Arnab suka makan lobak."));
    TapCentre(engine, *engine.Find("Canvas/Setting"));
    engine.Step(0.02f);
    EXPECT_EQ(engine.Prefs().GetFloat("ReadAloud", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine.Find("Canvas/Setting")->Get<core::Image>()->color.a, 0.5f);
}

}  // namespace
