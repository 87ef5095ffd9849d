// Scene objects: the rect transform on the canvas, weak handles, look-ups by name, path and tag,
// moves in the tree, and copies with the handles inside them pointed into the copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/Engine.hpp"
#include "core/SceneFile.hpp"
#include "core/testing/EngineFixture.hpp"
#include "core/testing/Recorder.hpp"

namespace core {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;
using testing::JournalOf;
using testing::LoadSceneText;
using testing::Recorder;
using testing::StepFrames;

::testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    // Drives an Engine through small scenes and compares canvas geometry, handles, look-up results
    // and script journals with expected values. Near and SameCorners return assertion results, so
    // a failed comparison prints both points. The fixtures build their scene in the constructor;
    // the tests then change the tree, and step the engine where an effect waits for the frame,
    // such as a removal or a scene load. Look-ups are compared as path text, with "(none)" for no
    // result. Script types are registered before a scene that names them is loaded.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                         << expected.x << ", " << expected.y << ")";
}

::testing::AssertionResult SameCorners(const std::array<Vec2, 4>& actual,
                                       const std::array<Vec2, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The tolerance is ten times Near's default, leaving room for rounding in chained turns
        // and scales. Returning r itself keeps Near's message and adds the corner's index.
        if (auto r = Near(actual[i], expected[i], 0.01f); !r) return r << " at corner " << i;
    }
    return ::testing::AssertionSuccess();
}

// ---- rect transform ----

class ObjectRectTest : public ::testing::Test {
protected:
    // A 400 x 200 panel in the middle of the 1280 x 720 canvas: x 440..840, y 260..460.
    ObjectRectTest() {
        panel = engine.CreateObject("Panel");
        panel->Rect().sizeDelta = {400, 200};
    }
    Engine engine;
    ObjectRef panel;
};

TEST_F(ObjectRectTest, RootsSitOnTheCanvasFromItsLowerLeftWithYUp) {
    ObjectRef corner = engine.CreateObject("Corner");
    RectTransform& r = corner->Rect();
    // With anchors and pivot all at zero, the reference point is the canvas origin and the pivot
    // is the rect's own lower left, so anchoredPosition reads directly as a canvas position.
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    r.anchoredPosition = {100, 50};
    r.sizeDelta = {20, 10};
    EXPECT_TRUE(Near(corner->WorldPosition(), {100, 50}));
    auto corners = corner->WorldCorners();  // lower left, upper left, upper right, lower right
    EXPECT_TRUE(Near(corners[0], {100, 50}));
    EXPECT_TRUE(Near(corners[1], {100, 60}));
    EXPECT_TRUE(Near(corners[2], {120, 60}));
    EXPECT_TRUE(Near(corners[3], {120, 50}));

    ObjectRef full = engine.CreateObject("Full");
    full->Rect().anchorMin = {0, 0};
    full->Rect().anchorMax = {1, 1};
    // With anchors from 0 to 1 a zero sizeDelta means exactly the parent's size, and a root's
    // parent is the canvas: 0 + 1 * 1280 by 0 + 1 * 720.
    full->Rect().sizeDelta = {0, 0};
    EXPECT_TRUE(Near(full->Size(), {1280, 720}));
    // Nothing on the object is touched here. Size and position are computed from the canvas size
    // at each call, so the new size shows without a step, and the centred pivot moves to (400,
    // 300).
    engine.SetCanvasSize({800, 600});
    EXPECT_TRUE(Near(full->Size(), {800, 600}));
    EXPECT_TRUE(Near(full->WorldPosition(), {400, 300}));
}

// One child rect inside the fixture's panel, with the canvas position of its pivot and the size
// that should come out.
struct PlacementCase {
    const char* name;
    RectTransform rect;
    Vec2 worldPosition;
    Vec2 size;
};

TEST_F(ObjectRectTest, AnchorsPivotAndPositionPlaceAChildInItsParent) {
    auto rect = [](Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 sizeDelta) {
        RectTransform r;
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = position;
        r.sizeDelta = sizeDelta;
        return r;
    };
    const PlacementCase cases[] = {
        {"centred", RectTransform{}, {640, 360}, {100, 100}},
        {"lower left corner", rect({0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}), {450, 280}, {50, 30}},
        {"upper right corner", rect({1, 1}, {1, 1}, {1, 1}, {-10, -5}, {50, 30}), {830, 455}, {50, 30}},
        {"stretched with a margin", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}), {640, 360}, {380, 160}},
        {"top bar", rect({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 50}), {640, 460}, {400, 50}},
        // The pivot picks the reference point between stretched anchors.
        {"stretched, pivot lower left", rect({0, 0}, {1, 1}, {0, 0}, {30, 0}, {-100, 0}), {470, 260}, {300, 200}},
        {"anchored off centre", rect({0.25f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0, -15}, {10, 10}), {540, 345}, {10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef child = engine.CreateObject(c.name, panel);
        // Siblings pile up in the one panel, which is harmless because placement reads only the
        // parent chain. For "lower left corner" the panel's corner (440, 260) plus (10, 20) gives
        // (450, 280); for "anchored off centre" x is 440 + 0.25 * 400 = 540 and y is 360 - 15 =
        // 345.
        child->Rect() = c.rect;
        EXPECT_TRUE(Near(child->WorldPosition(), c.worldPosition));
        EXPECT_TRUE(Near(child->Size(), c.size));
    }
}

TEST_F(ObjectRectTest, OffsetsMeasureFromTheAnchorCornersWhateverThePivot) {
    ObjectRef child = engine.CreateObject("Inset", panel);
    child->Rect().anchorMin = {0, 0};
    child->Rect().anchorMax = {1, 1};
    child->Rect().pivot = {0.25f, 0.75f};
    // The offsets count from the panel's corners: (440 + 10, 260 + 20) is the lower left (450,
    // 280) and (840 - 30, 460 - 40) the upper right (810, 420), hence 360 x 140. The uneven pivot
    // would show up if either sum left it out.
    child->SetOffsets({10, 20}, {-30, -40});
    EXPECT_TRUE(Near(child->OffsetMin(), {10, 20}));
    EXPECT_TRUE(Near(child->OffsetMax(), {-30, -40}));
    EXPECT_TRUE(Near(child->Size(), {360, 140}));
    auto corners = child->WorldCorners();
    EXPECT_TRUE(Near(corners[0], {450, 280}));
    EXPECT_TRUE(Near(corners[2], {810, 420}));

    // SetSize works against the stretch and leaves the pivot where it was.
    Vec2 pivotBefore = child->WorldPosition();
    // The stretch already supplies 400 x 200, so the sizeDelta becomes (-300, -150). The wider
    // panel below then gives 600 - 300 = 300 by 300 - 150 = 150.
    child->SetSize({100, 50});
    EXPECT_TRUE(Near(child->Size(), {100, 50}));
    EXPECT_TRUE(Near(child->WorldPosition(), pivotBefore));
    panel->Rect().sizeDelta = {600, 300};  // the stretch follows the parent, the delta stays
    EXPECT_TRUE(Near(child->Size(), {300, 150}));
}

TEST_F(ObjectRectTest, RotationIsCounterClockwiseAndScaleAndRotationCarryToChildren) {
    panel->Rect().sizeDelta = {100, 100};
    panel->Rect().localRotation = 90;
    panel->Rect().localScale = {2, 2};
    ObjectRef child = engine.CreateObject("Needle", panel);
    child->Rect().anchoredPosition = {10, 0};
    child->Rect().sizeDelta = {20, 10};
    // 10 to the right in the panel's space is 20 up on the canvas.
    EXPECT_TRUE(Near(child->WorldPosition(), {640, 380}));
    // The child's own scale is 1 and its own rotation 0, so both this and the next value come from
    // the panel alone.
    EXPECT_TRUE(Near(child->LossyScale(), {2, 2}));
    EXPECT_FLOAT_EQ(child->WorldRotation(), 90);
    auto corners = child->WorldCorners();
    // From the child's pivot the corner is (-10, -5); doubled that is (-20, -10), and a quarter
    // turn to the left makes it (10, -20), added to (640, 380).
    EXPECT_TRUE(Near(corners[0], {650, 360}));  // its own lower left, turned a quarter left
    EXPECT_TRUE(Near(corners[2], {630, 400}));
    // The needle spans 40 up and down and 20 across on the canvas.
    EXPECT_TRUE(child->ContainsPoint({649, 380}));
    EXPECT_FALSE(child->ContainsPoint({651, 380}));
    EXPECT_TRUE(child->ContainsPoint({640, 399}));
    EXPECT_FALSE(child->ContainsPoint({640, 401}));
}

TEST_F(ObjectRectTest, SetWorldPositionPutsThePivotThereUnderATurnedAndScaledParent) {
    panel->Rect().localRotation = 30;
    panel->Rect().localScale = {0.5f, 2};
    ObjectRef child = engine.CreateObject("Marker", panel);
    child->Rect().anchorMin = {0, 0};
    child->Rect().anchorMax = {1, 0};
    child->Rect().pivot = {0.2f, 0.8f};
    // The setter has to undo the turn and the uneven scale through the parent's inverse, then
    // shift anchoredPosition by what is missing. Stretched anchors and an off-centre pivot make
    // sure that shift starts from the real reference point.
    child->SetWorldPosition({100, 600});
    EXPECT_TRUE(Near(child->WorldPosition(), {100, 600}));
}

TEST_F(ObjectRectTest, RotateAroundMovesOnTheCircleAndAddsTheAngle) {
    ObjectRef hand = engine.CreateObject("Hand");
    hand->Rect().anchoredPosition = {100, 0};  // canvas (740, 360)
    // The offset from the centre is (100, 0); a quarter turn makes it (0, 100), and the second
    // call makes it (-100, 0). The rotation adds up to 180 rather than being set anew.
    hand->RotateAround({640, 360}, 90);
    EXPECT_TRUE(Near(hand->WorldPosition(), {640, 460}));
    EXPECT_FLOAT_EQ(hand->Rect().localRotation, 90);
    hand->RotateAround({640, 360}, 90);
    EXPECT_TRUE(Near(hand->WorldPosition(), {540, 360}));
    EXPECT_FLOAT_EQ(hand->Rect().localRotation, 180);

    // Under a turned parent the circle is still on the canvas.
    panel->Rect().localRotation = 45;
    ObjectRef child = engine.CreateObject("Spoke", panel);
    child->SetWorldPosition({700, 360});
    // The offset (60, 0) turned by -90 is (0, -60), which gives (640, 300). The world rotation is
    // the panel's 45 plus the child's -90.
    child->RotateAround({640, 360}, -90);
    EXPECT_TRUE(Near(child->WorldPosition(), {640, 300}));
    EXPECT_FLOAT_EQ(child->WorldRotation(), -45);
}

TEST_F(ObjectRectTest, AnObjectScaledToNothingContainsNoPoint) {
    // A button that pops in from scale 0 must not catch clicks while it is invisible.
    ObjectRef pop = engine.CreateObject("Pop");
    pop->Rect().localScale = {0, 0};
    ObjectRef inside = engine.CreateObject("Inside", pop);
    // Inverse() answers a flat matrix with the identity, which would read (10, 10) and (-40, 30)
    // as local points inside the 100 x 100 rect, whose sides run from -50 to 50. ContainsPoint
    // must therefore test the determinant first.
    for (Vec2 point : {Vec2{640, 360}, Vec2{10, 10}, Vec2{-40, 30}}) {
        EXPECT_FALSE(pop->ContainsPoint(point)) << point.x << ", " << point.y;
        // This child has a scale of 1 itself, but the parent's zero carries into its world matrix,
        // so it has no area either.
        EXPECT_FALSE(inside->ContainsPoint(point)) << point.x << ", " << point.y;
    }
    pop->Rect().localScale = {1, 0};  // flat is as empty as nothing
    EXPECT_FALSE(pop->ContainsPoint({10, 10}));
}

// ---- handles ----

TEST(ObjectHandleTest, HandlesReadAsNoneAfterTheFrameOfRemovalAndAReusedSlotDoesNotReviveThem) {
    Engine engine;
    ObjectRef card = engine.CreateObject("Card");
    card->Add<Text>().text = "A";
    Ref<Text> label(card);
    ObjectRef copyOfHandle = card;
    // Removal takes effect at the end of the frame. Until the step below, both the object and its
    // component can still be read through their handles.
    engine.Remove(card);
    ASSERT_TRUE(card);  // still there until the frame ends
    EXPECT_EQ(label->text, "A");
    engine.Step(0.02f);
    EXPECT_TRUE(card.IsNone());
    EXPECT_TRUE(copyOfHandle.IsNone());
    EXPECT_TRUE(label.IsNone());
    // A stale handle compares equal to an empty one, so code can test for none without knowing
    // whether the handle was ever set.
    EXPECT_TRUE(card == ObjectRef{});
    // Using a stale handle throws instead of giving a dangling reference. The cast to void only
    // discards the value.
    EXPECT_THROW((void)card->Name(), NoneReference);
    EXPECT_THROW((void)label->text, NoneReference);

    ObjectRef next = engine.CreateObject("Next");
    next->Add<Text>();
    // An assertion rather than an expectation: unless the slot is really reused, the checks after
    // it prove nothing. The index is the same, so something besides the index must tell the old
    // handle from the new one.
    ASSERT_EQ(next.Index(), card.Index());  // the freed slot is the one reused
    EXPECT_TRUE(card.IsNone());
    EXPECT_TRUE(label.IsNone());
    EXPECT_FALSE(card == next);
}

TEST(ObjectHandleTest, AComponentHandleIsNoneWithoutThatComponent) {
    Engine engine;
    ObjectRef o = engine.CreateObject("Plain");
    Ref<Button> button(o);
    EXPECT_TRUE(button.IsNone());
    EXPECT_THROW((void)button->interactable, NoneReference);
    // The handle was made before the component existed. It looks the component up at each use, so
    // it turns valid on Add and none again on Remove without being made anew.
    o->Add<Button>();
    EXPECT_TRUE(button);
    EXPECT_EQ(button.GetObject(), o);
    o->Remove<Button>();
    EXPECT_TRUE(button.IsNone());
    EXPECT_TRUE(ObjectRef{}.IsNone());
    EXPECT_THROW((void)*ObjectRef{}, NoneReference);
}

// ---- look-ups ----

class ObjectFindTest : public ::testing::Test {
protected:
    ObjectFindTest() {
        // EXPECT is used because ASSERT returns from the function on failure, which a constructor
        // can't do. The name Bar occurs four times, under shown and hidden parents, so that a
        // query shows which one the search prefers.
        EXPECT_TRUE(LoadSceneText(engine, "Find", R"({"objects": [
            {"name": "Canvas", "children": [
              {"name": "Hud", "children": [
                {"name": "TimerIcon", "tag": "Icon", "children": [{"name": "Bar"}]}]},
              {"name": "Hidden", "active": false, "children": [
                {"name": "TimerIcon", "tag": "Icon", "children": [{"name": "Bar"}]}]},
              {"name": "Menu", "children": [
                {"name": "Bar", "tag": "Icon"},
                {"name": "Star", "tag": "Icon", "active": false}]}]},
            {"name": "Popup", "children": [{"name": "Bar", "tag": "Icon"}]}]})"));
    }
    // A missing object becomes text as well, so a failed look-up is reported as a wrong path
    // instead of throwing through an empty handle.
    std::string PathOf(ObjectRef ref) const { return ref ? ref->Path() : std::string("(none)"); }
    Engine engine;
};

TEST_F(ObjectFindTest, EngineFindSeesShownObjectsAndMatchesAPathAtAnyDepth) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bar", "Canvas/Hud/TimerIcon/Bar"},  // the first shown one in tree order
        {"TimerIcon/Bar", "Canvas/Hud/TimerIcon/Bar"},
        {"Hud/TimerIcon/Bar", "Canvas/Hud/TimerIcon/Bar"},
        {"Menu/Bar", "Canvas/Menu/Bar"},
        {"/Canvas/Menu/Bar", "Canvas/Menu/Bar"},
        {"/Popup/Bar", "Popup/Bar"},
        {"Popup/Bar", "Popup/Bar"},
        {"/TimerIcon/Bar", "(none)"},  // anchored: TimerIcon is no root
        {"Canvas/Bar", "(none)"},      // every step of the path is a direct parent
        {"Hidden", "(none)"},
        {"Hidden/TimerIcon", "(none)"},
        {"Star", "(none)"},
        {"NoSuch", "(none)"},
        {"", "(none)"},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(PathOf(engine.Find(query)), expected) << "Find(\"" << query << "\")";
    }
    // Hiding Hud hides everything below it, though the own flags there stay set. The next shown
    // Bar in tree order is then the one under Menu.
    engine.Find("Canvas/Hud")->SetActive(false);
    EXPECT_EQ(PathOf(engine.Find("TimerIcon/Bar")), "(none)");
    EXPECT_EQ(PathOf(engine.Find("Bar")), "Canvas/Menu/Bar");
}

// A scene read without starting it (the content check) is looked up the same way, among its
// own objects only, while the current scene goes on being found by Find.
TEST_F(ObjectFindTest, FindStagedLooksAmongTheStagedSceneAlone) {
    engine.GetResources().AddSceneText("Next", R"({"objects": [
        {"name": "Grid", "children": [{"name": "Letter"}, {"name": "Bar", "active": false}]}]})");
    World& world = engine.GetWorld();
    // Staging begins before BuildScene, so the objects built go to the staged set and not to the
    // current scene. The checks run in both directions: neither look-up finds what belongs to the
    // other.
    world.BeginStaging();
    BuildScene(engine, "Next");
    auto staged = [&](const char* query) {
        Object* o = world.FindStaged(query);
        return o ? o->Path() : std::string("(none)");
    };
    EXPECT_EQ(staged("Grid/Letter"), "Grid/Letter");
    EXPECT_EQ(staged("/Grid/Letter"), "Grid/Letter");
    // Two reasons make this none: the staged Bar has its own flag off, and the shown one under
    // Canvas is in the other set.
    EXPECT_EQ(staged("Bar"), "(none)");         // hidden, and the current scene's is not looked at
    EXPECT_EQ(staged("Popup/Bar"), "(none)");
    EXPECT_EQ(PathOf(engine.Find("Letter")), "(none)");
    EXPECT_EQ(PathOf(engine.Find("Popup/Bar")), "Popup/Bar");
    // Ends the staging begun above, after the last use of the objects it holds.
    world.DiscardStaged();
}

TEST_F(ObjectFindTest, ObjectFindLooksBelowTheObjectShownOrHidden) {
    // Find on the engine gets the start, which is shown; from there Object::Find ignores the
    // active flags, so Hidden and Star are reachable although the engine would not return them.
    ObjectRef canvas = engine.Find("Canvas");
    auto below = [&](const char* path) {
        Object* o = canvas->Find(path);
        return o ? o->Path() : std::string("(none)");
    };
    EXPECT_EQ(below("Hidden/TimerIcon/Bar"), "Canvas/Hidden/TimerIcon/Bar");
    EXPECT_EQ(below("Menu/Star"), "Canvas/Menu/Star");
    EXPECT_EQ(below("Hud"), "Canvas/Hud");
    EXPECT_EQ(below("Bar"), "(none)");  // only direct children by name, no search at depth
    EXPECT_EQ(below("Menu/Nope"), "(none)");
    EXPECT_EQ(below(""), "(none)");
}

TEST_F(ObjectFindTest, TagLookUpsFindShownObjectsInTreeOrder) {
    auto paths = [&] {
        std::vector<std::string> out;
        for (ObjectRef r : engine.FindAllWithTag("Icon")) out.push_back(r->Path());
        return out;
    };
    EXPECT_THAT(paths(), ElementsAre("Canvas/Hud/TimerIcon", "Canvas/Menu/Bar", "Popup/Bar"));
    EXPECT_EQ(PathOf(engine.FindWithTag("Icon")), "Canvas/Hud/TimerIcon");
    // With Hud hidden its TimerIcon drops out, and moving Popup to the front of the roots puts its
    // Bar before Menu's. The result must follow the present tree order, not the order of creation.
    engine.Find("Canvas/Hud")->SetActive(false);
    engine.Find("Popup")->SetSiblingIndex(0);
    EXPECT_THAT(paths(), ElementsAre("Popup/Bar", "Canvas/Menu/Bar"));
    EXPECT_EQ(PathOf(engine.FindWithTag("Icon")), "Popup/Bar");
    // Handles to the object stay valid until the frame ends, but tag look-ups leave it out from
    // the moment it is marked for removal.
    engine.Remove(engine.Find("Popup/Bar"));  // going at the end of the frame: no longer found
    EXPECT_THAT(paths(), ElementsAre("Canvas/Menu/Bar"));
    EXPECT_TRUE(engine.FindAllWithTag("Nothing").empty());
    EXPECT_FALSE(engine.FindWithTag("Nothing"));
}

// ---- tree ----

std::vector<std::string> ChildNames(const Object& o) {
    std::vector<std::string> names;
    for (const Object* c : o.Children()) names.push_back(c->Name());
    return names;
}

// One move between parents. newParent is the rect of the object "To", which takes the child only
// when toRoot is false; oldParentScale is the scale of the parent it leaves.
struct ReparentCase {
    const char* name;
    bool toRoot;
    RectTransform newParent;
    Vec2 childScale;
    float childRotation;
    Vec2 oldParentScale;
};

TEST(ObjectTreeTest, SetParentKeepsThePlaceOnScreenByDefault) {
    auto parentRect = [](Vec2 position, float rotation, Vec2 scale) {
        RectTransform r;
        r.anchoredPosition = position;
        r.localRotation = rotation;
        r.localScale = scale;
        r.sizeDelta = {300, 120};
        r.pivot = {0.3f, 0.6f};
        return r;
    };
    const ReparentCase cases[] = {
        {"moved only", false, parentRect({100, 50}, 0, {1, 1}), {1, 1}, 0, {1.5f, 1.5f}},
        {"turned and scaled", false, parentRect({-80, 40}, -35, {2, 2}), {1, 0.5f}, 10, {1.5f, 1.5f}},
        {"to the root", true, {}, {0.5f, 2}, 25, {1.5f, 1.5f}},
        {"mirrored child", false, parentRect({100, 50}, 15, {0.5f, 0.5f}), {-1, 1}, 20, {1.5f, 1.5f}},
        {"mirrored new parent", false, parentRect({0, -60}, 30, {-1, 1}), {1, 1}, 40, {1.5f, 1.5f}},
        {"out of a mirrored parent", true, {}, {1, 1}, 40, {1.5f, -1.5f}},
    };
    // Both parents scale their two axes by the same amount, apart from the sign, because an uneven
    // scale around a turned child makes a skew that no rect can hold. For "mirrored new parent"
    // the child's world turn is 20 + 40 = 60; less the parent's 30 that leaves 30, and the mirror
    // makes it a local -30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        ObjectRef from = engine.CreateObject("From");
        from->Rect() = parentRect({-200, 100}, 20, c.oldParentScale);
        ObjectRef child = engine.CreateObject("Child", from);
        child->Rect().anchoredPosition = {30, -10};
        child->Rect().sizeDelta = {80, 40};
        child->Rect().pivot = {0.25f, 0.75f};
        child->Rect().localScale = c.childScale;
        child->Rect().localRotation = c.childRotation;
        ObjectRef to = engine.CreateObject("To");
        to->Rect() = c.newParent;
        // Taken before the move, as the child's canvas place is computed from whichever parent it
        // has at the time.
        auto before = child->WorldCorners();
        child->SetParent(c.toRoot ? nullptr : to.Get());
        EXPECT_EQ(child->Parent(), c.toRoot ? nullptr : to.Get());
        // Four corners in a fixed order cover position, turn, size and mirroring together; the
        // pivot alone would stay put even if the child came out flipped.
        EXPECT_TRUE(SameCorners(child->WorldCorners(), before));
    }
}

TEST(ObjectTreeTest, SetParentWithoutKeepingThePlaceKeepsTheLocalValues) {
    Engine engine;
    ObjectRef from = engine.CreateObject("From");
    from->Rect().anchoredPosition = {-100, 0};
    ObjectRef to = engine.CreateObject("To");
    to->Rect().localScale = {3, 3};
    ObjectRef child = engine.CreateObject("Child", from);
    child->Rect().anchoredPosition = {10, 5};
    child->SetParent(to.Get(), false);
    EXPECT_TRUE(Near(child->Rect().anchoredPosition, {10, 5}));
    EXPECT_TRUE(Near(child->Rect().localScale, {1, 1}));
    // The local (10, 5) is now scaled by 3 from To's centre: 640 + 30 = 670 and 360 + 15 = 375.
    // From's shift of -100 no longer counts.
    EXPECT_TRUE(Near(child->WorldPosition(), {670, 375}));
}

TEST(ObjectTreeTest, SiblingMovesReorderTheChildren) {
    Engine engine;
    ObjectRef row = engine.CreateObject("Row");
    for (const char* n : {"A", "B", "C", "D"}) engine.CreateObject(n, row);
    // Plain pointers are taken once by position, so they keep naming the same objects while the
    // indexes change under them.
    Object* a = row->Child(0);
    Object* d = row->Child(3);
    d->SetAsFirstSibling();
    EXPECT_THAT(ChildNames(*row), ElementsAre("D", "A", "B", "C"));
    a->SetAsLastSibling();
    EXPECT_THAT(ChildNames(*row), ElementsAre("D", "B", "C", "A"));
    // Before this call A is last. Taking it out leaves D, B, C, and index 1 in that shorter list
    // is right after D.
    a->SetSiblingIndex(1);
    EXPECT_THAT(ChildNames(*row), ElementsAre("D", "A", "B", "C"));
    EXPECT_EQ(a->SiblingIndex(), 1);
    a->SetSiblingIndex(99);  // beyond the end: last
    EXPECT_THAT(ChildNames(*row), ElementsAre("D", "B", "C", "A"));
    a->SetSiblingIndex(-5);  // before the start: first
    EXPECT_THAT(ChildNames(*row), ElementsAre("A", "D", "B", "C"));
    // SetParent returns early for an unchanged parent, after moving the child to the end; its rect
    // is left alone.
    d->SetParent(row.Get());  // the same parent again: to the end
    EXPECT_THAT(ChildNames(*row), ElementsAre("A", "B", "C", "D"));
    EXPECT_EQ(row->Child(4), nullptr);
    EXPECT_EQ(row->Child(-1), nullptr);

    // Roots of the scene move the same way.
    ObjectRef other = engine.CreateObject("Other");
    // Row was created first and so led the roots. Roots have no parent list, so the same calls
    // work on the list the world keeps, and Row slides to index 1.
    other->SetAsFirstSibling();
    EXPECT_EQ(engine.GetWorld().SceneRoots().front(), other.Get());
    EXPECT_EQ(row->SiblingIndex(), 1);
}

TEST(ObjectTreeTest, SetParentRefusesToMakeACycle) {
    Engine engine;
    ObjectRef top = engine.CreateObject("Top");
    ObjectRef mid = engine.CreateObject("Mid", top);
    ObjectRef low = engine.CreateObject("Low", mid);
    // Low is two levels below Top, so a check of direct children would miss this loop. Both
    // refused calls return quietly and leave the links as they were, which the lines below confirm
    // from each end.
    top->SetParent(low.Get());
    top->SetParent(top.Get());
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_EQ(low->Parent(), mid.Get());
    EXPECT_TRUE(low->IsDescendantOf(top.Get()));
    EXPECT_FALSE(top->IsDescendantOf(low.Get()));
    EXPECT_EQ(low->Path(), "Top/Mid/Low");
}

// Counts the delayed calls that reach it; keeps its object across loads when told to.
class Keeper : public Script {
public:
    static const ScriptType& Type();
    bool survive = false;
    int pings = 0;
    // Reads survive, so the scene's field values must already be in place when this hook runs.
    // Marking the object here makes it a survivor before a test looks at it.
    void OnCreate() override {
        if (survive) GetEngine().KeepAcrossScenes(Self());
    }
    void Ping() { ++pings; }
};

const ScriptType& Keeper::Type() {
    // A static local gives one ScriptType for the whole run, which matters because
    // GetScript<Keeper>() finds the script by that object's address. "survive" and "Ping" are the
    // names that scene text and Invoke use.
    static const ScriptType t =
        ScriptClass<Keeper>("Keeper").Field("survive", &Keeper::survive).Op("Ping", &Keeper::Ping).Build();
    return t;
}

class SurvivorTreeTest : public ::testing::Test {
protected:
    SurvivorTreeTest() {
        // Registered before the load, since the scene text refers to the type by name. Only Music
        // sets survive; Local and Inner carry the same script with the flag off, so they normally
        // end with the scene.
        engine.Scripts().Add(Keeper::Type());
        engine.GetResources().AddSceneText("One", R"({"objects": [
            {"name": "Music", "scripts": [{"type": "Keeper", "fields": {"survive": true}}],
             "children": [{"name": "Note"}]},
            {"name": "Local", "scripts": [{"type": "Keeper"}],
             "children": [{"name": "Inner", "scripts": [{"type": "Keeper"}]}]}]})");
        engine.GetResources().AddSceneText("Two", R"({"objects": [{"name": "Other"}]})");
        EXPECT_TRUE(engine.LoadSceneNow("One"));
    }
    void LoadAndStep(const char* scene) {
        engine.LoadScene(scene);
        // The load is carried out in the step, so the scene's name is checked after it and not
        // straight after LoadScene.
        engine.Step(0.02f);
        EXPECT_EQ(engine.SceneName(), scene);
    }
    Engine engine;
};

TEST_F(SurvivorTreeTest, AnObjectMovedUnderASurvivorSurvivesWithItsDelayedCalls) {
    ObjectRef music = engine.Find("Music");
    ObjectRef local = engine.Find("Local");
    local->SetParent(music.Get());
    // The call is still pending when the scene changes. One ping afterwards shows that it neither
    // was dropped with the old scene nor ran twice.
    local->GetScript<Keeper>()->Invoke("Ping", 0.1f);
    LoadAndStep("Two");
    ASSERT_TRUE(local);
    StepFrames(engine, 10);
    EXPECT_EQ(local->GetScript<Keeper>()->pings, 1);
    // Taken out again it is a root that still survives, not a root of the new scene.
    local->SetParent(nullptr);
    // Loading One again builds a second Local, but the handle still names the first. It stays
    // because SetParent with null does not touch the survival flag that Music passed on.
    LoadAndStep("One");
    EXPECT_TRUE(local);
}

TEST_F(SurvivorTreeTest, ASurvivorsChildMovedIntoTheSceneEndsWithTheScene) {
    ObjectRef music = engine.Find("Music");
    ObjectRef note = engine.Find("Music/Note");
    ASSERT_TRUE(note);
    // The detour through Local is needed: moving straight to the root would keep the flag
    // inherited from Music, whereas a parent that does not survive overwrites it with false.
    note->SetParent(engine.Find("Local").Get());
    note->SetParent(nullptr);
    LoadAndStep("Two");
    EXPECT_TRUE(music);
    EXPECT_FALSE(note);
}

TEST_F(SurvivorTreeTest, AnObjectCreatedUnderASurvivorSurvivesWithItsDelayedCalls) {
    ObjectRef made = engine.CreateObject("Made", engine.Find("Music"));
    Keeper& keeper = made->AddScript<Keeper>();
    keeper.Invoke("Ping", 0.1f);
    LoadAndStep("Two");
    // The reference keeper points into a script owned by this object, so the test stops here if
    // the object is gone rather than read freed memory.
    ASSERT_TRUE(made);
    StepFrames(engine, 10);
    EXPECT_EQ(keeper.pings, 1);
}

TEST_F(SurvivorTreeTest, ACopyPlacedUnderASurvivorSurvivesDownToItsChildren) {
    // Local itself does not survive; the copy takes that from its new parent. The checks go
    // through Inner, one level down, to show that the flag reaches the whole copied subtree.
    ObjectRef copy = engine.Copy(engine.Find("Local"), engine.Find("Music"));
    ObjectRef inner = copy->Find("Inner")->Ref();
    inner->GetScript<Keeper>()->Invoke("Ping", 0.1f);
    LoadAndStep("Two");
    ASSERT_TRUE(inner);
    StepFrames(engine, 10);
    EXPECT_EQ(inner->GetScript<Keeper>()->pings, 1);
    // Out of the copy and out of Music, Inner has only its own flag left to keep it through the
    // next load.
    inner->SetParent(nullptr);
    LoadAndStep("One");
    EXPECT_TRUE(inner);
}

// ---- copies ----

struct Pair {
    // A handle inside a record that a script holds by pointer: copying must follow the pointer to
    // redirect it.
    ObjectRef card;
    std::string word;
    static const RecordType<Pair>& Record();
};

const RecordType<Pair>& Pair::Record() {
    static const auto t = RecordType<Pair>("pair").Field("card", &Pair::card).Field("word", &Pair::word);
    return t;
}

// A tile that knows itself, its label and its board, as the matching game's tiles do.
class Tile : public Script {
public:
    static const ScriptType& Type();
    ObjectRef self;
    ObjectRef board;
    Ref<Text> label;
    std::vector<ObjectRef> marks;
    std::shared_ptr<Pair> pair;
    std::vector<ObjectRef> chosen;  // what clicks passed, not a field
    void Chosen(ObjectRef tile) { chosen.push_back(tile); }
};

const ScriptType& Tile::Type() {
    // The fields listed here cover a plain handle, a component handle, a list and a record, each
    // of which a copy has to redirect in its own way. chosen is left out, so a copy starts with an
    // empty list.
    static const ScriptType t = ScriptClass<Tile>("Tile")
                                    .Field("self", &Tile::self)
                                    .Field("board", &Tile::board)
                                    .Field("label", &Tile::label)
                                    .Field("marks", &Tile::marks)
                                    .Field("pair", &Tile::pair)
                                    .Op("Chosen", &Tile::Chosen)
                                    .Build();
    return t;
}

class ObjectCopyTest : public ::testing::Test {
protected:
    ObjectCopyTest() {
        engine.Scripts().Add(Tile::Type());
        engine.Scripts().Add(Recorder::Type());
        // The tile refers to itself, its child and its parent, so some targets lie inside the
        // copied subtree and one outside. The null in marks checks that an empty entry keeps its
        // place in the list.
        EXPECT_TRUE(LoadSceneText(engine, "Board", R"({"objects": [
            {"name": "Board", "children": [
              {"name": "Tile", "tag": "Tile", "rect": {"position": [-50, 0]}, "image": {},
               "button": {"onClick": [{"target": "Board/Tile", "script": "Tile", "op": "Chosen",
                                       "arg": "Board/Tile"}]},
               "scripts": [{"type": "Tile", "fields": {
                   "self": "Board/Tile", "board": "Board", "label": "Board/Tile/Label",
                   "marks": ["Board/Tile/Label", "Board", null],
                   "pair": {"card": "Board/Tile", "word": "kucing"}}}],
               "children": [{"name": "Label", "text": {"text": "A", "fontSize": 40}}]}]},
            {"name": "Card", "scripts": [{"type": "Recorder", "fields": {"label": "C", "recordFrames": true}}]},
            {"name": "HiddenCard", "active": false,
             "scripts": [{"type": "Recorder", "fields": {"label": "H"}}]}]})"));
        board = engine.Find("Board");
        tile = engine.Find("Board/Tile");
    }
    Engine engine;
    ObjectRef board, tile;
};

TEST_F(ObjectCopyTest, HandlesInsideTheCopiedSubtreePointIntoTheCopyAndOthersStay) {
    ObjectRef copy = engine.Copy(tile, board);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, tile);
    // Looked up below the copy, because a search by path from the root would meet the original's
    // Label first.
    ObjectRef copyLabel = copy->Find("Label")->Ref();
    EXPECT_EQ(copy->Parent(), board.Get());
    EXPECT_EQ(copy->Tag(), "Tile");
    EXPECT_TRUE(Near(copy->Rect().anchoredPosition, {-50, 0}));
    EXPECT_EQ(copyLabel->Get<Text>()->text, "A");
    EXPECT_FLOAT_EQ(copyLabel->Get<Text>()->fontSize, 40);

    const Tile* original = tile->GetScript<Tile>();
    const Tile* script = copy->GetScript<Tile>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->self, copy);
    EXPECT_EQ(script->label.GetObject(), copyLabel);
    EXPECT_EQ(script->board, board);
    // The label is inside the subtree and is swapped for its copy, the board is outside and stays,
    // and the empty handle stays empty, all in the original order.
    EXPECT_THAT(script->marks, ElementsAre(copyLabel, board, ObjectRef{}));
    ASSERT_TRUE(script->pair);
    // Were the record shared, redirecting its card to the copy would change the original's card as
    // well, which the check on the original further down would catch.
    EXPECT_NE(script->pair, original->pair);  // its own record, not the original's
    EXPECT_EQ(script->pair->card, copy);
    EXPECT_EQ(script->pair->word, "kucing");
    // The original is untouched.
    EXPECT_EQ(original->self, tile);
    EXPECT_EQ(original->pair->card, tile);

    // The copy's button calls the copy's script and passes the copy.
    copy->Get<Button>()->Click(engine.GetLog());
    EXPECT_THAT(script->chosen, ElementsAre(copy));
    EXPECT_TRUE(original->chosen.empty());
    tile->Get<Button>()->Click(engine.GetLog());
    EXPECT_THAT(original->chosen, ElementsAre(tile));
}

TEST_F(ObjectCopyTest, AShownCopyWakesAtOnceAndStartsBeforeItsNextFrame) {
    // Loading the scene has already written the first card's own create and enable lines, so the
    // journal is emptied to leave only what the copy causes.
    JournalOf(engine).clear();
    ObjectRef copy = engine.Copy(engine.Find("Card"));
    EXPECT_THAT(JournalOf(engine), ElementsAre("C.create", "C.enable"));  // the label came along
    // Renamed so that the copy's lines can be told from the original's. The start hook uses the
    // new label, which shows that it had not run before the step.
    copy->GetScript<Recorder>()->label = "K";
    JournalOf(engine).clear();
    engine.Step(0.02f);
    EXPECT_THAT(JournalOf(engine), ElementsAre("K.start", "C.frame", "K.frame"));
}

TEST_F(ObjectCopyTest, TheCopyOfAHiddenObjectStartsHiddenAndAsleep) {
    // The engine's Find skips hidden objects, so this one is taken as the last root, and the name
    // check guards against a change in the scene text.
    Object* hidden = engine.GetWorld().SceneRoots().back();
    ASSERT_EQ(hidden->Name(), "HiddenCard");
    JournalOf(engine).clear();
    ObjectRef copy = engine.Copy(hidden->Ref());
    EXPECT_FALSE(copy->ActiveSelf());
    // With its own flag off the copy gets no create hook, and the two frames below must not wake
    // it either. SetActive then runs create and enable in that order.
    EXPECT_FALSE(copy->GetScript<Recorder>()->Created());
    StepFrames(engine, 2);
    EXPECT_THAT(JournalOf(engine), Not(Contains(StartsWith("H."))));
    JournalOf(engine).clear();
    copy->SetActive(true);
    EXPECT_THAT(JournalOf(engine), ElementsAre("H.create", "H.enable"));
}

TEST_F(ObjectCopyTest, ACopyUnderAHiddenParentWakesWhenTheParentIsShown) {
    ObjectRef shelf = engine.CreateObject("Shelf");
    shelf->SetActive(false);
    JournalOf(engine).clear();
    ObjectRef copy = engine.Copy(engine.Find("Card"), shelf);
    // The copy keeps its own flag, but the hidden shelf decides whether it is shown. Its hooks
    // wait for that, so showing the shelf wakes a script whose own object was not touched.
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_FALSE(copy->ActiveInHierarchy());
    EXPECT_TRUE(JournalOf(engine).empty());
    shelf->SetActive(true);
    EXPECT_THAT(JournalOf(engine), ElementsAre("C.create", "C.enable"));
}

TEST_F(ObjectCopyTest, RunTimeListenersStayWithTheOriginal) {
    // Scripts add their listeners as they wake, so a copy that carried them would answer a click
    // twice, once on behalf of the original.
    int originalClicks = 0;
    tile->Get<Button>()->AddListener([&] { ++originalClicks; });
    ObjectRef slider = engine.CreateObject("Volume");
    int originalMoves = 0;
    slider->Add<Slider>().AddListener([&](float) { ++originalMoves; });

    ObjectRef copy = engine.Copy(tile, board);
    EXPECT_EQ(copy->Get<Button>()->RuntimeListenerCount(), 0u);
    // The action from the scene is data and comes along, while the listener added above does not.
    // One click on the copy therefore adds one entry to its own list and leaves originalClicks at
    // 0.
    EXPECT_EQ(copy->Get<Button>()->onClick.size(), 1u);
    copy->Get<Button>()->Click(engine.GetLog());
    EXPECT_EQ(originalClicks, 0);
    EXPECT_EQ(copy->GetScript<Tile>()->chosen.size(), 1u);

    ObjectRef sliderCopy = engine.Copy(slider);
    // The slider follows the same rule: a value set on the copy must not reach the function
    // registered on the original.
    sliderCopy->Get<Slider>()->SetValue(0.5f, engine.GetLog());
    EXPECT_EQ(originalMoves, 0);
}

}  // namespace
}  // namespace core
