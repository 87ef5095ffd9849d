// Input as scripts read it: edges of buttons, keys and the pointer that hold for exactly the frame
// they happened in, smoothed and raw axes, the touch count, and the engine's latch each frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/testing/EngineFixture.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;

// What a script saw of one button or key in one frame: "d" down, "h" held, "u" up.
std::string Seen(bool down, bool held, bool up) {
    return std::string(down ? "d" : "-") + (held ? "h" : "-") + (up ? "u" : "-");
}

struct EdgeCase {
    const char* name;
    std::vector<std::string> frames;  // events fed before each frame: P press, R release
    std::vector<std::string> seen;
};

TEST(InputTest, ButtonAndKeyEdgesHoldForTheFrameTheyHappenedIn) {
    const EdgeCase cases[] = {
        {"press, hold, release", {"P", "", "R", ""}, {"dh-", "-h-", "--u", "---"}},
        {"press and release within one frame", {"PR", ""}, {"dhu", "---"}},
        {"released and pressed again within one frame", {"P", "RP", ""}, {"dh-", "dhu", "-h-"}},
        {"a repeated press while held is no new press", {"P", "P", "PP", "R"}, {"dh-", "-h-", "-h-", "--u"}},
        {"pressed, released, pressed within one frame", {"PRP", ""}, {"dhu", "-h-"}},
    };
    struct Device {
        const char* name;
        std::function<void(Input&, bool press)> feed;
        std::function<std::string(const Input&)> read;
    };
    const Device devices[] = {
        {"button",
         [](Input& in, bool press) { press ? in.PressButton("Jump") : in.ReleaseButton("Jump"); },
         [](const Input& in) { return Seen(in.GetButtonDown("Jump"), in.GetButton("Jump"), in.GetButtonUp("Jump")); }},
        {"key",
         [](Input& in, bool press) { press ? in.PressKey("space") : in.ReleaseKey("space"); },
         [](const Input& in) { return Seen(in.GetKeyDown("space"), in.GetKey("space"), in.GetKeyUp("space")); }},
    };
    for (const auto& device : devices) {
        for (const auto& c : cases) {
            Input input;
            std::vector<std::string> seen;
            for (const auto& events : c.frames) {
                for (char e : events) device.feed(input, e == 'P');
                input.BeginFrame(0.02f);
                seen.push_back(device.read(input));
            }
            EXPECT_EQ(seen, c.seen) << device.name << ": " << c.name;
        }
    }
}

TEST(InputTest, ThePointerGivesMouseEdgesItsPositionAndTheFramesEventsInOrder) {
    Input input;
    input.PointerDown({10, 20});
    input.BeginFrame(0.02f);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonDown(1));
    EXPECT_EQ(input.MousePosition(), (Vec2{10, 20}));

    input.PointerMove({30, 40});
    input.BeginFrame(0.02f);
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_EQ(input.MousePosition(), (Vec2{30, 40}));

    input.PointerUp({35, 45});
    input.PointerDown({50, 60});
    input.PointerUp({55, 65});
    input.BeginFrame(0.02f);
    std::vector<std::string> events;
    for (const auto& e : input.PointerEvents()) {
        const char* kind = e.kind == PointerEvent::Kind::Down ? "down" : e.kind == PointerEvent::Kind::Up ? "up" : "move";
        events.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(e.position.x)));
    }
    EXPECT_THAT(events, ElementsAre("up 35", "down 50", "up 55"));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.MousePosition(), (Vec2{55, 65}));

    input.BeginFrame(0.02f);
    EXPECT_TRUE(input.PointerEvents().empty());
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
}

TEST(InputTest, ASmoothedAxisFollowsItsRawValueAtThreeUnitsASecond) {
    Input input;
    struct Step {
        float raw;  // fed before the frame; NAN: nothing fed
        float dt;
        float smooth;
    };
    const float none = NAN;
    const Step steps[] = {
        {1, 0.1f, 0.3f},     {none, 0.1f, 0.6f},  {none, 0.2f, 1.0f},  // then held at the raw value
        {none, 0.1f, 1.0f},  {-1, 0.1f, -0.3f},   // turning round starts from rest
        {0, 0.05f, -0.15f},  {none, 0.1f, 0.0f},  {0.5f, 1.0f, 0.5f},
        {5, 0.0f, 0.5f},     // raw values are kept to [-1, 1]; no time, no change
    };
    for (const auto& s : steps) {
        if (!std::isnan(s.raw)) input.SetAxis("Horizontal", s.raw);
        input.BeginFrame(s.dt);
        EXPECT_NEAR(input.GetAxis("Horizontal"), s.smooth, 1e-5f) << "after raw " << s.raw << ", dt " << s.dt;
    }
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
}

TEST(InputTest, WithMultiTouchOffAtMostOneTouchIsCounted) {
    Input input;
    input.SetTouchCount(3);
    input.BeginFrame(0.02f);
    EXPECT_EQ(input.TouchCount(), 3);
    input.multiTouchEnabled = false;  // a script switches it off in the middle of the frame
    EXPECT_EQ(input.TouchCount(), 1);
    input.BeginFrame(0.02f);
    EXPECT_EQ(input.TouchCount(), 1);
    input.SetTouchCount(0);
    input.BeginFrame(0.02f);
    EXPECT_EQ(input.TouchCount(), 0);
    input.multiTouchEnabled = true;
    input.SetTouchCount(2);
    input.BeginFrame(0.02f);
    EXPECT_EQ(input.TouchCount(), 2);
}

// Writes down, frame by frame, whether it saw the space key go down and the smoothed axis.
class KeyWatcher : public Script {
public:
    static const ScriptType& Type();
    std::vector<std::string> frames;
    void OnFrame() override {
        const Input& in = GetEngine().GetInput();
        frames.push_back(std::string(in.GetKeyDown("space") ? "down" : "-") + " " +
                         std::to_string(static_cast<int>(in.GetAxis("Horizontal") * 100 + 0.5f)));
    }
};

const ScriptType& KeyWatcher::Type() {
    static const ScriptType t = ScriptClass<KeyWatcher>("KeyWatcher").Build();
    return t;
}

TEST(InputTest, TheEngineLatchesWhatWasFedSinceTheLastFrameAndSmoothsOverUnscaledTime) {
    Engine engine;
    auto& watcher = engine.CreateObject("Watcher")->AddScript<KeyWatcher>();
    engine.Step(0.1f);  // the first frame runs its scene start
    engine.GetTime().timeScale = 0;  // paused: the menu still answers the keys
    engine.GetInput().PressKey("space");
    engine.GetInput().SetAxis("Horizontal", 1);
    testing::StepFrames(engine, 3, 0.1f);
    EXPECT_THAT(watcher.frames, ElementsAre("- 0", "down 30", "- 60", "- 90"));
}

}  // namespace
}  // namespace core
