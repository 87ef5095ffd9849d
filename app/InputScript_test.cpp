// The scripted input: its line format, the events reaching the engine at their frames, and
// lines streamed in as a run goes.
#include "app/InputScript.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "core/Limits.hpp"

namespace app {
namespace {

using Kind = InputEvent::Kind;

TEST(InputScriptTest, GoodLinesGiveTheirEvents) {
    // The rows fill the members in this order. `window` stands last and has a default, so only the
    // rows about it need to spell it out.
    struct Case {
        const char* text;
        Kind kind;
        long long frame;
        std::string name;
        core::Vec2 point;
        float value;
        long long frames;
        bool window = false;
    } cases[] = {
        {R"({"frame": 40, "click": "Canvas/Menu/ButtonKuiz"})", Kind::Click, 40, "Canvas/Menu/ButtonKuiz", {}, 0, 1},
        {R"({"frame": 41, "tap": [640.5, 12]})", Kind::Tap, 41, "", {640.5f, 12}, 0, 1},
        {R"({"tap": [-3, 1e6], "frame": 1})", Kind::Tap, 1, "", {-3, 1e6f}, 0, 1},
        {R"({"frame": 41, "tap": [1230, 40], "window": true})", Kind::Tap, 41, "", {1230, 40}, 0, 1, true},
        {R"({"frame": 41, "tap": [12, 40], "window": false})", Kind::Tap, 41, "", {12, 40}, 0, 1, false},
        {R"({"frame": 90, "key": "Escape"})", Kind::Key, 90, "Escape", {}, 0, 1},
        {R"({"frame": 95, "button": "Submit"})", Kind::Button, 95, "Submit", {}, 0, 1},
        {R"({"frame": 100, "axis": "Horizontal", "value": -1, "frames": 3})", Kind::Axis, 100, "Horizontal", {}, -1, 3},
        {R"({"frame": 120, "dump": "/tmp/a.json"})", Kind::Dump, 120, "/tmp/a.json", {}, 0, 1},
        // The last frame a number can name, held as long as an axis may be.
        {R"({"frame": 9223372036854775807, "axis": "V", "value": 3e38, "frames": 5184000})",
         Kind::Axis,
         9223372036854775807LL,
         "V",
         {},
         3e38f,
         core::limits::kMaxEventFrames},
    };
    for (const auto& c : cases) {
        std::string error;
        auto e = ParseInputLine(c.text, "in", 7, error);
        // An assertion that ends the test, because the checks below read through `e`, which must
        // hold an event for that.
        ASSERT_TRUE(e) << c.text << " -> " << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(e->kind, c.kind) << c.text;
        EXPECT_EQ(e->frame, c.frame) << c.text;
        EXPECT_EQ(e->name, c.name) << c.text;
        // Exact comparison works for these points: 640.5 and 1e6 both have an exact float form.
        EXPECT_EQ(e->point, c.point) << c.text;
        EXPECT_EQ(e->value, c.value) << c.text;
        EXPECT_EQ(e->frames, c.frames) << c.text;
        EXPECT_EQ(e->window, c.window) << c.text;
        EXPECT_EQ(e->line, 7);
    }
    // A line of blanks gives no event just as a bad line does; the empty error is what tells them
    // apart.
    std::string error;
    EXPECT_FALSE(ParseInputLine(" \t\r", "in", 1, error));
    EXPECT_EQ(error, "");
}

// Each row breaks one rule of ParseInputLine and states the message that rule gives. Where a line
// could fail in two ways, the row also fixes which check runs first: "Click" is reported as an
// unknown field, not as a missing kind.
TEST(InputScriptTest, BadLinesNameTheirLineTheirFieldAndWhatIsWrong) {
    // The shared message texts are written out in full here, not built from the tables they
    // describe. A key added to kKnownKeys, or moved within it, makes the "key" rows fail until
    // `keys` is changed to match.
    const std::string kinds = R"(needs exactly one of "click", "tap", "key", "button", "axis", "dump")";
    const std::string fields = R"(; an event has "frame" and one of "click", "tap" (with "window"), "key", "button", )"
                               R"("axis" (with "value" and "frames"), "dump")";
    const std::string keys =
        "is not a key the app knows; the keys are Return, Keypad Enter, Space, Escape, Left, "
        "Right, A, D, Up, Down, W, S";
    // Spells out the value of core::limits::kMaxEventFrames, so a change of that limit has to be
    // repeated here and in the row with 5184001, the first number past it.
    const std::string frames = R"("frames" needs a whole number from 1 to 5184000)";
    // `text` is a std::string because one row is joined at run time, around a key name of 200
    // letters.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"frame": 1, "tap": [1, 2], "fingers": 2})", R"(unknown field "fingers")" + fields},
        {R"({"frame": 1, "Click": "A"})", R"(unknown field "Click")" + fields},
        {R"({"frame": 1, "key": "A", "durasi": 2})", R"(unknown field "durasi")" + fields},
        {R"({"click": "A"})", R"(needs "frame", a whole number from 1)"},
        {R"({"frame": 0, "key": "Escape"})", R"(needs "frame", a whole number from 1)"},
        {R"({"frame": 2.5, "key": "Escape"})", R"(needs "frame", a whole number from 1)"},
        {R"({"frame": 18446744073709551615, "key": "Escape"})", R"(needs "frame", a whole number from 1)"},
        {R"({"frame": 9223372036854775808, "key": "Escape"})", R"(needs "frame", a whole number from 1)"},
        {R"({"frame": 2})", kinds},
        {R"({"frame": 2, "key": "Escape", "tap": [1, 2]})", kinds},
        {R"({"frame": 2, "tap": [1]})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, 2, 3]})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, "2"]})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": {"x": 1, "y": 2}})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, 1e300]})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": [1, 3.5e38]})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "tap": "640,360"})", R"("tap" needs two finite numbers, [x, y])"},
        {R"({"frame": 2, "dump": ""})", R"("dump" needs a file name)"},
        {R"({"frame": 2, "dump": 1})", R"("dump" needs a file name)"},
        {R"({"frame": 2, "click": ""})", R"("click" needs a name)"},
        {R"({"frame": 2, "key": "F5"})", R"("key" "F5" )" + keys},
        {R"({"frame": 2, "key": "escape"})", R"("key" "escape" )" + keys},
        {R"({"frame": 2, "key": "Submit"})", R"("key" "Submit" )" + keys},
        {R"({"frame": 2, "key": ")" + std::string(200, 'Q') + R"("})", R"("key" ")" + std::string(50, 'Q')},
        {R"({"frame": 2, "tap": [1, 2], "frames": 3})", R"("frames" goes only with "axis")"},
        {R"({"frame": 2, "key": "A", "value": 1})", R"("value" goes only with "axis")"},
        {R"({"frame": 2, "click": "A", "window": true})", R"("window" goes only with "tap")"},
        {R"({"frame": 2, "tap": [1, 2], "window": 1})", R"("window" needs true or false)"},
        {R"({"frame": 2, "axis": "Horizontal"})", R"(an axis needs a "value")"},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1e39})", R"(an axis needs a "value")"},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 0})", frames},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": -4})", frames},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 5184001})", frames},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 9223372036854775807})", frames},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 18446744073709551615})", frames},
        {R"({"frame": 2, "axis": "Horizontal", "value": 1, "frames": 1e30})", frames},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseInputLine(c.text, "in", 3, error)) << c.text;
        // A long name is quoted only as far as a message shows it.
        std::string expected = "in:3: " + c.error;
        // Only the start is compared, so a row may leave off the end of its message. The row with
        // 200 letters expects just the first 50 of them.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.text;
        // Shows that the long name was cut: quoted whole, its 200 letters with the words and key
        // list around them would make about 326 characters.
        EXPECT_LT(error.size(), 300u) << c.text;
    }
}

TEST(InputScriptTest, ABadScriptNamesTheLineOfTheEventInItsFile) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\"frame\": 1, \"click\": \"A\"}\n\nnot json", "in.jsonl:3: not a JSON object"},
        {"\n{\"frame\": 1, \"key\": \"Escape\"}\n{\"frame\": 1, \"key\": \"Tab\"}",
         "in.jsonl:3: \"key\" \"Tab\" is not a key the app knows"},
        {"{\"frame\": 1, \"axis\": \"Horizontal\", \"value\": 1, \"frames\": 9223372036854775807}",
         "in.jsonl:1: \"frames\" needs a whole number from 1 to 5184000"},
    };
    for (const auto& c : cases) {
        std::string error;
        InputScript s = InputScript::Parse(c.text, "in.jsonl", error);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
        // In the first two rows a good event comes before the bad line. It is not kept, since a
        // failed Parse hands back a fresh script.
        EXPECT_TRUE(s.Empty());
    }
}

TEST(InputScriptTest, AScriptHoldsAtMostItsLimitOfEvents) {
    // The copies share one frame, but the limit goes by events waiting, not by frames.
    const std::string line = "{\"frame\": 1, \"button\": \"Submit\"}\n";
    std::string error;
    // The limit itself, blank lines beside, is fine; one more event is refused where it comes.
    InputScript::Parse(line + "\n" + line + line, "in", error, 3);
    EXPECT_EQ(error, "");
    InputScript::Parse(line + "\n" + line + line + line, "in", error, 3);
    EXPECT_EQ(error, "in:5: more than 3 events waiting for their frames; a script holds at most 3 at once");
    // The real limit is the one the limits name.
    EXPECT_EQ(error.find("more than"), std::string("in:5: ").size());
}

// Holds each row's keys, steps the engine and reads the axes and buttons, then lets the keys go
// and checks that both fall back. Rows with two keys cover how directions combine: "Left" with "D"
// cancels to 0, while "D" with "Right" stays at 1.
TEST(KeyboardTest, KeysMakeTheirButtonsAndAxesAsTheAppReadsThem) {
    struct Case {
        std::vector<std::string> held;
        float horizontal, vertical;
        const char* button;  // down with the keys, if any
    } cases[] = {
        {{"Right"}, 1, 0, nullptr},     {{"A"}, -1, 0, nullptr},
        {{"Left", "D"}, 0, 0, nullptr}, {{"D", "Right"}, 1, 0, nullptr},
        {{"Up", "W"}, 0, 1, nullptr},   {{"S", "Right"}, 1, -1, nullptr},
        {{"Return"}, 0, 0, "Submit"},   {{"Keypad Enter"}, 0, 0, "Submit"},
        {{"Space"}, 0, 0, "Submit"},    {{"Escape"}, 0, 0, "Cancel"},
        {{"F5"}, 0, 0, nullptr},  // a real key the app has no use for
    };
    for (const auto& c : cases) {
        // A new engine and keyboard for each row, so that no key held in one row counts in the
        // next.
        core::Engine engine;
        Keyboard keyboard;
        core::Input& input = engine.GetInput();
        for (const auto& key : c.held) keyboard.Down(key, input);
        engine.Step(1.0f / 60);
        std::string what = c.held[0];
        EXPECT_EQ(keyboard.Axis("Horizontal"), c.horizontal) << what;
        EXPECT_EQ(keyboard.Axis("Vertical"), c.vertical) << what;
        EXPECT_TRUE(input.GetKeyDown(c.held[0])) << what;
        for (const char* button : {"Submit", "Cancel"}) {
            // Both buttons are checked in each row: "Return" must press "Submit" and leave
            // "Cancel" alone, and a row without a button expects neither. The null test comes
            // first because a std::string cannot be made from null.
            EXPECT_EQ(input.GetButtonDown(button), c.button && std::string(c.button) == button)
                << what << " " << button;
        }
        for (const auto& key : c.held) keyboard.Up(key, input);
        engine.Step(1.0f / 60);
        EXPECT_EQ(keyboard.Axis("Horizontal"), 0) << what;
        // Rows without a button have no release to look for, and their null must not be passed on
        // as a name.
        if (c.button) {
            EXPECT_TRUE(input.GetButtonUp(c.button)) << what;
        }
    }
}

// A button in the lower left quarter of the default 1280x720 canvas: canvas units 190..290 by
// 110..210 (y up), so canvas pixels 190..290 by 510..610 (y down).
struct ScriptedEngine : ::testing::Test {
    core::Engine engine;
    Keyboard keyboard;
    int clicks = 0;
    ScriptedEngine() {
        core::ObjectRef button = engine.CreateObject("Button2");
        // The default canvas has its middle at (640, 360), so this offset puts the button's centre
        // at (240, 160) with y up. As a tap, with y down, that is [240, 560], the point the tests
        // use.
        button->Rect().anchoredPosition = {-400, -200};
        button->Add<core::Image>();
        // The listener counts into the fixture itself, so `clicks` runs on through the whole test
        // and is not reset between frames.
        button->Add<core::Button>().AddListener([this] { ++clicks; });
    }
    // Runs the frames, each one's events fed before its step; returns what the frames saw.
    std::vector<std::string> Play(InputScript& script, long long frames) {
        std::vector<std::string> seen;
        for (long long frame = 1; frame <= frames; ++frame) {
            std::string error;
            // `clicks` only grows, so a frame's own clicks show as a difference. Several in one
            // frame are noted once.
            int before = clicks;
            EXPECT_TRUE(script.Apply(frame, engine, keyboard, error)) << error;
            engine.Step(1.0f / 60);
            core::Input& in = engine.GetInput();
            // Within a frame the notes always come in the order of the tests below, and the
            // expected lists rely on it: at frame 4, "escape up" stands before "right".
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

// Plays a script whose lines are out of frame order, which a file may have. The axis set at frame
// 4 for 2 frames shows in 4 and 5 only, and the key from frame 3 comes up in frame 4.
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
    // Parsing accepts any name that is not empty, so a missing object shows only when its frame is
    // applied.
    EXPECT_FALSE(missing.Apply(1, engine, keyboard, error));
    EXPECT_EQ(error, "in:1: no shown object \"Canvas/Nowhere\" at frame 1");
}

// Drives Apply and the steps by hand, not through Play, to look at the engine between frames. Each
// frame must get its own events and no other's, and the buttons pressed in frame 2 must all come
// up in frame 3.
TEST_F(ScriptedEngine, AHundredThousandEventsInOneFrameAllReachIt) {
    // 50,000 taps on the button and 50,000 buttons of their own names, all for frame 2, with
    // lines for frames 1 and 3 among them: each frame gets its own, in the order of the lines.
    constexpr int kEach = 50'000;
    std::string text;
    for (int i = 0; i < kEach; ++i) {
        text += "{\"frame\": 2, \"tap\": [240, 560]}\n{\"frame\": 2, \"button\": \"B" + std::to_string(i) + "\"}\n";
        // Put in halfway, with frame 3 ahead of frame 1, so the sort has to carry both past tens
        // of thousands of lines for frame 2.
        if (i == kEach / 2) text += "{\"frame\": 3, \"key\": \"Escape\"}\n{\"frame\": 1, \"button\": \"First\"}\n";
    }
    auto started = std::chrono::steady_clock::now();
    std::string error;
    InputScript s = InputScript::Parse(text, "in", error);
    // Also shows that the default limit has room for these 100,002 events.
    ASSERT_EQ(error, "");
    core::Input& in = engine.GetInput();
    ASSERT_TRUE(s.Apply(1, engine, keyboard, error)) << error;
    engine.Step(1.0f / 60);
    EXPECT_TRUE(in.GetButtonDown("First"));
    // Nothing meant for frame 2 may have reached the engine yet, neither its buttons nor its taps.
    EXPECT_FALSE(in.GetButtonDown("B0"));
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(s.Apply(2, engine, keyboard, error)) << error;
    engine.Step(1.0f / 60);
    // Each tap presses and releases within one Apply, so all 50,000 must count as separate clicks
    // in a single step.
    EXPECT_EQ(clicks, kEach);
    int down = 0;
    for (int i = 0; i < kEach; ++i) down += in.GetButtonDown("B" + std::to_string(i));
    EXPECT_EQ(down, kEach);
    EXPECT_FALSE(in.GetKeyDown("Escape"));
    ASSERT_TRUE(s.Apply(3, engine, keyboard, error)) << error;
    engine.Step(1.0f / 60);
    EXPECT_TRUE(in.GetKeyDown("Escape"));
    int up = 0;
    // The releases were queued for frame 2 + 1 = 3, so applying frame 3 lets go of every one of
    // these buttons.
    for (int i = 0; i < kEach; ++i) up += in.GetButtonUp("B" + std::to_string(i));
    EXPECT_EQ(up, kEach);
    EXPECT_TRUE(s.Empty());
    // Only against a hang: an event costs the same however many share its frame.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(2));
}

// A pipe standing in for standard input; the writing end is closed to end the input.
struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    // Closes both ends. CloseInput does nothing the second time, so a test may end the input early
    // and still leave the rest to this.
    ~Pipe() {
        close(fds[0]);
        CloseInput();
    }
    // The tests send before the script reads, on the same thread, so the text has to fit the
    // pipe's buffer; a longer one would block here for ever.
    void Send(const std::string& text) { EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void CloseInput() {
        if (fds[1] >= 0) close(fds[1]);
        // Marks the end as closed, so that the descriptor is not closed twice.
        fds[1] = -1;
    }
};

// The first BeforeFrame already reads everything: the first read brings the text, the next finds
// the end and turns the unfinished last line into the dump for frame 3. Frames 1 to 3 then run,
// and frame 4 has no line, which stops the run with code 0.
TEST_F(ScriptedEngine, AStreamRunsUpToItsLatestLineAndEndsWithItsInput) {
    // The process id in the name keeps test runs going on at the same time from sharing a file.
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
        // "escape" belongs to the one frame of the press, but `clicks` is a running total, so
        // "clicked" stays on for frame 3.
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
        in.Send("{\"frame\": 5, \"key\": \"A\"}\n{\"frame\": 4, \"key\": \"D\"}\n");
        // Both lines arrive in one read, so the second is refused before frame 1 runs, although
        // neither frame is near yet.
        EXPECT_FALSE(s.BeforeFrame(1, engine, keyboard, code, error));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(error, "stdin:2: frame 4 comes after a line for frame 5; lines go in frame order");
    }
    {
        Pipe in;
        InputScript s = InputScript::Stream(in.fds[0], "stdin");
        in.Send("{\"frame\": 1, \"key\": \"A\"}\n");
        // Runs the input side of frame 1, so the next line for frame 1 comes too late. That line
        // is not below the latest frame read, so only the check against the next frame can refuse
        // it.
        ASSERT_TRUE(s.BeforeFrame(1, engine, keyboard, code, error)) << error;
        in.Send("{\"frame\": 1, \"key\": \"D\"}\n");
        error.clear();
        EXPECT_FALSE(s.BeforeFrame(2, engine, keyboard, code, error));
        EXPECT_EQ(code, 2);
        // The line is number 2 although it came in a later call, because the count goes on for the
        // whole stream.
        EXPECT_EQ(error, "stdin:2: frame 1 has already run; the next frame is 2");
    }
}

TEST_F(ScriptedEngine, AStreamWaitingForItsNextLineStopsWhenAsked) {
    Pipe in;
    InputScript s = InputScript::Stream(in.fds[0], "stdin");
    in.Send("{\"frame\": 1, \"key\": \"A\"}\n");
    int asked = 0;
    // The first question comes in BeforeFrame for frame 1, before its line is read. Frame 2 asks a
    // second time, waits one step in vain, then asks a third time and is told to stop.
    s.StopWaitingWhen([&] { return ++asked >= 3; });
    int code = -1;
    std::string error;
    ASSERT_TRUE(s.BeforeFrame(1, engine, keyboard, code, error)) << error;
    // Nothing comes for frame 2: the wait ends at the third question, not at an input that
    // never comes (the pipe closes only when the test ends).
    auto waiting = std::async(std::launch::async, [&] { return s.BeforeFrame(2, engine, keyboard, code, error); });
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // get() comes before `code` and `error` are read, since the other thread writes both and must
    // have finished.
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace app
