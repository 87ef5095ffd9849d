// Components as scripts use them: button clicks and listeners, the grid layout, slider values,
// animation players and state machines with their events, sound sources, and the pointer,
// submit and direction input that reaches buttons through the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/Engine.hpp"
#include "core/NumberText.hpp"
#include "core/testing/EngineFixture.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LoadSceneText;
using testing::StepFrames;

::testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    // Each axis is compared on its own with a tolerance, since layout positions come out of float
    // sums that need not be exact. A failure prints both points, which a bare boolean would not.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                         << expected.x << ", " << expected.y << ")";
}

// Writes down what reached it, for bindings, listeners and animation events alike.
class Probe : public Script {
public:
    // The descriptor is shared by all the fixtures here; each registers it with its own engine
    // before loading a scene or adding the script.
    static const ScriptType& Type();
    std::string again;  // the clip that "Again" starts once more
    std::vector<std::string> calls;
    void Pick() { calls.push_back("pick"); }
    void Level(float value) { calls.push_back("level " + FormatNumber(value)); }
    void Beat() { calls.push_back("beat"); }
    void Cue(std::string word) { calls.push_back("cue " + word); }
    // Runs inside AnimationPlayer::Advance when a clip event names it, so it restarts a clip from
    // within the step that ended it. The object must carry a player, as the pointer is not
    // checked.
    void Again() {
        calls.push_back("again");
        GetObject().Get<AnimationPlayer>()->Play(again);
    }
};

const ScriptType& Probe::Type() {
    // The strings are the names that scene bindings and clip events use, so renaming one here
    // means changing the JSON in the tests as well. The static is built on the first call and then
    // returned by reference.
    static const ScriptType t = ScriptClass<Probe>("Probe")
                                    .Field("again", &Probe::again)
                                    .Op("Pick", &Probe::Pick)
                                    .Op("Level", &Probe::Level)
                                    .Op("Beat", &Probe::Beat)
                                    .Op("Cue", &Probe::Cue)
                                    .Op("Again", &Probe::Again)
                                    .Build();
    return t;
}

// ---- button ----

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        engine.Scripts().Add(Probe::Type());
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor. The binding targets the same object
        // that carries the button, so "pick" lands in this object's own Probe.
        EXPECT_TRUE(LoadSceneText(engine, "Quiz", R"({"objects": [
            {"name": "Answer", "image": {}, "scripts": [{"type": "Probe"}],
             "button": {"onClick": [{"target": "Answer", "script": "Probe", "op": "Pick"}]}}]})"));
        answer = engine.Find("Answer");
        button = answer->Get<Button>();
        // A pointer into the script on "Answer", like `button` into its component: both are good
        // only while that object lives. Listeners and bindings write to this one list, so their
        // relative order can be checked.
        calls = &answer->GetScript<Probe>()->calls;
    }
    Engine engine;
    ObjectRef answer;
    Button* button = nullptr;
    std::vector<std::string>* calls = nullptr;
};

// The listeners append to the list the bound op writes to, which makes the order visible: bindings
// first, then listeners as they were added. After RemoveAllListeners only "pick" is left, as that
// call empties the run-time list and does not touch onClick.
TEST_F(ButtonTest, AClickRunsTheSceneBindingsThenTheListenersAndRemoveAllKeepsTheBindings) {
    button->AddListener([this] { calls->push_back("listener 1"); });
    button->AddListener([this] { calls->push_back("listener 2"); });
    button->Click(engine.GetLog());
    EXPECT_THAT(*calls, ElementsAre("pick", "listener 1", "listener 2"));
    button->RemoveAllListeners();
    calls->clear();
    button->Click(engine.GetLog());
    EXPECT_THAT(*calls, ElementsAre("pick"));
    EXPECT_EQ(button->onClick.size(), 1u);
    EXPECT_EQ(button->RuntimeListenerCount(), 0u);
}

// "first" empties the list it is itself stored in and adds another listener. Click runs from its
// copy, so "second" is still called and "added" is not; the second click copies the changed list
// and finds "added" alone.
TEST_F(ButtonTest, AListenerMayChangeTheListenersDuringAClick) {
    // The click in progress goes on with the list it started with; the change counts from the next.
    button->AddListener([this] {
        calls->push_back("first");
        button->RemoveAllListeners();
        button->AddListener([this] { calls->push_back("added"); });
    });
    button->AddListener([this] { calls->push_back("second"); });
    button->Click(engine.GetLog());
    EXPECT_THAT(*calls, ElementsAre("pick", "first", "second"));
    calls->clear();
    button->Click(engine.GetLog());
    EXPECT_THAT(*calls, ElementsAre("pick", "added"));
}

TEST_F(ButtonTest, CanBeClickedOnlyWhenShownInteractableAndSwitchedOn) {
    ObjectRef parent = engine.CreateObject("Panel");
    // A parent is needed for the "parent hidden" case: there the answer's own switch stays on and
    // only ActiveInHierarchy turns false.
    answer->SetParent(parent.Get());
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"own switch off", [&] { button->enabled = false; }, [&] { button->enabled = true; }},
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"hidden", [&] { answer->SetActive(false); }, [&] { answer->SetActive(true); }},
        {"parent hidden", [&] { parent->SetActive(false); }, [&] { parent->SetActive(true); }},
    };
    ASSERT_TRUE(button->CanBeClicked());
    for (const auto& c : cases) {
        // Each case changes one condition and undoes it, and the second check proves the undo
        // worked, so a failure points at its own case and not at something left over from an
        // earlier one.
        c.change();
        EXPECT_FALSE(button->CanBeClicked()) << c.name;
        c.undo();
        EXPECT_TRUE(button->CanBeClicked()) << c.name;
    }
    // Comes last because it is not undone. `button` is still read afterwards, so the test relies
    // on the component outliving the Remove call.
    engine.Remove(answer);
    EXPECT_FALSE(button->CanBeClicked()) << "being removed";
}

// In both components the first listener throws and the second records, so an entry in `heard`
// shows that the loop went on. The messages are looked for in the log because that is the only
// place a listener's exception leaves a trace.
TEST(ListenerErrorTest, AThrowingListenerIsLoggedAndTheNextOneStillRuns) {
    Engine engine;
    ObjectRef o = engine.CreateObject("Controls");
    auto& button = o->Add<Button>();
    auto& slider = o->Add<Slider>();
    std::vector<std::string> heard;
    button.AddListener([] { throw std::runtime_error("no sound device"); });
    button.AddListener([&] { heard.push_back("click"); });
    slider.AddListener([](float) { throw std::runtime_error("no preferences"); });
    slider.AddListener([&](float v) { heard.push_back("value " + FormatNumber(v)); });
    button.Click(engine.GetLog());
    // The slider starts at 0, so 0.5 is a real change; setting 0 would return before any listener
    // was called and prove nothing.
    EXPECT_NO_THROW(slider.SetValue(0.5f, engine.GetLog()));
    EXPECT_THAT(heard, ElementsAre("click", "value 0.5"));
    EXPECT_TRUE(engine.GetLog().Contains(LogLevel::Error, "no sound device"));
    EXPECT_TRUE(engine.GetLog().Contains(LogLevel::Error, "no preferences"));
}

// ---- grid layout ----

// A 300 x 200 grid in the middle of the canvas, cells 100 x 50 with 10 between, 2 columns, and
// the children A, Hidden (hidden), B and C (pivot at its lower left).
struct GridScene {
    // "Hidden" stands between A and B on purpose: if it took a cell, B would move to the second
    // row. C gets a corner pivot, so its position shows whether the pivot correction is made.
    GridScene() {
        grid = engine.CreateObject("Grid");
        grid->Rect().sizeDelta = {300, 200};
        layout = &grid->Add<GridLayout>();
        layout->cellSize = {100, 50};
        layout->spacing = {10, 10};
        layout->columns = 2;
        for (const char* n : {"A", "Hidden", "B", "C"}) engine.CreateObject(n, grid);
        Child("Hidden")->SetActive(false);
        Child("C")->Rect().pivot = {0, 0};
    }
    Object* Child(const char* name) const { return grid->Find(name); }
    Engine engine;
    ObjectRef grid;
    GridLayout* layout = nullptr;
};

// A's centre is 55 left of the block's centre and 30 above it, which gives (585, 390). C is in row
// 1, column 0, with its centre at (585, 330); its pivot is the lower left corner, so its position
// is (535, 305).
TEST(GridLayoutTest, ShownChildrenGoRowByRowFromTheTopLeftAsABlockCentredInTheGrid) {
    GridScene g;
    Vec2 hiddenBefore = g.Child("Hidden")->Rect().anchoredPosition;
    g.layout->Apply();
    // The block is 210 x 110 about (640, 360): cells start at x 535 and y 415 (top).
    EXPECT_TRUE(Near(g.Child("A")->WorldPosition(), {585, 390}));
    EXPECT_TRUE(Near(g.Child("B")->WorldPosition(), {695, 390}));
    EXPECT_TRUE(Near(g.Child("C")->WorldPosition(), {535, 305}));  // its pivot is its lower left
    EXPECT_TRUE(Near(g.Child("A")->Size(), {100, 50}));
    // Apply leaves children that are not shown untouched, so the hidden one keeps the position it
    // had before.
    EXPECT_TRUE(Near(g.Child("Hidden")->Rect().anchoredPosition, hiddenBefore));

    // The grid's own pivot moves its rect, and the block stays centred in that rect.
    g.grid->Rect().pivot = {0, 1};  // rect now x 640..940, y 160..360, centre (790, 260)
    g.layout->Apply();
    // The same offsets from the new centre: 790 - 55 = 735 and 260 + 30 = 290.
    EXPECT_TRUE(Near(g.Child("A")->WorldPosition(), {735, 290}));
    EXPECT_TRUE(Near(g.Child("C")->WorldPosition(), {685, 205}));
}

TEST(GridLayoutTest, WithoutAColumnCountAsManyColumnsAsFitTheWidth) {
    GridScene g;
    // With D there are four shown children, enough to tell three columns from four.
    g.engine.CreateObject("D", g.grid);
    g.layout->columns = 0;
    // The width plus one gap is divided by 110: 330 gives 3, 329 gives 2, 60 gives 0 and is raised
    // to 1, and 1010 gives 9 and is cut to the four children.
    const std::pair<float, int> cases[] = {{320, 3}, {319, 2}, {50, 1}, {1000, 4}};
    for (const auto& [width, columns] : cases) {
        g.grid->Rect().sizeDelta.x = width;
        g.layout->Apply();
        // Tops are compared and not positions, because C's pivot lies at its lower left and its
        // position would differ from A's within the same row.
        float top = g.Child("A")->WorldCorners()[1].y;
        int inFirstRow = 0;
        for (const char* n : {"A", "B", "C", "D"}) {
            if (std::fabs(g.Child(n)->WorldCorners()[1].y - top) < 0.01f) ++inFirstRow;
        }
        EXPECT_EQ(inFirstRow, columns) << "width " << width;
    }
}

TEST(GridLayoutTest, AMovedChildStaysUntilTheLayoutChangesAndTheEngineReappliesAtTheEndOfAFrame) {
    const Vec2 moved{999, 999};  // where no layout would put it
    struct Case {
        const char* name;
        std::function<void(GridScene&)> change;
        bool relays;
    };
    // The first three must not trigger a layout: names are not recorded, and hidden children are
    // skipped in the comparison. The others alter a recorded value, the set of shown children or
    // their order. A stays shown throughout, so its position can serve as the sign in every case.
    const Case cases[] = {
        {"nothing", [](GridScene&) {}, false},
        {"a child renamed", [](GridScene& g) { g.Child("B")->SetName("Bee"); }, false},
        {"a hidden child's rect", [](GridScene& g) { g.Child("Hidden")->Rect().sizeDelta = {5, 5}; }, false},
        {"cell size", [](GridScene& g) { g.layout->cellSize = {90, 50}; }, true},
        {"spacing", [](GridScene& g) { g.layout->spacing = {0, 10}; }, true},
        {"columns", [](GridScene& g) { g.layout->columns = 3; }, true},
        {"the grid's size", [](GridScene& g) { g.grid->Rect().sizeDelta = {400, 200}; }, true},
        {"a child shown", [](GridScene& g) { g.Child("Hidden")->SetActive(true); }, true},
        {"a child hidden", [](GridScene& g) { g.Child("C")->SetActive(false); }, true},
        {"the order", [](GridScene& g) { g.Child("C")->SetAsFirstSibling(); }, true},
        {"a child added", [](GridScene& g) { g.engine.CreateObject("New", g.grid); }, true},
        {"a child removed", [](GridScene& g) { g.engine.Remove(g.Child("B")->Ref()); }, true},
        {"a child moved away", [](GridScene& g) { g.Child("B")->SetParent(nullptr); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridScene g;
        // The first step lays the grid out and records it. Without it the layout would still be
        // pending when A is moved, and the next step would put A back.
        g.engine.Step(0.02f);
        g.Child("A")->Rect().anchoredPosition = moved;
        g.engine.Step(0.02f);
        // Confirms that a step with nothing changed leaves A alone; otherwise the check after the
        // change could not tell which step had moved it.
        ASSERT_TRUE(Near(g.Child("A")->Rect().anchoredPosition, moved));
        c.change(g);
        g.engine.Step(0.02f);
        Vec2 now = g.Child("A")->Rect().anchoredPosition;
        // A layout puts A into some cell, never at (999, 999), so "no longer near there" means
        // that the grid was laid out again. Which cell it gets does not matter here.
        EXPECT_EQ(!Near(now, moved), c.relays) << "A at (" << now.x << ", " << now.y << ")";
    }
}

// ---- slider ----

struct SliderCase {
    float min, max;
    bool whole;
    float input, expected;
};

// The sliders belong to no object and have no handle or fill, so only the stored value is
// exercised. The value is clamped before it is rounded: 12 in 0 to 10 gives 10, and 0.2 in 1 to 3
// gives 1.
TEST(SliderTest, TheValueIsKeptInItsRangeAndWholeNumbersRoundHalvesToEven) {
    const SliderCase cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1},    {0, 1, false, -2, 0},
        {-5, 5, false, -4.5f, -4.5f}, {0, 10, true, 2.5f, 2},   {0, 10, true, 3.5f, 4},
        {0, 10, true, 7.4f, 7},       {0, 10, true, 12, 10},    {1, 3, true, 0.2f, 1},
    };
    for (const auto& c : cases) {
        Slider slider;
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        slider.SetValueWithoutNotify(c.input);
        EXPECT_FLOAT_EQ(slider.Value(), c.expected)
            << "[" << c.min << ", " << c.max << "]" << (c.whole ? " whole" : "") << " given " << c.input;
    }
}

// Of the six SetValue calls three change the stored value: 5.5, then 10, then 4. Each change is
// heard twice, by the binding first and the listener second, both writing to the same list. The
// binding has no argument of its own, so Level receives the slider's value.
TEST(SliderTest, BindingsAndListenersHearTheNewValueOnlyWhenItChanges) {
    Engine engine;
    engine.Scripts().Add(Probe::Type());
    ASSERT_TRUE(LoadSceneText(engine, "Settings", R"({"objects": [
        {"name": "Volume", "scripts": [{"type": "Probe"}],
         "slider": {"minValue": 0, "maxValue": 10, "value": 2,
                    "onValueChanged": [{"target": "Volume", "script": "Probe", "op": "Level"}]}}]})"));
    ObjectRef volume = engine.Find("Volume");
    Slider& slider = *volume->Get<Slider>();
    auto& calls = volume->GetScript<Probe>()->calls;
    slider.AddListener([&](float v) { calls.push_back("listener " + FormatNumber(v)); });
    // The value from the scene is in place, and the final list of calls holds no "level 2":
    // loading notified nobody.
    EXPECT_FLOAT_EQ(slider.Value(), 2);
    slider.SetValue(5.5f, engine.GetLog());
    slider.SetValue(5.5f, engine.GetLog());  // no change
    slider.SetValue(40, engine.GetLog());    // kept at 10
    slider.SetValue(11, engine.GetLog());    // kept at 10 again: no change
    // Stores 3 silently. The next SetValue must land on 3 to count as no change, so this line also
    // shows that the silent setter really stored the value.
    slider.SetValueWithoutNotify(3);
    slider.wholeNumbers = true;
    slider.SetValue(3.2f, engine.GetLog());  // rounds to 3: no change
    slider.SetValue(3.6f, engine.GetLog());
    EXPECT_THAT(calls, ElementsAre("level 5.5", "listener 5.5", "level 10", "listener 10", "level 4",
                                   "listener 4"));
    EXPECT_FLOAT_EQ(slider.Value(), 4);
}

// ---- animation player ----

const char* const kPop = R"({"length": 0.5,
    "curves": [{"property": "scale.x", "keys": [[0, 0], [0.5, 1]]}],
    "events": [{"time": 0.25, "op": "Beat"}, {"time": 0.5, "op": "Cue", "arg": "done"}]})";
// The event times lie close to both ends, so a step that comes round passes the late one and then
// the early one. A full turn per second makes the pose easy to check: 0.2 s is 72 degrees.
const char* const kSpin = R"({"length": 1, "loop": true,
    "curves": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}],
    "events": [{"time": 0.1, "op": "Beat"}, {"time": 0.5, "op": "Pick"},
               {"time": 0.95, "op": "Cue", "arg": "late"}]})";
// The curve's path names a child, so this clip poses the image on "Glow" and not the star itself.
// The alpha falls by 0.25 every 0.1 s.
const char* const kFade = R"({"length": 0.4,
    "curves": [{"path": "Glow", "property": "color.a", "keys": [[0, 1], [0.4, 0]]}]})";
// An event at time 0 is taken only by a step that starts from exactly 0, the special case in
// EventPassed.
const char* const kDing = R"({"length": 0.5, "events": [{"time": 0, "op": "Beat"}]})";
// The event sits on the very end, so it is sent in the same step that finishes the clip.
const char* const kBounce = R"({"length": 0.5, "events": [{"time": 0.5, "op": "Again"}]})";

class AnimationTest : public ::testing::Test {
protected:
    AnimationTest() {
        engine.Scripts().Add(Probe::Type());
        for (auto [key, json] : {std::pair{"Anim/Pop", kPop}, {"Anim/Spin", kSpin}, {"Anim/Fade", kFade},
                                 {"Anim/Ding", kDing}, {"Anim/Bounce", kBounce}}) {
            // All clips are added to the resources before any address is taken below. The player
            // keeps those addresses, so the clips have to stay in place while it is used.
            engine.GetResources().AddClip(key, AnimationClip::Parse(key, Json::parse(json), key));
        }
        star = engine.CreateObject("Star");
        glow = engine.CreateObject("Glow", star);
        glow->Add<Image>();
        // The probe sits on the same object as the player because clip events are sent to the
        // player's own object.
        probe = &star->AddScript<Probe>();
        player = &star->Add<AnimationPlayer>();
        player->defaultClip = {"Anim/Pop"};
        std::vector<const AnimationClip*> clips;
        for (const char* key : {"Anim/Pop", "Anim/Spin", "Anim/Fade", "Anim/Ding", "Anim/Bounce"}) {
            clips.push_back(&engine.GetResources().Clip(key));
        }
        // This object is put together by hand and not loaded from a scene, so the test binds the
        // clips itself. defaultClip above is a full key, which Play() shortens to "Pop" to find
        // the state.
        player->Bind(clips);
    }
    float ScaleX() const { return star->Rect().localScale.x; }
    void Steps(int n, float dt) { StepFrames(engine, n, dt); }
    Engine engine;
    ObjectRef star, glow;
    Probe* probe = nullptr;
    AnimationPlayer* player = nullptr;
};

TEST_F(AnimationTest, ClipsGoByTheLastPartOfTheirKeyAndPlayWithoutANameStartsTheDefault) {
    EXPECT_FALSE(player->IsPlaying());
    // States are named by the last segment, "Spin", so the full key finds none. A failed Play
    // starts nothing and leaves any clip that is playing alone.
    EXPECT_FALSE(player->Play("Anim/Spin"));
    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_FLOAT_EQ(player->ClipLength("Spin"), 1);
    EXPECT_FLOAT_EQ(player->ClipLength("Nope"), 0);
    EXPECT_TRUE(player->Play("Spin"));
    EXPECT_TRUE(player->IsPlaying("Spin"));
    player->Play();
    EXPECT_TRUE(player->IsPlaying("Pop"));
    EXPECT_FALSE(player->IsPlaying("Spin"));  // one clip at a time
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AnimationTest, AClipPosesAsItPlaysSendsEachEventOnceAndStopsAtItsEnd) {
    player->Play("Pop");
    Steps(1, 0.125f);
    EXPECT_FLOAT_EQ(ScaleX(), 0.25f);
    EXPECT_THAT(probe->calls, IsEmpty());
    Steps(1, 0.125f);
    EXPECT_THAT(probe->calls, ElementsAre("beat"));
    // The clip ends on the second of these steps. The third finds it no longer playing and sends
    // nothing more, while the scale keeps the final pose.
    Steps(3, 0.125f);
    EXPECT_FLOAT_EQ(ScaleX(), 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_THAT(probe->calls, ElementsAre("beat", "cue done"));
    // The pose of a child the clip names, on its image.
    player->Play("Fade");
    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(glow->Get<Image>()->color.a, 0.75f);
}

TEST_F(AnimationTest, AQueuedClipStartsWhenTheCurrentOneEnds) {
    player->Play("Pop");
    EXPECT_TRUE(player->PlayQueued("Fade"));
    // An unknown name is refused when it is queued, so it cannot hold up the queue later.
    EXPECT_FALSE(player->PlayQueued("Nope"));
    Steps(2, 0.125f);
    EXPECT_TRUE(player->IsPlaying("Pop"));
    EXPECT_FALSE(player->IsPlaying("Fade"));
    // Pop reaches 0.5 on the second of these steps, and the queued clip is started at the end of
    // that same Advance. Fade begins at time 0 and first moves in the next frame.
    Steps(2, 0.125f);
    EXPECT_FALSE(player->IsPlaying("Pop"));
    EXPECT_TRUE(player->IsPlaying("Fade"));
    Steps(5, 0.125f);
    EXPECT_FALSE(player->IsPlaying());
    // With nothing playing a queued clip starts at once.
    EXPECT_TRUE(player->PlayQueued("Spin"));
    EXPECT_TRUE(player->IsPlaying("Spin"));
}

TEST_F(AnimationTest, AtSpeedMinusOneAClipPlaysBackwardsFromItsEnd) {
    // Set before Play, because Play reads the speed to choose where to start: 0.5, the clip's
    // length, and not 0.
    player->SetSpeed("Pop", -1);
    player->Play("Pop");
    EXPECT_FLOAT_EQ(player->State("Pop")->time, 0.5f);
    Steps(1, 0.125f);
    EXPECT_FLOAT_EQ(ScaleX(), 0.75f);
    Steps(3, 0.125f);
    EXPECT_FLOAT_EQ(ScaleX(), 0);
    EXPECT_FALSE(player->IsPlaying());
    // The reverse of the forward order. "cue done" at 0.5 is sent by the first step because that
    // step starts from exactly the clip's end; "beat" follows when the time comes down to 0.25.
    EXPECT_THAT(probe->calls, ElementsAre("cue done", "beat"));
}

TEST_F(AnimationTest, SetTimeAndSampleApplyThatPoseAtOnce) {
    // SetTime only stores the time and enables the state; the pose appears with Sample. At 0.375
    // of 0.5 the scale is 0.75. Events are sent only from Advance, so jumping past 0.25 sends no
    // "beat".
    player->SetTime("Pop", 0.375f);
    player->Sample();
    EXPECT_FLOAT_EQ(ScaleX(), 0.75f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->SetTime("Nope", 0));
    Steps(2, 0.125f);  // posed, not playing: time does not move
    EXPECT_FLOAT_EQ(ScaleX(), 0.75f);
    EXPECT_THAT(probe->calls, IsEmpty());
}

TEST_F(AnimationTest, ALoopingClipSendsTheEventsItPassesAsItComesRound) {
    // Events at 0.1, 0.5 and 0.95; steps of 0.3 s.
    player->Play("Spin");
    Steps(3, 0.3f);
    EXPECT_THAT(probe->calls, ElementsAre("beat", "pick"));
    Steps(1, 0.3f);  // 0.9 round to 0.2: past 0.95 and then 0.1, and nothing in between
    EXPECT_THAT(probe->calls, ElementsAre("beat", "pick", "cue late", "beat"));
    // The fourth step goes from 0.9 to 1.2, which comes round to 0.2, and 0.2 of a full turn is 72
    // degrees.
    EXPECT_NEAR(star->Rect().localRotation, 72, 0.01);
    EXPECT_TRUE(player->IsPlaying("Spin"));

    // Backwards from the end: 0.7, 0.4, 0.1, then round to 0.8.
    probe->calls.clear();
    player->SetSpeed("Spin", -1);
    // Playing again with the negative speed puts the time at 1, the clip's end, instead of going
    // on from 0.2.
    player->Play("Spin");
    Steps(4, 0.3f);
    // The third step ends right at 0.1, where "beat" lies. Whether rounding gives the event to
    // that step or to the next, it comes before the second "cue late" and is sent once.
    EXPECT_THAT(probe->calls, ElementsAre("cue late", "pick", "beat", "cue late"));
}

// While paused the time stays at 0, which is just where the event lies and where EventPassed would
// accept it each frame. Advance sends nothing for a step of zero length, so "beat" waits for the
// first real step and the later ones start beyond 0.
TEST_F(AnimationTest, APausedClipSendsNothingUntilTimeMovesAgain) {
    player->Play("Ding");
    engine.GetTime().timeScale = 0;
    Steps(3, 0.02f);
    EXPECT_THAT(probe->calls, IsEmpty());
    engine.GetTime().timeScale = 1;
    Steps(3, 0.02f);
    EXPECT_THAT(probe->calls, ElementsAre("beat"));
}

// Advance clears `playing` before it sends the events, so the Play called by Again stays in force.
// Cleared afterwards, the restart would be undone and the second pair of steps would add nothing.
TEST_F(AnimationTest, AnEventAtTheEndMayStartTheClipAgain) {
    probe->again = "Bounce";
    player->Play("Bounce");
    Steps(2, 0.25f);
    EXPECT_THAT(probe->calls, ElementsAre("again"));
    EXPECT_TRUE(player->IsPlaying("Bounce"));
    Steps(2, 0.25f);
    EXPECT_THAT(probe->calls, ElementsAre("again", "again"));
}

TEST_F(AnimationTest, ASceneObjectPlaysItsDefaultClipAndItsSoundWhenFirstShown) {
    // The sound is added before the scene that refers to it is loaded.
    engine.GetResources().Add(AssetKind::Sound, "Sfx/ting");
    ASSERT_TRUE(LoadSceneText(engine, "Stars", R"({"objects": [
        {"name": "Shown", "animation": {"clips": ["Anim/Spin"], "defaultClip": "Anim/Pop"},
         "sound": {"clip": "Sfx/ting", "playOnAwake": true}},
        {"name": "Later", "active": false, "animation": {"defaultClip": "Anim/Pop"},
         "sound": {"clip": "Sfx/ting", "playOnAwake": true}},
        {"name": "Still", "animation": {"defaultClip": "Anim/Pop", "playAutomatically": false}}]})"));
    ObjectRef shown = engine.Find("Shown");
    EXPECT_TRUE(shown->Get<AnimationPlayer>()->IsPlaying("Pop"));  // bound with the listed clips
    // "Spin" is only listed and "Pop" is only named as the default, yet both can be looked up, so
    // the player was bound with the two together.
    EXPECT_FLOAT_EQ(shown->Get<AnimationPlayer>()->ClipLength("Spin"), 1);
    EXPECT_TRUE(shown->Get<SoundSource>()->IsPlaying());
    EXPECT_FALSE(engine.Find("Still")->Get<AnimationPlayer>()->IsPlaying());
    Object* later = nullptr;  // hidden, so engine.Find does not see it
    for (Object* root : engine.GetWorld().SceneRoots()) {
        if (root->Name() == "Later") later = root;
    }
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->Get<AnimationPlayer>()->IsPlaying());
    EXPECT_FALSE(later->Get<SoundSource>()->IsPlaying());
    // No frame is stepped between this line and the checks, so clip and sound must start during
    // SetActive itself.
    later->SetActive(true);
    EXPECT_TRUE(later->Get<AnimationPlayer>()->IsPlaying("Pop"));
    EXPECT_TRUE(later->Get<SoundSource>()->IsPlaying());
    // One Play from "Shown" and one from "Later". A source that also started while hidden, or
    // started twice, would raise the count.
    EXPECT_EQ(engine.SoundHistory().size(), 2u);
}

TEST_F(AnimationTest, AStateMachineStartsInItsDefaultStateAndGoesOnWhenAClipEnds) {
    auto& machine = star->Add<AnimationStateMachine>();
    AnimatorStateInfo intro{"intro", {"Anim/Pop"}, "spin"};
    AnimatorStateInfo spin{"spin", {"Anim/Spin"}, ""};
    AnimatorStateInfo ding{"ding", {"Anim/Ding"}, ""};
    machine.states = {intro, spin, ding};
    machine.defaultState = "intro";
    auto& res = engine.GetResources();
    // The keys are the states' own names, unlike the player, whose states are named after their
    // clips.
    machine.Bind({{"intro", &res.Clip("Anim/Pop")}, {"spin", &res.Clip("Anim/Spin")}, {"ding", &res.Clip("Anim/Ding")}});
    // Both components write to the same scale and rotation, so the player is switched off to make
    // the poses come from one source.
    player->enabled = false;  // the machine alone poses the star

    // The first Advance enters the default state and moves on by the whole step at once, so after
    // 0.25 s the scale is already 0.5.
    Steps(1, 0.25f);
    EXPECT_EQ(machine.CurrentState(), "intro");
    EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
    Steps(1, 0.25f);
    EXPECT_EQ(machine.CurrentState(), "spin");
    // The move to "spin" happens at the end of the step that finishes "intro", with the time back
    // at 0. The end event of "intro" is sent before that.
    EXPECT_FLOAT_EQ(machine.StateTime(), 0);
    EXPECT_THAT(probe->calls, ElementsAre("beat", "cue done"));  // arguments reach the op

    // A looping state sends what it passes as it comes round (0.3, 0.6, 0.9, round to 0.2).
    probe->calls.clear();
    Steps(4, 0.3f);
    EXPECT_THAT(probe->calls, ElementsAre("beat", "pick", "cue late", "beat"));
    EXPECT_EQ(machine.CurrentState(), "spin");

    // A state with nothing after it holds its last pose; a pause sends nothing.
    probe->calls.clear();
    // A refused name changes nothing: the machine stays in "spin" until the next line puts it in
    // "ding".
    EXPECT_FALSE(machine.Play("nope"));
    EXPECT_TRUE(machine.Play("ding"));
    engine.GetTime().timeScale = 0;
    Steps(3, 0.02f);
    EXPECT_THAT(probe->calls, IsEmpty());
    engine.GetTime().timeScale = 1;
    // 0.8 s is well past the clip's 0.5. The time is held at the length, and the steps from 0.5 to
    // 0.5 pass no event, so "beat" is heard once and the state stays.
    Steps(40, 0.02f);
    EXPECT_THAT(probe->calls, ElementsAre("beat"));
    EXPECT_EQ(machine.CurrentState(), "ding");
    EXPECT_FLOAT_EQ(machine.StateTime(), 0.5f);
}

// ---- sound ----

TEST(SoundSourceTest, PlayOneShotsAndStopAreHandedToTheAudioOutputInOrder) {
    Engine engine;
    ObjectRef speaker = engine.CreateObject("Speaker");
    auto& sound = speaker->Add<SoundSource>();
    sound.clip = {"Music/lagu"};
    sound.volume = 0.8f;
    sound.Play();
    sound.PlayOneShot({"Sfx/betul"});
    sound.PlayOneShot({"Sfx/salah"}, 0.5f);
    sound.PlayOneShot({});  // no sound: nothing to play
    // One-shots do not touch the play state: they neither stop the clip nor add to the count,
    // which stays at 1.
    EXPECT_TRUE(sound.IsPlaying());  // one-shots play over the clip
    EXPECT_EQ(sound.PlayCount(), 1u);
    sound.Play();  // a restart
    EXPECT_EQ(sound.PlayCount(), 2u);
    sound.Stop();
    sound.Stop();  // already stopped: nothing new
    EXPECT_FALSE(sound.IsPlaying());

    std::vector<std::string> seen;
    for (const auto& e : engine.SoundHistory()) {
        const char* kind = e.kind == SoundEvent::Kind::Play ? "play" : e.kind == SoundEvent::Kind::OneShot ? "one-shot" : "stop";
        seen.push_back(std::string(kind) + " " + e.clip.key + " " + FormatNumber(e.volume));
        EXPECT_EQ(e.source, speaker);
    }
    // Five entries: the empty one-shot and the second Stop add none. A one-shot's volume is the
    // source's times its scale, 0.8 * 0.5 = 0.4, while Play and Stop carry the source's own
    // volume.
    EXPECT_THAT(seen, ElementsAre("play Music/lagu 0.8", "one-shot Sfx/betul 0.8", "one-shot Sfx/salah 0.4",
                                  "play Music/lagu 0.8", "stop Music/lagu 0.8"));
    // Taking the events empties the waiting list but not the history, so the second take is empty
    // while the history still holds all five.
    EXPECT_EQ(engine.TakeSoundEvents().size(), 5u);
    EXPECT_TRUE(engine.TakeSoundEvents().empty());
    EXPECT_EQ(engine.SoundHistory().size(), 5u);
}

TEST(SoundSourceTest, AClipOfKnownLengthStopsAtItsEndUnlessItLoops) {
    struct Case {
        const char* name;
        bool loop;
        float length;  // 0: not known
        bool playingAfter;
    };
    const Case cases[] = {
        {"known length", false, 0.5f, false},
        {"known length, looping", true, 0.5f, true},
        {"unknown length", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        // For length 0 the sound is not added at all, which is how the test gets a source whose
        // clip length is unknown.
        if (c.length > 0) engine.GetResources().Add(AssetKind::Sound, "Sfx/tepuk", {{}, c.length});
        ObjectRef o = engine.CreateObject("Clap");
        auto& sound = o->Add<SoundSource>();
        sound.clip = {"Sfx/tepuk"};
        sound.loop = c.loop;
        sound.Play();
        // Twelve steps end at 0.48 s, just short of 0.5, and three more pass the end. Looping
        // takes the remainder, 0.6 - 0.5 = 0.1. With no known length the source plays on, since
        // nothing here calls NotifyEnded.
        StepFrames(engine, 12, 0.04f);  // 0.48 s
        EXPECT_TRUE(sound.IsPlaying());
        StepFrames(engine, 3, 0.04f);  // 0.6 s
        EXPECT_EQ(sound.IsPlaying(), c.playingAfter);
        if (c.loop) {
            EXPECT_NEAR(sound.Time(), 0.1f, 1e-3f);  // came round and went on
        }
    }
}

TEST(SoundSourceTest, ACopyIsASourceOfItsOwnThatHasNotPlayedYet) {
    Engine engine;
    ObjectRef music = engine.CreateObject("Music");
    auto& sound = music->Add<SoundSource>();
    sound.clip = {"Music/lagu"};
    sound.Play();
    // The original is playing with a count of 1, and the copy must not inherit that: FreshOnCopy
    // gives it a new play state while clip and volume are copied.
    ObjectRef silent = engine.Copy(music);
    EXPECT_FALSE(silent->Get<SoundSource>()->IsPlaying());
    EXPECT_EQ(silent->Get<SoundSource>()->PlayCount(), 0u);

    // One that plays as it wakes asks the audio output for its own clip.
    sound.playOnAwake = true;
    ObjectRef copy = engine.Copy(music);
    EXPECT_TRUE(copy->Get<SoundSource>()->IsPlaying());
    // The count is 1 because the copy started from 0 and played once as it woke; a count carried
    // over from the original would make it 2.
    EXPECT_EQ(copy->Get<SoundSource>()->PlayCount(), 1u);
    const SoundEvent& last = engine.SoundHistory().back();
    EXPECT_EQ(last.kind, SoundEvent::Kind::Play);
    EXPECT_EQ(last.source, copy);
}

// ---- pointer, submit and direction input ----

class PointerInputTest : public ::testing::Test {
protected:
    // Button centres on the canvas: Left (440, 360), Middle (640, 360), Right (840, 360),
    // Top (640, 510), Locked (440, 510), Back (640, 160) partly under Front (710, 160), Under (340, 160)
    // under a plain picture, Plain (940, 160) under a hidden button, Middle's icon at (640, 430),
    // Left's speaker (380, 360) that keys pass by.
    PointerInputTest() {
        EXPECT_TRUE(LoadSceneText(engine, "Menu", R"({"objects": [
            {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
             "selection": {"firstSelected": "Canvas/Middle"},
             "children": [
              {"name": "Left", "rect": {"position": [-200, 0]}, "image": {}, "button": {}, "children": [
                {"name": "Speaker", "rect": {"position": [-60, 0], "size": [30, 30]}, "image": {},
                 "button": {"navigation": false}}]},
              {"name": "Middle", "image": {}, "button": {}, "children": [
                {"name": "Label", "text": {"text": "Mula"}},
                {"name": "Icon", "rect": {"position": [0, 70], "size": [20, 20]}, "image": {}}]},
              {"name": "Right", "rect": {"position": [200, 0]}, "image": {}, "button": {}},
              {"name": "Top", "rect": {"position": [0, 150]}, "image": {}, "button": {}},
              {"name": "Locked", "rect": {"position": [-200, 150]}, "image": {}, "button": {"interactable": false}},
              {"name": "Back", "rect": {"position": [0, -200]}, "image": {}, "button": {}},
              {"name": "Front", "rect": {"position": [70, -200]}, "image": {}, "button": {}},
              {"name": "Under", "rect": {"position": [-300, -200]}, "image": {}, "button": {}},
              {"name": "Cover", "rect": {"position": [-300, -200]}, "image": {}},
              {"name": "Plain", "rect": {"position": [300, -200]}, "image": {}, "button": {}},
              {"name": "Ghost", "active": false, "rect": {"position": [300, -200]}, "image": {}, "button": {}}]}]})"));
        engine.GetWorld().ForEach([&](Object& o) {
            // The name is captured by value, so each listener writes down its own button and
            // `clicks` shows both which were clicked and in what order.
            if (auto* b = o.Get<Button>()) b->AddListener([this, name = o.Name()] { clicks.push_back(name); });
        });
        selection = engine.CurrentSelection();
    }
    std::string Selected() const {
        // The selection holds a handle, so it is resolved on each call; a cleared one gives null
        // and reads as "(none)".
        Object* o = selection->Selected().Get();
        return o ? o->Name() : std::string("(none)");
    }
    void Select(const char* name) { selection->SetSelected(engine.Find(name)); }
    Engine engine;
    Selection* selection = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(PointerInputTest, AClickAtAPointClicksAndSelectsTheTopmostShownInteractableButton) {
    struct Case {
        const char* name;
        Vec2 point;
        const char* clicked;  // "(none)": nothing clicked, and the selection is cleared
    };
    // (640, 435) lies on the icon, which spans 420 to 440 in height and has no button, so the
    // click goes to its parent. "Cover" is a plain image that takes the pointer and so blocks
    // "Under", while a hidden object blocks nothing.
    const Case cases[] = {
        {"a button", {640, 360}, "Middle"},
        {"its icon is part of it", {640, 435}, "Middle"},
        {"the later of two overlapping", {680, 160}, "Front"},
        {"the part only the earlier covers", {600, 160}, "Back"},
        {"under a picture", {340, 160}, "(none)"},
        {"under a hidden button", {940, 160}, "Plain"},
        {"not interactable", {440, 510}, "(none)"},
        {"nothing there", {10, 10}, "(none)"},
    };
    ASSERT_NE(selection, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // "Right" is not the answer to any case, so a click that left the selection alone would
        // show up as "Right" in the last check.
        Select("Right");
        bool clicked = engine.ClickAt(c.point);
        std::string expected = c.clicked;
        EXPECT_EQ(clicked, expected != "(none)");
        EXPECT_THAT(clicks, expected == "(none)" ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(Selected(), expected);
    }
}

TEST_F(PointerInputTest, PressAndReleaseOnTheSameButtonClickInTheFrameTheyAreLatched) {
    Input& input = engine.GetInput();
    input.PointerDown({640, 360});
    // Released a few units away but still on the same button: press and release are matched by
    // button, not by point.
    input.PointerUp({645, 365});
    EXPECT_THAT(clicks, IsEmpty());  // fed between frames, taken by the next one
    engine.Step(0.02f);
    EXPECT_THAT(clicks, ElementsAre("Middle"));
    EXPECT_EQ(Selected(), "Middle");

    // Held over frames, released on the same button.
    input.PointerDown({840, 360});
    engine.Step(0.02f);
    input.PointerUp({840, 360});
    engine.Step(0.02f);
    EXPECT_THAT(clicks, ElementsAre("Middle", "Right"));

    // Pressed on one, released on another: no click.
    input.PointerDown({440, 360});
    input.PointerUp({840, 360});
    engine.Step(0.02f);
    // `clicks` is not cleared between the parts, so an unchanged list means that the release on
    // another button added nothing.
    EXPECT_THAT(clicks, ElementsAre("Middle", "Right"));

    // A press on nothing clears the selection.
    input.PointerDown({10, 10});
    engine.Step(0.02f);
    EXPECT_EQ(Selected(), "(none)");
}

TEST_F(PointerInputTest, SubmitClicksTheSelectedButtonOncePerPress) {
    Input& input = engine.GetInput();
    Select("Right");
    input.PressButton("Submit");
    // The button stays down for three frames, and only the first of them counts as a press. It has
    // to be released before it can click again.
    StepFrames(engine, 3);  // held: one click
    EXPECT_THAT(clicks, ElementsAre("Right"));
    input.ReleaseButton("Submit");
    engine.Step(0.02f);
    // A control can be selected and still not be clickable, so submit has to test the button as
    // well and not just the selection.
    Select("Locked");
    input.PressButton("Submit");
    engine.Step(0.02f);
    EXPECT_THAT(clicks, ElementsAre("Right"));
}

TEST_F(PointerInputTest, MovingTheSelectionGoesToTheNearestInteractableButtonThatWay) {
    selection->Clear();
    EXPECT_TRUE(engine.MoveSelection({1, 0}));  // nothing selected: the first one
    EXPECT_EQ(Selected(), "Middle");
    // Each move starts where the one before it ended, so the order of the rows matters. From Left,
    // "up" skips Locked and goes to Top, although Top lies well to the side.
    const std::pair<Vec2, const char*> moves[] = {
        {{1, 0}, "Right"},   {{-1, 0}, "Middle"}, {{-1, 0}, "Left"},
        {{0, 1}, "Top"},     // straight up is Locked, which cannot be clicked
        {{0, -1}, "Middle"}, {{0, -1}, "Back"},   // straight below beats a little to the side
        {{1, 0}, "Front"},   {{1, 0}, "Plain"},
    };
    for (const auto& [direction, expected] : moves) {
        std::string from = Selected();
        EXPECT_TRUE(engine.MoveSelection(direction));
        EXPECT_EQ(Selected(), expected) << "from " << from << " towards (" << direction.x << ", " << direction.y << ")";
    }
    EXPECT_FALSE(engine.MoveSelection({1, 0}));  // nothing further right
    EXPECT_EQ(Selected(), "Plain");
    // Keys reach what a finger could: the button under the picture is skipped.
    Select("Back");
    // "Under" is straight to the left of Back but covered by a picture, so Left, further up, is
    // taken instead.
    EXPECT_TRUE(engine.MoveSelection({-1, 0}));
    EXPECT_EQ(Selected(), "Left");
    // A button that keys pass by: nothing left of Left, though a finger clicks the speaker there.
    EXPECT_FALSE(engine.MoveSelection({-1, 0}));
    EXPECT_FALSE(engine.Navigable(*engine.Find("Canvas/Left/Speaker")));
    EXPECT_TRUE(engine.ClickAt({380, 360}));
    EXPECT_EQ(clicks.back(), "Speaker");
    // With no first control named, the first push takes the one nearest the middle.
    selection->firstSelected = {};
    selection->Clear();
    // The direction does not decide this one: up from the middle would be Top, but with nothing
    // selected the first push only picks a starting control.
    EXPECT_TRUE(engine.MoveSelection({0, 1}));
    EXPECT_EQ(Selected(), "Middle");

    // The direction axes move it once per push.
    Select("Middle");
    engine.GetInput().SetAxis("Horizontal", 1);
    // The axis is held over three frames and moves the selection once. It goes back to 0 for a
    // frame before the push the other way.
    StepFrames(engine, 3);
    EXPECT_EQ(Selected(), "Right");
    engine.GetInput().SetAxis("Horizontal", 0);
    engine.Step(0.02f);
    engine.GetInput().SetAxis("Horizontal", -1);
    engine.Step(0.02f);
    EXPECT_EQ(Selected(), "Middle");
}

// A slider 400 wide from x 440 to 840 with values 1 to 4 in whole numbers.
TEST(SliderInputTest, ThePointerDragsTheValueTheHandleFollowsAndSidewaysKeysStepIt) {
    Engine engine;
    ASSERT_TRUE(testing::LoadSceneText(engine, "S", R"({"objects": [
      {"name": "Players", "rect": {"size": [400, 40]}, "image": {},
       "slider": {"minValue": 1, "maxValue": 4, "wholeNumbers": true, "value": 2,
                  "handleRect": "Players/Area/Handle", "fillRect": "Players/Fill"},
       "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1]}, "image": {}},
                    {"name": "Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                     "children": [{"name": "Handle", "rect": {"size": [40, 40]}, "image": {}}]}]},
      {"name": "Go", "rect": {"position": [0, -200]}, "image": {}, "button": {}},
      {"name": "Events", "selection": {}}]})"));
    Slider& slider = *engine.Find("Players")->Get<Slider>();
    Object& handle = *engine.Find("Players/Area/Handle");
    std::vector<float> heard;
    slider.AddListener([&](float v) { heard.push_back(v); });
    // The value 2 lies a third of the way from 1 to 4. No input has arrived yet, so the handle was
    // placed when the scene was loaded.
    EXPECT_FLOAT_EQ(handle.Rect().anchorMin.x, 1.0f / 3.0f);  // placed for the value it loaded with

    Input& input = engine.GetInput();
    input.PointerDown({840, 360});  // the right end
    engine.Step(0.02f);
    EXPECT_EQ(slider.Value(), 4.0f);
    EXPECT_FLOAT_EQ(handle.Rect().anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(engine.Find("Players/Fill")->Rect().anchorMax.x, 1.0f);
    // x = 560 is 120 of 400 along, t = 0.3, which stands for 1.9 and is rounded to 2. The height
    // of 500 plays no part once the drag has begun.
    input.PointerMove({560, 500});  // dragged off the slider: it still follows along its width
    engine.Step(0.02f);
    EXPECT_EQ(slider.Value(), 2.0f);
    input.PointerUp({560, 500});
    // Release and move reach the same frame in this order, so the move to the right end must not
    // bring the value back to 4.
    input.PointerMove({840, 360});  // let go: moves do nothing
    engine.Step(0.02f);
    EXPECT_EQ(slider.Value(), 2.0f);
    // One entry for each change, 4 and then 2. The frame after the release adds none, as the value
    // stayed the same.
    EXPECT_EQ(heard, (std::vector<float>{4, 2}));

    // Selected by the press, the slider takes sideways input; up and down move the selection.
    input.SetAxis("Horizontal", -1);
    engine.Step(0.02f);
    EXPECT_EQ(slider.Value(), 1.0f);
    input.SetAxis("Horizontal", 0);
    engine.Step(0.02f);
    input.SetAxis("Vertical", -1);
    engine.Step(0.02f);
    // "Go" lies 200 below the slider. Had the slider taken the vertical axis as well, the
    // selection would have stayed on it.
    EXPECT_EQ(engine.CurrentSelection()->Selected(), engine.Find("Go"));
}

}  // namespace
}  // namespace core
