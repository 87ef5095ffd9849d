// The scripted input: its line format, the events reaching the engine at their frames, and
// lines streamed in as a run goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/InputScript.hpp"

namespace app {
namespace {

using Kind = InputEvent::Kind;

TEST(InputScriptTest, GoodLinesGiveTheirEvents) {
    struct Case {
        const char* text;
        Kind kind;
        long long frame;
        std::string name;
        core::Vec2 point;
        float value;
        long long frames;
    } cases[] = {
        {R"({"frame": 40, "click": "Canvas/Menu/ButtonKuiz"})", Kind::Click, 40, "Canvas/Menu/ButtonKuiz", {}, 0, 1},
        {R"({"frame": 41, "tap": [640.5, 12]})", Kind::Tap, 41, "", {640.5f, 12}, 0, 1},
        {R"({"tap": [-3, 1e6], "frame": 1})", Kind::Tap, 1, "", {-3, 1e6f}, 0, 1},
        {R"({"frame": 90, "key": "Escape"})", Kind::Key, 90, "Escape", {}, 0, 1},
        {R"({"frame": 95, "button": "Submit"})", Kind::Button, 95, "Submit", {}, 0, 1},
        {R"({"frame": 100, "axis": "Horizontal", "value": -1, "frames": 3})", Kind::Axis, 100, "Horizontal", {}, -1, 3},
        {R"({"frame": 120, "dump": "/tmp/a.json"})", Kind::Dump, 120, "/tmp/a.json", {}, 0, 1},
    };
    for (const auto& c : cases) {
        std::string error;
        auto e = ParseInputLine(c.text, "in", 7, error);
        ASSERT_TRUE(e) << c.text << " -> " << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(e->kind, c.kind) << c.text;
        EXPECT_EQ(e->frame, c.frame) << c.text;
        EXPECT_EQ(e->name, c.name) << c.text;
        EXPECT_EQ(e->point, c.point) << c.text;
        EXPECT_EQ(e->value, c.value) << c.text;
        EXPECT_EQ(e->frames, c.frames) << c.text;
        EXPECT_EQ(e->line, 7);
    }
    std::string error;
    EXPECT_FALSE(ParseInputLine(" \t\r", "in", 1, error));
    EXPECT_EQ(error, "");
}

TEST(InputScriptTest, BadLinesNameTheirLineAndWhatIsWrong) {
    const std::string kinds = R"(needs exactly one of "click", "tap", "key", "button", "axis", "dump")";
    struct Case {
        const char* text;
        std::string error;
    } cases[] = {
        {"not json", "in:3: not a JSON object"},
        {"[1, 2]", "in:3: not a JSON object"},
        {R"({"frame": 1, "tap": [1, 2], "fingers": 2})", R"(in:3: unknown field "fingers")"},
        {R"({"frame": 1, "Click": "A"})", R"(in:3: unknown field "Click")"},
        {R"({"click": "A"})", R"(in:3: needs "frame", a whole number from 1)"},
        {R"({"frame": 0, "key": "Escape"})", R"(in:3: needs "frame", a whole number from 1)"},
        {R"({"frame": 2.5, "key": "Escape"})", R"(in:3: needs "frame", a whole number from 1)"},
        {R"({"frame": 2})", "in:3: " + kinds},
        {R"({"frame": 2, "key": "Escape", "tap": [1, 2]})", "in:3: " + kinds},
        {R"({"frame": 2, "tap": [1]})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, 2, 3]})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, "2"]})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": {"x": 1, "y": 2}})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, 1e300]})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": "640,360"})", R"(in:3: "tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "dump": ""})", R"(in:3: "dump" needs a file name)"},
        {R"({"frame": 2, "dump": 1})", R"(in:3: "dump" needs a file name)"},
        {R"({"frame": 2, "click": ""})", R"(in:3: "click" needs a name)"},
        {R"({"frame": 2, "tap": [1, 2], "frames": 3})", R"(in:3: "frames" goes only with "axis")"},
        {R"({"frame": 2, "key": "A", "value": 1})", R"(in:3: "value" goes only with "axis")"},
        {R"({"frame": 2, "axis": "Horizontal"})", R"(in:3: an axis needs a "value")"},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 0})", R"(in:3: "frames" needs a whole number from 1)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseInputLine(c.text, "in", 3, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // A whole script names the line in its file.
    std::string error;
    InputScript::Parse("{\"frame\": 1, \"click\": \"A\"}\n\nnot json", "in.jsonl", error);
    EXPECT_EQ(error, "in.jsonl:3: not a JSON object");
}

// A button in the lower left quarter of the default 1280x720 canvas: canvas units 190..290 by
// 110..210 (y up), so canvas pixels 190..290 by 510..610 (y down).
struct ScriptedEngine : ::testing::Test {
    core::Engine engine;
    Keyboard keyboard;
    int clicks = 0;
    ScriptedEngine() {
        core::ObjectRef button = engine.CreateObject("Button2");
        button->Rect().anchoredPosition = {-400, -200};
        button->Add<core::Image>();
        button->Add<core::Button>().AddListener([this] { ++clicks; });
    }
    // Runs the frames, each one's events fed before its step; returns what the frames saw.
    std::vector<std::string> Play(InputScript& script, long long frames) {
        std::vector<std::string> seen;
        for (long long frame = 1; frame <= frames; ++frame) {
            std::string error;
            int before = clicks;
            EXPECT_TRUE(script.Apply(frame, engine, keyboard, error)) << error;
            engine.Step(1.0f / 60);
            core::Input& in = engine.GetInput();
            auto note = [&](const std::string& what) { seen.push_back(std::to_string(frame) + " " + what); };
            if (clicks != before) note("click");
            if (in.GetKeyDown("Escape")) note("escape down");
            if (in.GetButtonDown("Cancel")) note("cancel down");
            if (in.GetKeyUp("Escape")) note("escape up");
            if (in.GetAxisRaw("Horizontal") != 0) note("right");
        }
        return seen;
    }
};

TEST_F(ScriptedEngine, ClicksTapsKeysAndAxesReachTheEngineAtTheirFramesInAnyOrderOfLines) {
    std::string error;
    InputScript s = InputScript::Parse(R"({"frame": 4, "axis": "Horizontal", "value": 1, "frames": 2}
{"frame": 3, "key": "Escape"}
{"frame": 2, "click": "Button2"}
{"frame": 6, "tap": [240, 560]}
{"frame": 7, "tap": [240, 160]}
{"frame": 7, "tap": [189, 560]})", "in", error);
    ASSERT_EQ(error, "");
    // The tap at y 160 is where the button would be without y pointing down; x 189 is beside it.
    EXPECT_EQ(Play(s, 8), (std::vector<std::string>{"2 click", "3 escape down", "3 cancel down", "4 escape up",
                                                     "4 right", "5 right", "6 click"}));
    EXPECT_TRUE(s.Empty());

    InputScript missing = InputScript::Parse(R"({"frame": 1, "click": "Canvas/Nowhere"})", "in", error);
    EXPECT_FALSE(missing.Apply(1, engine, keyboard, error));
    EXPECT_EQ(error, "in:1: no shown object \"Canvas/Nowhere\" at frame 1");
}

// A pipe standing in for standard input; the writing end is closed to end the input.
struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        CloseInput();
    }
    void Send(const std::string& text) { EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void CloseInput() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
};

TEST_F(ScriptedEngine, AStreamRunsUpToItsLatestLineAndEndsWithItsInput) {
    std::filesystem::path dump = std::filesystem::temp_directory_path() / ("bijak-input-" + std::to_string(getpid()) + ".json");
    Pipe in;
    InputScript s = InputScript::Stream(in.fds[0], "stdin");
    // Sent at once, the lines of frame 2 all count; the last line has no newline yet.
    in.Send("{\"frame\": 2, \"tap\": [240, 560]}\n\n{\"frame\": 2, \"key\": \"Escape\"}\n{\"frame\": 3, \"dump\": \"" +
            dump.string() + "\"}");
    in.CloseInput();
    std::vector<std::string> ran;
    int code = -1;
    std::string error;
    for (long long frame = 1; s.BeforeFrame(frame, engine, keyboard, code, error); ++frame) {
        engine.Step(1.0f / 60);
        ASSERT_TRUE(s.AfterFrame(engine, code, error)) << error;
        ran.push_back(std::to_string(frame) + (engine.GetInput().GetKeyDown("Escape") ? " escape" : "") +
                      (clicks ? " clicked" : ""));
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(ran, (std::vector<std::string>{"1", "2 escape clicked", "3 clicked"}));
    EXPECT_TRUE(std::filesystem::exists(dump));
    EXPECT_FALSE(std::filesystem::exists(dump.string() + ".tmp"));
    std::filesystem::remove(dump);
}

TEST_F(ScriptedEngine, StreamedLinesGoInFrameOrderAndNeverIntoThePast) {
    int code = -1;
    std::string error;
    {
        Pipe in;
        InputScript s = InputScript::Stream(in.fds[0], "stdin");
        in.Send("{\"frame\": 5, \"key\": \"A\"}\n{\"frame\": 4, \"key\": \"B\"}\n");
        EXPECT_FALSE(s.BeforeFrame(1, engine, keyboard, code, error));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(error, "stdin:2: frame 4 comes after a line for frame 5; lines go in frame order");
    }
    {
        Pipe in;
        InputScript s = InputScript::Stream(in.fds[0], "stdin");
        in.Send("{\"frame\": 1, \"key\": \"A\"}\n");
        ASSERT_TRUE(s.BeforeFrame(1, engine, keyboard, code, error)) << error;
        in.Send("{\"frame\": 1, \"key\": \"B\"}\n");
        error.clear();
        EXPECT_FALSE(s.BeforeFrame(2, engine, keyboard, code, error));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(error, "stdin:2: frame 1 has already run; the next frame is 2");
    }
}

}  // namespace
}  // namespace app
