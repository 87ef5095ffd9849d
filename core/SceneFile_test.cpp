// Scene files as designers write them: every field type, the table of broken files and what
// their messages must say, bindings that clicks and sliders run, templates, prefabs, and content
// read from a real folder.
#include "core/SceneFile.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/Engine.hpp"
#include "core/Limits.hpp"
#include "core/testing/EngineFixture.hpp"
#include "core/testing/Recorder.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::JournalOf;
using testing::LoadSceneText;
using testing::Recorder;
using testing::StepFrames;

// A scene file writes these values by the lower-case names in EnumNames<Mood> below, so "cheerful"
// in JSON ends up as Mood::Cheerful. The written names and the enumerators are tied together only
// by that table.
enum class Mood { Calm, Cheerful };

// A plain struct, not a script, that a scene file can write as a JSON object. Level holds it in
// three ways (by value, in a vector and behind a shared_ptr), so one description from Record() has
// to serve nested objects, array elements and optional values alike.
struct Question {
    std::string prompt;
    std::int32_t answer = 0;
    std::vector<std::string> choices;
    static const RecordType<Question>& Record();
};

const RecordType<Question>& Question::Record() {
    // The strings are the keys a file may write and the member pointers say where each value goes.
    // A key not listed here is refused by name: {"prompt": "x", "hint": 1} fails at
    // .../question/hint. The static local builds the description once, on the first call, and the
    // returned reference stays valid until the program ends.
    static const auto type = RecordType<Question>("question")
                                 .Field("prompt", &Question::prompt)
                                 .Field("answer", &Question::answer)
                                 .Field("choices", &Question::choices);
    return type;
}

}  // namespace

template <>
struct EnumNames<Mood> {
    // This specialization must stand in core itself, which is why the unnamed namespace closes
    // above and opens again below. It must also come before the code that registers a Mood field.
    // A name missing from the table is refused with the known ones listed: "angry" yields a
    // message holding "calm" and "cheerful".
    static constexpr std::pair<const char*, Mood> values[] = {{"calm", Mood::Calm},
                                                              {"cheerful", Mood::Cheerful}};
};

namespace {

// A level controller with a field of every kind a scene file can set, and operations of every
// shape a binding can call; each call is written down.
class Level : public Script {
public:
    static const ScriptType& Type();

    bool flag = false;
    std::int32_t count = 0;
    float speed = 0.0f;
    std::string levelName;
    Vec2 spot;
    Color tint;
    // Written in JSON as an object path and held as a reference to that object. Hidden objects
    // count as found, while a path that leads nowhere stops the load.
    ObjectRef target;
    // Also written as an object path, but what gets bound is the Text component on that object.
    // The path can therefore be right and the field still wrong: "Canvas/Plain" exists and is
    // refused with "no text component".
    Ref<Text> label;
    // The asset fields hold the key as written, yet that key is checked against the resources
    // while the scene is built, so an unknown picture, sound, clip or font fails the load and not
    // the first use.
    PictureRef picture;
    SoundRef sound;
    ClipRef clip;
    FontRef font;
    std::vector<std::int32_t> numbers;
    std::shared_ptr<std::vector<std::string>> words;
    // JSON null leaves this pointer empty, which gives the file a way to say "no bonus"; the
    // by-value question below has no such state.
    std::shared_ptr<Question> bonus;
    Question question;
    std::vector<Question> questions;
    Mood mood = Mood::Calm;

    // One line is added per operation call, in call order, and the binding tests compare the whole
    // list. It isn't registered in Type(), so a scene file can't set it.
    std::vector<std::string> calls;

    void LoadLevel() { calls.push_back("LoadLevel " + levelName); }
    void Pick(std::int32_t n) { calls.push_back("Pick " + std::to_string(n)); }
    void Greet(const std::string& who) { calls.push_back("Greet " + who); }
    // A binding may pass null for an object argument, so the reference is tested before Path() is
    // called on it; an empty one is recorded as "none".
    void Focus(ObjectRef o) { calls.push_back("Focus " + (o ? o->Path() : std::string("none"))); }
    // std::to_string writes a float with six decimals, so 0.5 is recorded as "SetVolume 0.500000".
    void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
    Routine FadeOut() {
        calls.push_back("fade begins");
        // This co_await makes the method a coroutine. What stands above it runs when the operation
        // is started, and what stands below runs once the scheduler has stepped past 0.1 seconds,
        // so the two entries in calls show which part has run.
        co_await WaitSeconds{0.1f};
        calls.push_back("fade ends");
    }
};

const ScriptType& Level::Type() {
    // These names are what scene files write for fields and for "op" in bindings. The order of the
    // Op calls matters too: the message for an unknown operation is expected to contain
    // "LoadLevel, Pick", so putting another operation between those two breaks that entry of the
    // broken-file table.
    static const ScriptType type = ScriptClass<Level>("Level")
                                       .Field("flag", &Level::flag)
                                       .Field("count", &Level::count)
                                       .Field("speed", &Level::speed)
                                       .Field("levelName", &Level::levelName)
                                       .Field("spot", &Level::spot)
                                       .Field("tint", &Level::tint)
                                       .Field("target", &Level::target)
                                       .Field("label", &Level::label)
                                       .Field("picture", &Level::picture)
                                       .Field("sound", &Level::sound)
                                       .Field("clip", &Level::clip)
                                       .Field("font", &Level::font)
                                       .Field("numbers", &Level::numbers)
                                       .Field("words", &Level::words)
                                       .Field("bonus", &Level::bonus)
                                       .Field("question", &Level::question)
                                       .Field("questions", &Level::questions)
                                       .Field("mood", &Level::mood)
                                       .Op("LoadLevel", &Level::LoadLevel)
                                       .Op("Pick", &Level::Pick)
                                       .Op("Greet", &Level::Greet)
                                       .Op("Focus", &Level::Focus)
                                       .Op("SetVolume", &Level::SetVolume)
                                       .Op("FadeOut", &Level::FadeOut)
                                       .Build();
    return type;
}

// What a start button binds to: loads the level it names.
class LevelLoader : public Script {
public:
    static const ScriptType& Type();
    std::string levelName;
    // This only asks for the change of level; the switch happens in the engine's next Step. The
    // scene that owns this script is therefore still there when the click that called it returns.
    void LoadLevel() { GetEngine().LoadScene(levelName); }
};

const ScriptType& LevelLoader::Type() {
    static const ScriptType type = ScriptClass<LevelLoader>("LevelLoader")
                                       .Field("levelName", &LevelLoader::levelName)
                                       .Op("LoadLevel", &LevelLoader::LoadLevel)
                                       .Build();
    return type;
}

// Counts its frames, so a test can see that a scene goes on running.
class Ticker : public Script {
public:
    static const ScriptType& Type();
    int frames = 0;
    // Adds one per frame run on this object, so a test can compare the count before and after a
    // single Step and expect a difference of exactly 1.
    void OnFrame() override { ++frames; }
};

const ScriptType& Ticker::Type() {
    static const ScriptType type = ScriptClass<Ticker>("Ticker").Build();
    return type;
}

// Any object found by path, shown or hidden.
Object* FindAny(Engine& engine, std::string_view path) {
    Object* found = nullptr;
    engine.GetWorld().ForEach([&](Object& o) {
        // The walk goes on after a match, so the test on found keeps the first object when two
        // share a path. Hidden objects are visited as well, unlike with Engine::Find, which
        // answers with an empty reference for them.
        if (!found && o.Path() == path) found = &o;
    });
    return found;
}

// Counts the objects the world's walk reaches. ObjectCount() should give the same number; a higher
// ObjectCount() would mean that objects exist outside the tree, such as ones removed but not
// freed.
std::size_t TreeSize(Engine& engine) {
    std::size_t n = 0;
    engine.GetWorld().ForEach([&](Object&) { ++n; });
    return n;
}

// GoogleTest makes a new fixture for each test, so the engine, its log and its resources start
// fresh every time. The loader checks names while it builds, so the script types and assets that
// the scenes mention have to be registered here before a load. The aliases below give the tests
// separate suite names on the same fixture.
class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() {
        engine.Scripts().Add(Level::Type());
        engine.Scripts().Add(Ticker::Type());
        engine.Scripts().Add(LevelLoader::Type());
        engine.Scripts().Add(Recorder::Type());
        Resources& res = engine.GetResources();
        // These assets are given by key alone, with no file behind them. That is enough for a
        // scene to name them, as the loader checks that the key is known.
        res.Add(AssetKind::Picture, "Images/kucing");
        res.Add(AssetKind::Sound, "meow");
        res.Add(AssetKind::Font, "Ceria");
        // The clip needs real data, since animation players are bound to it. It runs 0.5 seconds
        // and takes scale.x from 0 to 1; the last argument is the file name used in messages about
        // the clip.
        res.AddClip("Pop", AnimationClip::Parse("Pop", Json::parse(R"({"length": 0.5,
            "curves": [{"property": "scale.x", "keys": [[0, 0], [0.5, 1]]}]})"), "Pop.json"));
    }

    // The level script at a path; a failed look-up is reported and answers with a stand-in, so
    // the rest of the test reports its own checks instead of crashing.
    Level& LevelAt(std::string_view path) {
        Object* o = FindAny(engine, path);
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and so can't be
        // used in a function that returns a reference.
        EXPECT_NE(o, nullptr) << path;
        Level* level = o ? o->GetScript<Level>() : nullptr;
        EXPECT_NE(level, nullptr) << path;
        return level ? *level : standIn_;
    }

    // The error line of the latest failed load, or "" when the last line is not an error.
    std::string LastError() {
        const auto& lines = engine.GetLog().Lines();
        // Only the last line counts, so anything logged after the error hides it, and an old error
        // still answers after a later load that logs nothing. Tests that loop over several bad
        // files clear the log before each one for that reason.
        if (lines.empty() || lines.back().level != LogLevel::Error) return "";
        return lines.back().text;
    }

    Engine engine;

private:
    // A plain member that no object owns. Failed look-ups within one test share it, so what is
    // written through one returned reference shows up through the next.
    Level standIn_;
};

using SceneFileFields = SceneFileTest;
using SceneFileErrors = SceneFileTest;
using SceneFileBindings = SceneFileTest;
using SceneFileTemplates = SceneFileTest;
using SceneFilePrefabs = SceneFileTest;

// ---- field values ----

TEST_F(SceneFileFields, EveryFieldTypeReadsItsValueAndPathsReachHiddenObjects) {
    // Nav refers to Canvas/Shut, which is inactive, and to the Title inside it, which is hidden
    // along with its parent. Both references must still bind, since a level often points at panels
    // it will show later.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game1", R"({"objects": [
        {"name": "Canvas", "children": [
          {"name": "Shut", "active": false, "children": [{"name": "Title", "text": {"text": "Bijak"}}]},
          {"name": "Nav", "scripts": [{"type": "Level", "fields": {
            "flag": true, "count": -7, "speed": 2.5, "levelName": "QB_Game3", "spot": [3, -4.5],
            "tint": [0.5, 0.25, 0], "target": "Canvas/Shut", "label": "Canvas/Shut/Title",
            "picture": "Images/kucing", "sound": "meow", "clip": "Pop", "font": "Ceria",
            "numbers": [1, 2, 3], "words": ["makan", "minum"], "bonus": null,
            "question": {"prompt": "2 + 2", "answer": 4, "choices": ["3", "4"]},
            "questions": [{"prompt": "a"}, {"answer": 2147483647}], "mood": "cheerful"}}]}]}]})"));
    Level& level = LevelAt("Canvas/Nav");
    EXPECT_TRUE(level.flag);
    EXPECT_EQ(level.count, -7);
    EXPECT_FLOAT_EQ(level.speed, 2.5f);
    EXPECT_EQ(level.levelName, "QB_Game3");
    EXPECT_EQ(level.spot, (Vec2{3, -4.5f}));
    // The file gives three numbers, so the fourth, alpha, must come out as 1 and not 0, or the
    // colour would be invisible.
    EXPECT_EQ(level.tint, (Color{0.5f, 0.25f, 0, 1}));
    // The object is looked up with FindAny because it is hidden; Engine::Find would give an empty
    // reference and the comparison would say nothing about the field.
    EXPECT_EQ(level.target, FindAny(engine, "Canvas/Shut")->Ref());
    ASSERT_TRUE(level.label);
    EXPECT_EQ(level.label->text, "Bijak");
    EXPECT_EQ(level.picture.key, "Images/kucing");
    EXPECT_EQ(level.sound.key, "meow");
    EXPECT_EQ(level.clip.key, "Pop");
    EXPECT_EQ(level.font.key, "Ceria");
    EXPECT_THAT(level.numbers, ElementsAre(1, 2, 3));
    ASSERT_TRUE(level.words);
    EXPECT_THAT(*level.words, ElementsAre("makan", "minum"));
    EXPECT_EQ(level.bonus, nullptr);
    EXPECT_EQ(level.question.prompt, "2 + 2");
    EXPECT_EQ(level.question.answer, 4);
    EXPECT_THAT(level.question.choices, ElementsAre("3", "4"));
    // An ASSERT, because the lines below index the vector and would read past its end if an
    // element were missing.
    ASSERT_EQ(level.questions.size(), 2u);
    EXPECT_EQ(level.questions[0].prompt, "a");
    // 2147483647 is the largest value of an int32, so this is the last whole number that must be
    // accepted. The table of wrong values has its neighbour, 2147483648, which must be refused.
    EXPECT_EQ(level.questions[1].answer, 2147483647);
    EXPECT_EQ(level.mood, Mood::Cheerful);
}

TEST_F(SceneFileFields, ColoursInEveryWrittenForm) {
    struct Case {
        const char* json;
        Color expected;
    };
    // The hex forms are read two digits to a channel and divided by 255: "80" is 128, giving
    // 128/255, and "40" as a fourth pair is an alpha of 64/255. Upper and lower case both count.
    // Without a fourth part, alpha is 1.
    const Case cases[] = {
        {R"([0.5, 0, 1])", {0.5f, 0, 1, 1}},
        {R"([0.5, 0, 1, 0.25])", {0.5f, 0, 1, 0.25f}},
        {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},
        {R"("#FF800040")", {1, 128 / 255.0f, 0, 64 / 255.0f}},
    };
    // The same text goes into an image component and into a script field, so the two ways into the
    // scene must read a colour alike.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ASSERT_TRUE(LoadSceneText(engine, "S", std::string(R"({"objects": [{"name": "N",
            "image": {"color": )") + c.json + R"(}, "scripts": [{"type": "Level", "fields": {"tint": )" +
                                                     c.json + "}}]}]}"));
        EXPECT_EQ(LevelAt("N").tint, c.expected);
        EXPECT_EQ(engine.Find("N")->Get<Image>()->color, c.expected);
    }
}

TEST_F(SceneFileFields, ComponentFieldsReachTheirComponents) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "Canvas",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "rotation": 15},
        "children": [
          {"name": "Title", "tag": "judul", "text": {"text": "Bijak", "font": "Ceria", "fontSize": 64,
                                                      "alignment": "upperLeft", "color": "#102030"}},
          {"name": "Bar", "image": {"picture": "Images/kucing", "type": "filled",
                                    "fillMethod": "radial360", "fillAmount": 0.25, "enabled": false}},
          {"name": "Volume", "slider": {"minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 3.6}},
          {"name": "Grid", "grid": {"cellSize": [50, 60], "columns": 3}},
          {"name": "Meow", "sound": {"clip": "meow", "volume": 0.5, "loop": true}},
          {"name": "Pop", "animation": {"clips": ["Pop"], "defaultClip": "Pop", "playAutomatically": false},
           "animator": {"states": [{"name": "idle", "clip": "Pop", "next": "idle"}], "defaultState": "idle"}},
          {"name": "Menu", "selection": {"firstSelected": "Canvas/Title"}}]}]})"));
    // A raw pointer taken out of the reference. It is good for as long as this scene stays loaded,
    // which here is the rest of the test.
    Object* canvas = engine.Find("Canvas").Get();
    EXPECT_EQ(canvas->Rect().anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(canvas->Rect().sizeDelta, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(canvas->Rect().localRotation, 15);
    Text* title = engine.Find("Canvas/Title")->Get<Text>();
    EXPECT_EQ(engine.Find("Canvas/Title")->Tag(), "judul");
    EXPECT_EQ(title->text, "Bijak");
    EXPECT_EQ(title->font.key, "Ceria");
    EXPECT_FLOAT_EQ(title->fontSize, 64);
    EXPECT_EQ(title->alignment, TextAlign::UpperLeft);
    // Hex pairs 10, 20 and 30 are 16, 32 and 48, each over 255.
    EXPECT_EQ(title->color, (Color{16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1}));
    Image* bar = engine.Find("Canvas/Bar")->Get<Image>();
    EXPECT_EQ(bar->picture.key, "Images/kucing");
    EXPECT_EQ(bar->type, ImageType::Filled);
    EXPECT_EQ(bar->fillMethod, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    EXPECT_FALSE(bar->enabled);
    // The slider's value keeps to its range and its whole numbers, whatever order keys come in.
    EXPECT_FLOAT_EQ(engine.Find("Canvas/Volume")->Get<Slider>()->Value(), 4.0f);
    EXPECT_EQ(engine.Find("Canvas/Grid")->Get<GridLayout>()->cellSize, (Vec2{50, 60}));
    EXPECT_EQ(engine.Find("Canvas/Grid")->Get<GridLayout>()->columns, 3);
    SoundSource* meow = engine.Find("Canvas/Meow")->Get<SoundSource>();
    EXPECT_EQ(meow->clip.key, "meow");
    EXPECT_TRUE(meow->loop);
    AnimationPlayer* player = engine.Find("Canvas/Pop")->Get<AnimationPlayer>();
    ASSERT_NE(player->State("Pop"), nullptr);
    // Compares addresses, not contents: the player's state points at the clip kept by the
    // resources and holds no copy. Replacing a clip's data under the same name depends on this.
    EXPECT_EQ(player->State("Pop")->clip, &engine.GetResources().Clip("Pop"));
    // The file gives a default clip but sets playAutomatically to false, so the player has to
    // stand still after the load.
    EXPECT_FALSE(player->IsPlaying());
    AnimationStateMachine* animator = engine.Find("Canvas/Pop")->Get<AnimationStateMachine>();
    ASSERT_EQ(animator->states.size(), 1u);
    EXPECT_EQ(animator->states[0].next, "idle");
    EXPECT_TRUE(animator->Play("idle"));
    // firstSelected is an object path as well, and it is bound to the same object that a look-up
    // by that path finds.
    EXPECT_EQ(engine.Find("Canvas/Menu")->Get<Selection>()->firstSelected, engine.Find("Canvas/Title"));
}

TEST_F(SceneFileFields, WrongValuesAreRejectedWithTheirPathAndWhatWasExpected) {
    struct Case {
        const char* field;
        const char* value;
        const char* pathBelowField;
        std::vector<std::string> fragments;
    };
    // The numbers sit just outside what the fields hold. 2147483648 and -2147483649 are one step
    // past either end of an int32, 18446744073709551615 would turn into -1 if merely cut down to
    // 32 bits, and 1e39 is a valid double but above the largest float, about 3.4e38.
    const Case cases[] = {
        {"flag", "1", "", {"expected a boolean", "found 1"}},
        {"count", "1.5", "", {"whole number", "1.5"}},
        {"count", "2147483648", "", {"whole number", "2147483648"}},
        {"count", "-2147483649", "", {"whole number"}},
        {"count", "18446744073709551615", "", {"whole number", "18446744073709551615"}},
        {"count", "\"3\"", "", {"whole number"}},
        {"speed", "\"fast\"", "", {"expected a number"}},
        {"speed", "1e39", "", {"number"}},
        {"levelName", "5", "", {"expected a string"}},
        {"spot", "[1]", "", {"[x, y]"}},
        {"spot", "[1, \"2\"]", "", {"[x, y]"}},
        {"tint", "\"#12345\"", "", {"colour"}},
        {"tint", "\"#gg0000\"", "", {"colour"}},
        {"tint", "[1, 0]", "", {"colour"}},
        {"tint", "[255, 128, 0]", "", {"colour", "0 to 1"}},
        {"target", "\"Canvas/Nowhere\"", "", {"no object at path", "Canvas/Nowhere"}},
        {"target", "7", "", {"object path"}},
        {"label", "\"Canvas/Plain\"", "", {"Canvas/Plain", "no text component"}},
        {"picture", "\"Images/anjing\"", "", {"unknown picture", "Images/anjing"}},
        {"picture", "\"../pictures/Images/kucing\"", "", {"unknown picture"}},
        {"sound", "\"woof\"", "", {"unknown sound", "woof"}},
        {"clip", "\"Jump\"", "", {"unknown animation clip", "Jump"}},
        {"font", "\"Serif\"", "", {"unknown font", "Serif"}},
        {"numbers", "[1, 2.5]", "/1", {"whole number"}},
        {"numbers", "3", "", {"an array of"}},
        {"words", "[\"a\", 2]", "/1", {"expected a string"}},
        {"question", "{\"prompt\": \"x\", \"hint\": 1}", "/hint", {"unknown field", "hint", "prompt"}},
        {"questions", "[{\"prompt\": \"a\"}, {\"answr\": 1}]", "/1/answr", {"unknown field", "answr"}},
        {"questions", "[{\"answer\": true}]", "/0/answer", {"whole number"}},
        {"mood", "\"angry\"", "", {"angry", "\"calm\"", "\"cheerful\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // LastError() reads the last log line, so without this a case that logged nothing would be
        // judged by the error of the case before it.
        engine.GetLog().Clear();
        // The pieces are joined into one script field: {"flag", "1"} becomes "fields": {"flag":
        // 1}. Plain is there as an object without a text component, and Nav comes third among the
        // children, which is where the /children/2 in the expected path comes from.
        EXPECT_FALSE(LoadSceneText(engine, "QB_Bad", std::string(R"({"objects": [{"name": "Canvas",
            "children": [{"name": "Plain"}, {"name": "Title", "text": {}},
                         {"name": "Nav", "scripts": [{"type": "Level", "fields": {")") +
                                                         c.field + "\": " + c.value + "}}]}]}]}"));
        std::string error = LastError();
        // For {"numbers", "[1, 2.5]", "/1"} the expected text is QB_Bad.json:
        // /objects/0/children/2/scripts/0/fields/numbers/1: with the colon and space at the end.
        // The colon makes sure the path stops there, so an error reported deeper down doesn't
        // match.
        EXPECT_THAT(error, HasSubstr("QB_Bad.json: /objects/0/children/2/scripts/0/fields/" +
                                     std::string(c.field) + c.pathBelowField + ": "));
        for (const auto& f : c.fragments) EXPECT_THAT(error, HasSubstr(f));
    }
}

// ---- broken files ----

struct BrokenFile {
    // Shown by SCOPED_TRACE when a check fails, as the way to tell which entry of the table it
    // was.
    const char* what;
    const char* json;
    const char* path;  // inside Broken.json
    // Pieces that must occur somewhere in the message, in any order. They name the offending word
    // and what would have been right, and leave the rest of the wording free.
    std::vector<std::string> fragments;
};

// Each file starts with a watching script, so a hook that ran before the check failed shows.
#define WATCHER R"({"name": "Watcher", "scripts": [{"type": "Recorder", "fields": {"label": "broken"}}]})"
// NAV and WATCHER are macros because adjacent string literals are joined by the compiler, and that
// works with literals but not with a constant. They are undefined again after the table.
#define NAV R"({"name": "Nav", "scripts": [{"type": "Level"}]})"

// WATCHER is usually the first object, so the object at fault is mostly /objects/1, while entries
// that fail on a scene key or on the JSON itself have shorter paths. In a path, a slash inside a
// key is written ~1, so the override "Canvas/Gone" is reported at /overrides/Canvas~1Gone. After
// the removal of Canvas/Old, the T object is still reported as /objects/2, its place in the file.
const BrokenFile kBrokenFiles[] = {
    {"unknown field of a script",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [{"name": "A"}, {"name": "B"},
        {"name": "Nav", "scripts": [{"type": "Level", "fields": {"levelNme": "QB_Game1"}}]}]}]})",
     "/objects/1/children/2/scripts/0/fields/levelNme", {"unknown field", "\"levelNme\"", "levelName"}},
    {"field of the wrong type",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [{"name": "A"}, {"name": "B"},
        {"name": "Nav", "scripts": [{"type": "Level", "fields": {"levelName": 3}}]}]}]})",
     "/objects/1/children/2/scripts/0/fields/levelName", {"expected a string", "found 3"}},
    {"unknown script", R"({"objects": [)" WATCHER R"(, {"name": "Nav", "scripts": [{"type": "LoadLevel"}]}]})",
     "/objects/1/scripts/0/type", {"unknown script", "\"LoadLevel\"", "Level"}},
    {"unknown script in the object form",
     R"({"objects": [)" WATCHER R"(, {"name": "Nav", "scripts": {"Levels": {"count": 1}}}]})",
     "/objects/1/scripts/Levels", {"unknown script", "\"Levels\""}},
    {"script without a type", R"({"objects": [)" WATCHER R"(, {"name": "Nav", "scripts": [{"fields": {}}]}]})",
     "/objects/1/scripts/0/type", {"name of a script class"}},
    {"unknown key of a script entry",
     R"({"objects": [)" WATCHER R"(, {"name": "Nav", "scripts": [{"type": "Level", "field": {}}]}]})",
     "/objects/1/scripts/0/field", {"unknown key", "\"field\""}},
    {"unknown component key", R"({"objects": [)" WATCHER R"(, {"name": "Logo", "texture": {"picture": "x"}}]})",
     "/objects/1/texture", {"unknown key", "\"texture\"", "image"}},
    {"unknown field of a component", R"({"objects": [)" WATCHER R"(, {"name": "T", "text": {"size": 20}}]})",
     "/objects/1/text/size", {"unknown field", "\"size\"", "fontSize"}},
    {"unknown field of the rect", R"({"objects": [)" WATCHER R"(, {"name": "T", "rect": {"width": 20}}]})",
     "/objects/1/rect/width", {"unknown field", "\"width\""}},
    {"enum name that does not exist",
     R"({"objects": [)" WATCHER R"(, {"name": "T", "text": {"alignment": "middle"}}]})",
     "/objects/1/text/alignment", {"\"middle\"", "\"center\""}},
    {"unknown picture", R"({"objects": [)" WATCHER R"(, {"name": "I", "image": {"picture": "Images/anjing"}}]})",
     "/objects/1/image/picture", {"unknown picture", "\"Images/anjing\""}},
    {"unknown clip in a list",
     R"({"objects": [)" WATCHER R"(, {"name": "A", "animation": {"clips": ["Pop", "Spin"]}}]})",
     "/objects/1/animation/clips/1", {"unknown animation clip", "\"Spin\""}},
    {"unknown key of an animator state",
     R"({"objects": [)" WATCHER R"(, {"name": "A", "animator": {"states": [{"name": "idle", "loop": true}]}}]})",
     "/objects/1/animator/states/0/loop", {"unknown field", "\"loop\""}},
    {"object without a name", R"({"objects": [)" WATCHER R"(, {"tag": "x"}]})", "/objects/1", {"\"name\""}},
    {"name with a slash", R"({"objects": [)" WATCHER R"(, {"name": "a/b"}]})", "/objects/1/name", {"slash"}},
    {"unknown key of the scene", R"({"objekts": [)" WATCHER R"(]})", "/objekts", {"unknown key", "\"objekts\""}},
    {"objects that are not an array", R"({"objects": {"name": "A"}})", "/objects", {"array of objects"}},
    {"binding to an object path that does not exist",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Navi", "script": "Level", "op": "LoadLevel"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/target", {"no object at path", "\"Canvas/Navi\""}},
    {"binding to an object without the script",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [{"name": "Nav"}, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "LoadLevel"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/script", {"\"Canvas/Nav\"", "no Level script"}},
    {"binding to an unknown script",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Lvl", "op": "LoadLevel"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/script", {"unknown script", "\"Lvl\""}},
    {"binding to an unknown operation",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "Jump"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/op", {"unknown operation", "\"Jump\"", "LoadLevel, Pick"}},
    {"operation with an argument bound without one",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "Pick"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0", {"Level.Pick takes an argument", "\"arg\"", "whole number"}},
    {"operation without arguments bound with one",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "LoadLevel", "arg": 1}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/arg", {"Level.LoadLevel takes no argument"}},
    {"argument of the wrong type",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "Pick", "arg": "tiga"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/arg", {"whole number", "\"tiga\""}},
    {"object argument with a path that does not exist",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "Focus", "arg": "Canvas/Gone"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/arg", {"no object at path", "\"Canvas/Gone\""}},
    {"showing an object without saying whether",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "op": "SetActive", "arg": "ya"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/arg", {"true or false", "\"ya\""}},
    {"unknown key of a binding",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Go",
        "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "method": "LoadLevel"}]}}]}]})",
     "/objects/1/children/1/button/onClick/0/method", {"unknown key", "\"method\""}},
    {"slider binding to an operation that takes no value, given one",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Vol",
        "slider": {"onValueChanged": [{"target": "Canvas/Nav", "script": "Level", "op": "LoadLevel", "arg": 2}]}}]}]})",
     "/objects/1/children/1/slider/onValueChanged/0/arg", {"takes no argument"}},
    {"slider binding to an operation that cannot take a number",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [)" NAV R"(, {"name": "Vol",
        "slider": {"onValueChanged": [{"target": "Canvas/Nav", "script": "Level", "op": "Greet"}]}}]}]})",
     "/objects/1/children/1/slider/onValueChanged/0/op", {"Level.Greet takes a string", "slider passes a number"}},
    {"canvas without a size", R"({"canvas": [0, 720], "objects": [)" WATCHER R"(]})", "/canvas", {"above 0"}},
    {"prefab that does not exist", R"({"objects": [)" WATCHER R"(, {"prefab": "Jawapan", "name": "A1"}]})",
     "/objects/1/prefab", {"no prefab named", "\"Jawapan\""}},
    {"script listed twice on one object",
     R"({"objects": [)" WATCHER R"(, {"name": "Nav", "scripts": [{"type": "Level", "fields": {"count": 1}},
        {"type": "Level", "fields": {"count": 2}}]}]})",
     "/objects/1/scripts/1/type", {"Level is listed twice"}},
    {"prefab instance without a name anywhere", R"({"objects": [)" WATCHER R"(, {"prefab": "Nameless"}]})",
     "/objects/1", {"needs a \"name\""}},
    {"overrides on an object that is not a prefab instance",
     R"({"objects": [)" WATCHER R"(, {"name": "A", "overrides": {}}]})", "/objects/1/overrides", {"prefab"}},
    {"template that does not exist", R"({"template": "QB_Base", "objects": [)" WATCHER R"(]})", "/template",
     {"no scene named", "\"QB_Base\""}},
    {"override of a path that does not exist",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas"}], "overrides": {"Canvas/Gone": {"active": false}}})",
     "/overrides/Canvas~1Gone", {"\"Canvas/Gone\""}},
    {"removal of a path that does not exist",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas"}], "remove": ["Canvas/Gone"]})", "/remove/0",
     {"\"Canvas/Gone\""}},
    {"invalid JSON", R"({"objects": [)" WATCHER R"(, {"name": "A",}]})", "/", {"not valid JSON"}},
    {"number too large for JSON", R"({"objects": [)" WATCHER R"(, {"name": "A", "text": {"fontSize": 1e400}}]})",
     "/", {"not valid JSON", "1e400"}},
    {"error after a removal",
     R"({"objects": [)" WATCHER R"(, {"name": "Canvas", "children": [{"name": "Old"}]}, {"name": "T", "text": {"size": 1}}],
        "remove": ["Canvas/Old"]})",
     "/objects/2/text/size", {"\"size\""}},
};

#undef WATCHER
#undef NAV

TEST_F(SceneFileErrors, ABrokenFileIsRefusedWithFilePathAndExpectationAndTheOldSceneGoesOn) {
    ASSERT_TRUE(LoadSceneText(engine, "Menu", R"({"objects": [{"name": "Menu", "scripts": [{"type": "Ticker"}]}]})"));
    ObjectRef menu = engine.Find("Menu");
    // Serves the table entry for an instance without a name: neither the prefab nor the scene
    // gives one. The prefab can be added without complaint; the missing name is found when an
    // instance is built.
    engine.GetResources().AddPrefabText("Nameless", R"({"children": [{"name": "Inside"}]})");
    // Counted with the Menu scene loaded. Each refused load must bring the world back to this
    // number, so objects left over from one broken file would show up at once.
    const std::size_t objectsBefore = engine.GetWorld().ObjectCount();
    for (const auto& broken : kBrokenFiles) {
        SCOPED_TRACE(broken.what);
        engine.GetLog().Clear();
        engine.GetResources().AddSceneText("Broken", broken.json);
        const std::string where = std::string("Broken.json: ") + broken.path + ": ";

        // Loads at once and reports failure through its result. Further down the same file goes
        // through LoadScene, which returns nothing and does its work in the next Step.
        EXPECT_FALSE(engine.LoadSceneNow("Broken"));
        std::string now = LastError();
        EXPECT_THAT(now, HasSubstr(where));
        for (const auto& f : broken.fragments) EXPECT_THAT(now, HasSubstr(f));

        // Read before the Step, so that the check below can demand exactly one more frame: the
        // refused load must neither stop the old scene for that frame nor run it twice.
        int framesBefore = menu->GetScript<Ticker>()->frames;
        engine.LoadScene("Broken");
        engine.Step(0.02f);
        EXPECT_EQ(LastError(), now);
        EXPECT_EQ(engine.SceneName(), "Menu");
        // An ASSERT, because the next line goes through this reference and would crash if the Menu
        // object had been lost.
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->GetScript<Ticker>()->frames, framesBefore + 1);
        // Nothing of the broken scene woke up or stayed behind.
        EXPECT_TRUE(JournalOf(engine).empty());
        EXPECT_EQ(engine.GetWorld().ObjectCount(), objectsBefore);
        // The staging area has to be closed as well as emptied, or the objects of the next load
        // would join a build that was never finished.
        EXPECT_FALSE(engine.GetWorld().Staging());
    }
    // And a good scene still loads after all that.
    EXPECT_TRUE(LoadSceneText(engine, "Good", R"({"objects": [{"name": "Fine"}]})"));
    // The reference turns empty once the good scene has replaced Menu. This shows that the earlier
    // checks on it meant something: it does notice when its object goes.
    EXPECT_FALSE(menu);
}

// Its constructor throws, as game code may.
class Grumpy : public Script {
public:
    static const ScriptType& Type();
    // The exception is caught by the loader, and its text becomes the end of the load error:
    // "Grumpy could not be made: no word list".
    Grumpy() { throw std::runtime_error("no word list"); }
};

const ScriptType& Grumpy::Type() {
    static const ScriptType type = ScriptClass<Grumpy>("Grumpy").Build();
    return type;
}

TEST_F(SceneFileErrors, AScriptThatCannotBeMadeStopsOnlyThatLoad) {
    engine.Scripts().Add(Grumpy::Type());
    // The object with the Recorder comes first, so its script has already been made when Grumpy
    // throws. The empty journal below shows that no hook ran on it, and the object count of 0 that
    // it was thrown away with the rest.
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "A", "scripts": [{"type": "Recorder"}]},
        {"name": "G", "scripts": [{"type": "Grumpy"}]}]})"));
    EXPECT_THAT(LastError(), HasSubstr("S.json: /objects/1/scripts/0/type: Grumpy could not be made: no word list"));
    EXPECT_FALSE(engine.GetWorld().Staging());
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 0u);
    EXPECT_TRUE(JournalOf(engine).empty());
    EXPECT_TRUE(LoadSceneText(engine, "Good", R"({"objects": [{"name": "Fine"}]})"));
    EXPECT_TRUE(engine.Find("Fine"));
}

TEST_F(SceneFileErrors, AMissingSceneIsNamed) {
    // There is no file to point into here, so the message can only be tied to the name that was
    // asked for, in quotes.
    EXPECT_FALSE(engine.LoadSceneNow("QB_Game42"));
    EXPECT_THAT(LastError(), HasSubstr("\"QB_Game42\""));
}

// ---- bindings ----

constexpr Vec2 kCentre{640, 360};  // where a root of the default canvas sits

TEST_F(SceneFileBindings, AClickRunsEveryBoundOperationWithItsArgument) {
    // Nav and Spot are inactive. Hiding an object must not cut it off from bindings: its
    // operations can still be called and it can still be passed as an argument. Arguments are read
    // by the type of the operation's parameter, so "Siti" stays text while "Canvas/Spot" becomes
    // an object.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Canvas", "children": [
          {"name": "Nav", "active": false, "scripts": [{"type": "Level", "fields": {"levelName": "QB_Game3"}}]},
          {"name": "Spot", "active": false}]},
        {"name": "Start", "image": {}, "button": {"onClick": [
          {"target": "Canvas/Nav", "script": "Level", "op": "LoadLevel"},
          {"target": "Canvas/Nav", "script": "Level", "op": "Pick", "arg": 3},
          {"target": "Canvas/Nav", "script": "Level", "op": "Greet", "arg": "Siti"},
          {"target": "Canvas/Nav", "script": "Level", "op": "Focus", "arg": "Canvas/Spot"},
          {"target": "Canvas/Nav", "script": "Level", "op": "Focus", "arg": null}]}}]})"));
    Level& nav = LevelAt("Canvas/Nav");
    // Start is a root object and sits at the centre of the canvas, so a click there hits it. The
    // operations run in the order in which the file lists them.
    EXPECT_TRUE(engine.ClickAt(kCentre));
    EXPECT_THAT(nav.calls, ElementsAre("LoadLevel QB_Game3", "Pick 3", "Greet Siti", "Focus Canvas/Spot",
                                       "Focus none"));
    // Runs the bindings directly, with no position involved. Five more calls make ten, so a button
    // keeps its bindings after the first click.
    engine.Find("Start")->Get<Button>()->Click(engine.GetLog());
    EXPECT_EQ(nav.calls.size(), 10u);
    EXPECT_TRUE(engine.GetLog().Lines().empty());
}

TEST_F(SceneFileBindings, AButtonShowsAndHidesObjectsWithoutAScript) {
    // A binding without "script" acts on the object itself through SetActive, which needs a true
    // or false as its argument. The two objects start in the opposite state of what the click
    // sets, so each change can be seen.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Canvas", "children": [{"name": "Wheel", "active": false}, {"name": "Victory"}]},
        {"name": "Next", "image": {}, "button": {"onClick": [
          {"target": "Canvas/Victory", "op": "SetActive", "arg": false},
          {"target": "Canvas/Wheel", "op": "SetActive", "arg": true}]}}]})"));
    EXPECT_TRUE(engine.ClickAt(kCentre));
    // Engine::Find skips hidden objects, which makes it the test for visibility here: Wheel is
    // found now that it is shown, and Victory isn't now that it is hidden.
    EXPECT_TRUE(engine.Find("Canvas/Wheel"));
    EXPECT_FALSE(engine.Find("Canvas/Victory"));
}

TEST_F(SceneFileBindings, AStartButtonLoadsTheLevelItsScriptNames) {
    engine.GetResources().AddSceneText("QB_Game1", R"({"objects": [{"name": "Board"}]})");
    // Start stands before Nav in the file and binds to it all the same. Paths therefore have to be
    // resolved after the objects are built, not while reading from top to bottom.
    ASSERT_TRUE(LoadSceneText(engine, "Menu", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Start", "image": {"color": "#3a7bd5"},
         "button": {"onClick": [{"target": "Canvas/Nav", "script": "LevelLoader", "op": "LoadLevel"}]}},
        {"name": "Nav", "scripts": [{"type": "LevelLoader", "fields": {"levelName": "QB_Game1"}}]}]}]})"));
    EXPECT_TRUE(engine.ClickAt(kCentre));
    // Still Menu right after the click, since LoadScene only notes the request; the Step below
    // carries it out. Were the scene replaced within the click, the button and script in use would
    // vanish under it.
    EXPECT_EQ(engine.SceneName(), "Menu");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "QB_Game1");
    EXPECT_TRUE(engine.Find("Board"));
}

TEST_F(SceneFileBindings, AnOperationThatReturnsARoutineStartsAsARoutine) {
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Nav", "scripts": [{"type": "Level"}]},
        {"name": "Quit", "image": {}, "button": {"onClick": [{"target": "Nav", "script": "Level", "op": "FadeOut"}]}}]})"));
    Level& nav = LevelAt("Nav");
    EXPECT_TRUE(engine.ClickAt(kCentre));
    // The routine has already run up to its first wait by the time ClickAt returns, so a player
    // sees the effect begin with the click and not a frame later.
    EXPECT_THAT(nav.calls, ElementsAre("fade begins"));
    // The routine is registered under the script that owns the operation, not under the button
    // that was clicked.
    EXPECT_EQ(engine.GetScheduler().CountFor(&nav), 1u);
    // Six frames have to be enough to get past the 0.1 seconds that FadeOut waits for.
    StepFrames(engine, 6);
    EXPECT_THAT(nav.calls, ElementsAre("fade begins", "fade ends"));
}

TEST_F(SceneFileBindings, ASliderPassesItsValueToOperationsBoundWithoutAnArgument) {
    // Three kinds of binding on one slider: SetVolume has a parameter and no "arg", so it gets the
    // slider's value; Pick has a fixed "arg", which wins over the value; LoadLevel has no
    // parameter, so the value is dropped. An operation that needs a string and gets no "arg" is
    // refused at load, as the broken-file table shows.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Nav", "scripts": [{"type": "Level"}]},
        {"name": "Vol", "slider": {"onValueChanged": [
          {"target": "Nav", "script": "Level", "op": "SetVolume"},
          {"target": "Nav", "script": "Level", "op": "Pick", "arg": 9},
          {"target": "Nav", "script": "Level", "op": "LoadLevel"}]}}]})"));
    // The three calls come in file order, and Pick records 9 whatever the slider's value is.
    engine.Find("Vol")->Get<Slider>()->SetValue(0.5f, engine.GetLog());
    EXPECT_THAT(LevelAt("Nav").calls, ElementsAre("SetVolume 0.500000", "Pick 9", "LoadLevel "));
}

// ---- templates ----

constexpr const char* kBase = R"({"canvas": [720, 1280], "objects": [
    {"name": "Canvas", "children": [
      {"name": "Title", "text": {"text": "Tahap 1", "fontSize": 48}},
      {"name": "Nav", "scripts": [{"type": "Level", "fields": {"levelName": "QB_Game1", "count": 5}}]},
      {"name": "Start", "image": {}, "button": {"onClick": [{"target": "Canvas/Nav", "script": "Level", "op": "LoadLevel"}]}},
      {"name": "Hint", "children": [{"name": "Arrow"}]}]},
    {"name": "Music", "scripts": [{"type": "Ticker"}]}]})";

TEST_F(SceneFileTemplates, ADerivedSceneChangesOnlyWhatItNames) {
    engine.GetResources().AddSceneText("QB_Base", kBase);
    // Overrides are merged into what the template gave: fields not mentioned keep their values,
    // and "children" adds to the existing children instead of replacing them. Stars, defined in
    // this file, points to Extra, which exists only through an override, so paths are resolved
    // after the whole scene has been put together.
    ASSERT_TRUE(LoadSceneText(engine, "QB_Game3", R"({"template": "QB_Base",
        "overrides": {
          "Canvas/Nav": {"scripts": {"Level": {"levelName": "QB_Game3"}}},
          "Canvas/Title": {"text": {"text": "Tahap 3"}},
          "Canvas": {"children": [{"name": "Extra", "text": {"text": "baru"}}]}},
        "objects": [{"name": "Stars", "scripts": [{"type": "Level", "fields": {"target": "Canvas/Extra"}}]}],
        "remove": ["Canvas/Hint", "Music"]})"));
    EXPECT_EQ(engine.CanvasSize(), (Vec2{720, 1280}));
    Level& nav = LevelAt("Canvas/Nav");
    EXPECT_EQ(nav.levelName, "QB_Game3");
    // 5 comes from the template. The override names the Level script but only its levelName, so
    // the script's other values have to survive.
    EXPECT_EQ(nav.count, 5);
    Text* title = engine.Find("Canvas/Title")->Get<Text>();
    EXPECT_EQ(title->text, "Tahap 3");
    EXPECT_FLOAT_EQ(title->fontSize, 48);
    EXPECT_EQ(engine.Find("Canvas/Extra")->Get<Text>()->text, "baru");
    EXPECT_EQ(LevelAt("Stars").target, engine.Find("Canvas/Extra"));
    EXPECT_FALSE(FindAny(engine, "Canvas/Hint"));
    EXPECT_FALSE(FindAny(engine, "Music"));
    // The removed objects are freed, not kept aside.
    EXPECT_EQ(engine.GetWorld().ObjectCount(), TreeSize(engine));
    // The template has seven objects: Canvas, Title, Nav, Start, Hint, Arrow and Music. Extra and
    // Stars make nine, and removing Hint with its Arrow, and Music, leaves six.
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 6u);
    // The template's binding reaches the derived scene's object.
    EXPECT_TRUE(engine.ClickAt({360, 640}));
    EXPECT_THAT(nav.calls, ElementsAre("LoadLevel QB_Game3"));
    // The template itself is unchanged.
    ASSERT_TRUE(engine.LoadSceneNow("QB_Base"));
    // Loading a derived scene must not write its overrides back into the template's stored data. A
    // second scene built on the same template would otherwise start from QB_Game3's values.
    EXPECT_EQ(LevelAt("Canvas/Nav").levelName, "QB_Game1");
    EXPECT_TRUE(FindAny(engine, "Canvas/Hint/Arrow"));
}

TEST_F(SceneFileTemplates, ChainsInheritTheCanvasUnlessTheyOverrideIt) {
    engine.GetResources().AddSceneText("QB_Base", kBase);
    engine.GetResources().AddSceneText("QB_Wide", R"({"template": "QB_Base", "canvas": [1920, 1080],
        "overrides": {"Canvas/Nav": {"scripts": {"Level": {"count": 6}}}}})");
    // The scripts are overridden in list form here and in object form in QB_Wide. Both forms
    // change the Level script that is already on the object. Listing a type twice within one list
    // is an error, but listing one the template already has is an override.
    engine.GetResources().AddSceneText("QB_Wide2", R"({"template": "QB_Wide",
        "overrides": {"Canvas/Nav": {"scripts": [{"type": "Level", "fields": {"levelName": "QB_Wide2"}}]}}})");
    ASSERT_TRUE(engine.LoadSceneNow("QB_Wide2"));
    // QB_Wide2 gives no canvas, so it takes the one of its nearest template that does: 1920 by
    // 1080 from QB_Wide, and not the 720 by 1280 of QB_Base behind it.
    EXPECT_EQ(engine.CanvasSize(), (Vec2{1920, 1080}));
    Level& nav = LevelAt("Canvas/Nav");
    EXPECT_EQ(nav.levelName, "QB_Wide2");
    // Each step of the chain leaves its mark: QB_Base sets count to 5, QB_Wide changes it to 6,
    // and QB_Wide2 changes only levelName.
    EXPECT_EQ(nav.count, 6);
    // One script, not two: the list form must not have added a second Level beside the inherited
    // one.
    EXPECT_EQ(engine.Find("Canvas/Nav")->Scripts().size(), 1u);
}

TEST_F(SceneFileTemplates, ATemplateLoopIsAnError) {
    // Self is the shortest loop, a scene that names itself. A, B and C make a ring of three, so
    // starting from any of them comes back to the start after three steps.
    engine.GetResources().AddSceneText("Self", R"({"template": "Self"})");
    engine.GetResources().AddSceneText("A", R"({"template": "B", "objects": [{"name": "InA"}]})");
    engine.GetResources().AddSceneText("B", R"({"template": "C"})");
    engine.GetResources().AddSceneText("C", R"({"template": "A"})");
    for (const char* name : {"Self", "A", "B"}) {
        SCOPED_TRACE(name);
        engine.GetLog().Clear();
        EXPECT_FALSE(engine.LoadSceneNow(name));
        EXPECT_THAT(LastError(), HasSubstr("/template: "));
        EXPECT_THAT(LastError(), HasSubstr("loop"));
    }
    // Belongs to the last round of the loop above, which started from B, so it depends on B being
    // last in that list. The message spells out the way round and ends with the name that closed
    // it.
    EXPECT_THAT(LastError(), HasSubstr("B -> C -> A -> B"));
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 0u);
}

TEST_F(SceneFileTemplates, AnErrorInTheTemplatesOwnFileNamesThatFile) {
    engine.GetResources().AddSceneText("QB_Base", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Nav", "scripts": [{"type": "Level", "fields": {"levelName": "QB_Game1", "cuont": 5}}]}]}]})");
    engine.GetResources().AddSceneText("QB_Base2", R"({"objects": [{"name": "Canvas", "textt": {}}]})");
    // The override touches the very script that holds the misspelled field "cuont". The merged
    // script has values from two files, and the error must still name the file in which the bad
    // key was written.
    engine.GetResources().AddSceneText("QB_Game3", R"({"template": "QB_Base",
        "overrides": {"Canvas/Nav": {"scripts": {"Level": {"levelName": "QB_Game3"}}}}})");
    engine.GetResources().AddSceneText("QB_Game4", R"({"template": "QB_Base2"})");
    EXPECT_FALSE(engine.LoadSceneNow("QB_Game3"));
    EXPECT_THAT(LastError(), HasSubstr("QB_Base.json: /objects/0/children/0/scripts/0/fields/cuont: "));
    EXPECT_FALSE(engine.LoadSceneNow("QB_Game4"));
    EXPECT_THAT(LastError(), HasSubstr("QB_Base2.json: /objects/0/textt: "));
}

TEST_F(SceneFileTemplates, RemovingAnObjectAlsoDropsTheValuesInsideIt) {
    // The panel's binding points at a sibling that goes with it; the rest stays checked.
    engine.GetResources().AddSceneText("QB_Base", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Panel", "children": [
          {"name": "Nav", "scripts": [{"type": "Level"}]},
          {"name": "Go", "button": {"onClick": [{"target": "Canvas/Panel/Nav", "script": "Level", "op": "LoadLevel"}]}}]},
        {"name": "Keep", "scripts": [{"type": "Level", "fields": {"target": "Canvas/Panel"}}]}]}]})");
    // Takes away Panel with the Nav and Go inside it, so Go's binding to Nav disappears together
    // with its target. Keep has to be removed too, since its target field points at Panel.
    engine.GetResources().AddSceneText("NoPanel", R"({"template": "QB_Base", "remove": ["Canvas/Panel", "Canvas/Keep"]})");
    engine.GetResources().AddSceneText("HalfPanel", R"({"template": "QB_Base", "remove": ["Canvas/Panel"]})");
    ASSERT_TRUE(engine.LoadSceneNow("NoPanel"));
    // Canvas is the one object left; the count also shows that Panel's children went with it.
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 1u);
    // What stays and points into the removed part is still an error, in the template's file.
    EXPECT_FALSE(engine.LoadSceneNow("HalfPanel"));
    EXPECT_THAT(LastError(), HasSubstr("QB_Base.json: /objects/0/children/1/scripts/0/fields/target: "));
    // The one object is the Canvas of NoPanel, which stays loaded because HalfPanel was refused.
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 1u);
}

// ---- prefabs ----

constexpr const char* kAnswerButton = R"({"name": "Answer", "image": {},
    "button": {"onClick": [{"target": ".", "script": "Level", "op": "Focus", "arg": "Label"}]},
    "scripts": [{"type": "Level", "fields": {"target": "./Label", "label": "Label", "count": 1}}],
    "children": [{"name": "Label", "text": {"text": "?"}}]})";

TEST_F(SceneFilePrefabs, EachInstancePointsToItsOwnChildrenAndSceneValuesResolveInTheScene) {
    engine.GetResources().AddPrefabText("AnswerButton", kAnswerButton);
    // Paths are read in the file that wrote them. In the prefab, "." is the instance's root, and
    // "Label" and "./Label" are the same child. In the scene, "Score" is searched from the scene's
    // own root. An instance's "overrides" are keyed by paths below the instance, with "." again
    // for its root.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [
        {"name": "Score", "active": false},
        {"prefab": "AnswerButton", "name": "Answer1", "rect": {"position": [-200, 0]},
         "scripts": {"Level": {"target": "Score"}},
         "overrides": {"Label": {"text": {"text": "A"}}, ".": {"tag": "jawapan"}}},
        {"prefab": "AnswerButton", "name": "Answer2", "rect": {"position": [200, 0]}}]})"));
    Level& first = LevelAt("Answer1");
    Level& second = LevelAt("Answer2");
    // The scene's value replaces the one from the prefab for this instance alone; Answer2 keeps
    // the prefab's target, which is its own Label.
    EXPECT_EQ(first.target, FindAny(engine, "Score")->Ref());
    EXPECT_EQ(second.target, engine.Find("Answer2/Label"));
    EXPECT_EQ(first.label.GetObject(), engine.Find("Answer1/Label"));
    EXPECT_EQ(second.label.GetObject(), engine.Find("Answer2/Label"));
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(engine.Find("Answer1/Label")->Get<Text>()->text, "A");
    EXPECT_EQ(engine.Find("Answer2/Label")->Get<Text>()->text, "?");
    EXPECT_EQ(engine.Find("Answer1")->Tag(), "jawapan");
    // The instances sit 200 to the right and to the left of the centre, as their rect positions
    // say, so each click reaches one of them. Answer2 is clicked first.
    EXPECT_TRUE(engine.ClickAt(kCentre + Vec2{200, 0}));
    EXPECT_TRUE(engine.ClickAt(kCentre - Vec2{200, 0}));
    // One entry each, naming its own Label: the binding written once in the prefab was bound
    // separately for each instance, and neither click reached the other.
    EXPECT_THAT(first.calls, ElementsAre("Focus Answer1/Label"));
    EXPECT_THAT(second.calls, ElementsAre("Focus Answer2/Label"));
}

TEST_F(SceneFilePrefabs, PrefabsNestAndEachFileResolvesItsOwnPaths) {
    engine.GetResources().AddPrefabText("UI/AnswerButton", kAnswerButton);
    // Card puts an AnswerButton inside itself, changes the text of its Label, and has a Brain that
    // points into that nested instance. The path "Choice/Label" starts at Card's root, even though
    // Label comes from the other prefab.
    engine.GetResources().AddPrefabText("Card", R"({"name": "Card", "children": [
        {"prefab": "UI/AnswerButton", "name": "Choice", "overrides": {"Label": {"text": {"text": "dalam"}}}},
        {"name": "Brain", "scripts": [{"type": "Level", "fields": {"target": "Choice/Label"}}]}]})");
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "Canvas", "children": [
        {"prefab": "Card", "name": "Card1"},
        {"prefab": "Card", "name": "Card2", "overrides": {"Choice/Label": {"text": {"text": "luar"}}}}]}]})"));
    for (const char* card : {"Canvas/Card1", "Canvas/Card2"}) {
        SCOPED_TRACE(card);
        // A std::string, because a const char* can't be joined to a literal with +.
        const std::string c = card;
        EXPECT_EQ(LevelAt(c + "/Brain").target, engine.Find(c + "/Choice/Label"));
        EXPECT_EQ(LevelAt(c + "/Choice").target, engine.Find(c + "/Choice/Label"));
    }
    EXPECT_EQ(engine.Find("Canvas/Card1/Choice/Label")->Get<Text>()->text, "dalam");
    // Both Card and the scene set this text. The outer file wins, so "luar" from the scene
    // replaces "dalam" from the prefab, while Card1, which the scene leaves alone, keeps "dalam".
    EXPECT_EQ(engine.Find("Canvas/Card2/Choice/Label")->Get<Text>()->text, "luar");
}

TEST_F(SceneFilePrefabs, ErrorsNameThePrefabFileOrTheInstanceInTheScene) {
    engine.GetResources().AddPrefabText("AnswerButton", kAnswerButton);
    engine.GetResources().AddPrefabText("Bad", R"({"name": "Bad", "children": [{"name": "L", "text": {"txt": "?"}}]})");
    engine.GetResources().AddPrefabText("Loop", R"({"name": "Loop", "children": [{"prefab": "Loop"}, {"prefab": "Loop"}]})");
    engine.GetResources().AddPrefabText("Outside", R"({"name": "O", "scripts": [{"type": "Level", "fields": {"target": "Score"}}]})");
    struct Case {
        const char* scene;
        const char* where;
        const char* fragment;
    };
    // An error inside a prefab is reported in the prefab's file, with a path from the prefab's
    // root. A wrong override or a value written on the instance is reported in the scene. That is
    // why "Label" fails on the instance in S.json: written in the scene, it is looked up from the
    // scene's root, where there is no such object.
    const Case cases[] = {
        {R"({"objects": [{"name": "C", "children": [{"prefab": "Bad"}]}]})", "Bad.json: /children/0/text/txt: ", "txt"},
        {R"({"objects": [{"prefab": "AnswerButton", "overrides": {"Labl": {"active": false}}}]})",
         "S.json: /objects/0/overrides/Labl: ", "\"Labl\""},
        {R"({"objects": [{"prefab": "AnswerButton", "scripts": {"Level": {"target": "Label"}}}]})",
         "S.json: /objects/0/scripts/Level/target: ", "\"Label\""},
        // A prefab sees only its own objects, not the scene it is placed in.
        {R"({"objects": [{"name": "Score"}, {"prefab": "Outside"}]})", "Outside.json: /scripts/0/fields/target: ",
         "\"Score\""},
        {R"({"objects": [{"prefab": "Loop"}]})", "Loop.json: /children/0/prefab: ", "prefab loop: Loop -> Loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        engine.GetLog().Clear();
        EXPECT_FALSE(LoadSceneText(engine, "S", c.scene));
        EXPECT_THAT(LastError(), HasSubstr(c.where));
        EXPECT_THAT(LastError(), HasSubstr(c.fragment));
        EXPECT_EQ(engine.GetWorld().ObjectCount(), 0u);
    }
}

// ---- hostile files: depth and size ----

std::string Repeat(std::string_view s, std::size_t n) {
    std::string out;
    // The final size is known, and some callers ask for 100,000 copies, so the memory is taken
    // once. With n at 0 or an empty s the result is empty.
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// `levels` objects, each the only child of the one before, the last holding `leaf`.
std::string ChildChain(std::size_t levels, const std::string& leaf) {
    // With an empty leaf the innermost children array is empty. With levels at 0 the result is the
    // leaf alone, so ChildChain(n, leaf) is a chain of n objects named "L" plus whatever the leaf
    // adds.
    return Repeat(R"({"name": "L", "children": [)", levels) + leaf + Repeat("]}", levels);
}

using SceneFileLimits = SceneFileTest;

TEST_F(SceneFileLimits, AValueIsDescribedAsItsJsonCutToTheLimitWithoutReadingTheRest) {
    constexpr std::size_t kMax = limits::kMaxQuotedChars;
    // Ordinary values read as their JSON, cut as before.
    for (const char* text : {R"(5)", R"(-2.5)", R"(null)", R"("kucing")", R"({"a": [1, true, null], "b": {}})",
                             R"("tab\there \"quoted\" back\\slash \u0001")", R"([1e300, 18446744073709551615])",
                             R"(["Selamat pagi, cikgu!", "Selamat petang, cikgu!", "Selamat malam!"])"}) {
        SCOPED_TRACE(text);
        const Json value = Json::parse(text);
        std::string dumped = value.dump();
        // The cut keeps the whole text, dots included, within the limit: kMax - 3 characters and
        // then "...". A text of exactly kMax characters is left whole.
        if (dumped.size() > kMax) dumped = dumped.substr(0, kMax - 3) + "...";
        EXPECT_EQ(DescribeJson(value), dumped);
    }
    // A value far deeper or longer than anything shown (the parser keeps its own stack).
    const std::size_t deep = 100'000;
    EXPECT_EQ(DescribeJson(Json::parse(Repeat("[", deep) + Repeat("]", deep))), Repeat("[", kMax - 3) + "...");
    // The expected text is spelled out for a limit of 60: {"a": is five characters, eleven of them
    // make 55, the two characters {" make 57, and the dots make 60. The other checks here follow
    // kMaxQuotedChars by themselves; this one has to be worked out again if the limit changes.
    EXPECT_EQ(DescribeJson(Json::parse(Repeat(R"({"a":)", deep) + "1" + Repeat("}", deep))),
              Repeat(R"({"a":)", 11) + R"({"...)");
    const std::string longText(1 << 20, 'a');
    // The opening quote, kMax - 4 letters and three dots make kMax characters. The closing quote
    // falls away with the cut, so a cut text can be told from a whole one.
    EXPECT_EQ(DescribeJson(Json(longText)), "\"" + std::string(kMax - 4, 'a') + "...");
    EXPECT_EQ(QuoteText(longText), DescribeJson(Json(longText)));
    // A cut never splits a character: "é" is two bytes, and the one at the cut goes whole.
    EXPECT_EQ(DescribeJson(Json("x" + Repeat("é", 100))), "\"x" + Repeat("é", (kMax - 5) / 2) + "...");
}

TEST_F(SceneFileLimits, FilesTooDeepAreRefusedNamingTheFileAndWhereAndJustInsideTheLimitLoad) {
    constexpr std::size_t kMax = limits::kMaxNesting;
    const std::string tooDeep = "values nest more than " + std::to_string(kMax) + " deep";
    struct Case {
        const char* what;
        std::string json;
        std::string where;  // in Deep.json
        std::string message;
    };
    // The scene object is level 1 and the canvas's outer array level 2, so the first array past
    // the limit has kMax - 1 steps of /0 after /canvas. Objects take two levels each, starting at
    // level 3: if the limit were 64, the object after 31 steps of /children/0 would be at level
    // 65, and 31 is (64 - 2) / 2. The reported place depends on the limit, not on how deep the
    // file really goes.
    const Case cases[] = {
        {"a canvas of 100,000 arrays", R"({"canvas": )" + Repeat("[", 100'000) + Repeat("]", 100'000) + "}",
         "/canvas" + Repeat("/0", kMax - 1), tooDeep},
        {"a canvas one array past the limit", R"({"canvas": )" + Repeat("[", kMax) + Repeat("]", kMax) + "}",
         "/canvas" + Repeat("/0", kMax - 1), tooDeep},
        // The scene object and the canvas's arrays fill the limit: read, and refused as a canvas.
        {"a canvas nested to the limit", R"({"canvas": )" + Repeat("[", kMax - 1) + Repeat("]", kMax - 1) + "}",
         "/canvas", "expected a pair of numbers [x, y], found " + Repeat("[", limits::kMaxQuotedChars - 3) + "..."},
        {"children 2,500 deep", R"({"objects": [)" + ChildChain(2'500, "") + "]}",
         "/objects/0" + Repeat("/children/0", (kMax - 2) / 2), tooDeep},
        {"the deep children after a sibling", R"({"objects": [{"name": "A"}, )" + ChildChain(2'500, "") + "]}",
         "/objects/1" + Repeat("/children/0", (kMax - 2) / 2), tooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.GetLog().Clear();
        EXPECT_FALSE(LoadSceneText(engine, "Deep", c.json));
        const std::string error = LastError();
        // EndsWith covers the message to its last character, so it also shows that nothing from
        // the deep remainder of the file follows.
        EXPECT_THAT(error, ::testing::EndsWith("Deep.json: " + c.where + ": " + c.message));
        EXPECT_EQ(engine.GetWorld().ObjectCount(), 0u);
    }
    // The most children one file can nest: each object and its children array take a level,
    // beside the scene object, its "objects" array and the leaf.
    const std::size_t inOneFile = (kMax - 3) / 2;
    ASSERT_TRUE(LoadSceneText(engine, "Deep", R"({"objects": [)" + ChildChain(inOneFile, R"({"name": "Leaf"})") + "]}"))
        << LastError();
    EXPECT_TRUE(engine.Find(Repeat("L/", inOneFile) + "Leaf"));
}

TEST_F(SceneFileLimits, ObjectsNestedPastTheLimitThroughPrefabsAreRefusedInTheFileThatGoesOver) {
    constexpr std::size_t kMax = limits::kMaxNesting;
    // A prefab of a chain that holds an instance of the next: each file stays within its own
    // nesting, while the objects nest through all three.
    const std::size_t perFile = (kMax - 1) / 2;
    Resources& res = engine.GetResources();
    res.AddPrefabText("A", ChildChain(perFile, R"({"prefab": "B"})"));
    res.AddPrefabText("B", ChildChain(perFile, R"({"prefab": "C"})"));
    // Two prefabs bring perFile objects each, and C fills up the rest. With a limit of 64 that is
    // 64 - 62 = 2 objects: one "L" from the chain and Last. The instance of B or C adds no level
    // of its own, as the prefab's root takes its place.
    const std::size_t inC = kMax - 2 * perFile;  // objects of C that fill the limit
    res.AddPrefabText("C", ChildChain(inC - 1, R"({"name": "Last"})"));
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"prefab": "A"}]})")) << LastError();
    // kMax - 1 objects named "L" and then Last make kMax names in the path, so the limit itself is
    // still allowed. The instances have no name in the files and take "L" from their prefab's
    // root.
    EXPECT_TRUE(engine.Find(Repeat("L/", kMax - 1) + "Last"));

    // Adding a prefab under a name in use replaces its text for the next load. C is now one object
    // longer, which puts Last one past the limit, and the path counts from C's root because C is
    // the file that goes over.
    res.AddPrefabText("C", ChildChain(inC, R"({"name": "Last"})"));
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"prefab": "A"}]})"));
    EXPECT_THAT(LastError(), ::testing::EndsWith("C.json: " + Repeat("/children/0", inC) + ": objects nest more than " +
                                                 std::to_string(kMax) + " deep"));
    // Children an override adds count below the object they are added to.
    res.AddPrefabText("C", ChildChain(inC - 1, R"({"name": "Last"})"));
    const std::string last = Repeat("L/", kMax - 1) + "Last";
    // C is back to the length that fits, so Last is again the deepest object allowed and an Extra
    // below it is one too many. The error belongs to the override in S.json, whose key is the
    // whole path; JsonPointerEscape turns each slash in it into ~1.
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"prefab": "A"}], "overrides": {")" + last +
                                                R"(": {"children": [{"name": "Extra"}]}}})"));
    EXPECT_THAT(LastError(), ::testing::EndsWith("S.json: /overrides/" + JsonPointerEscape(last) +
                                                 "/children/0: objects nest more than " + std::to_string(kMax) +
                                                 " deep"));
    // A scene refused keeps the one before it whole.
    EXPECT_EQ(engine.GetWorld().ObjectCount(), kMax);
    EXPECT_TRUE(engine.Find(last));
}

TEST_F(SceneFileLimits, TextThatIsNotJsonIsQuotedCutWhereTheParserStopped) {
    // The string is never closed, so the parser reads 100,000 letters before it reaches the end of
    // the text. What it last read would be as long as the file if it were quoted whole.
    const std::string unclosed = R"({"objects": [{"name": ")" + std::string(100'000, 'a');
    EXPECT_FALSE(LoadSceneText(engine, "S", unclosed));
    const std::string error = LastError();
    EXPECT_THAT(error, HasSubstr("S.json: /: not valid JSON: "));
    EXPECT_THAT(error, HasSubstr("last read: '\"aaaa"));
    EXPECT_THAT(error, ::testing::EndsWith("...'"));
    // The bound leaves room for the file name and the parser's own words around the cut text; it
    // is far below the 100,000 letters read.
    EXPECT_LT(error.size(), 400u);
}

TEST_F(SceneFileLimits, ANameOfAnyLengthIsQuotedCut) {
    const std::string name = "Images/" + std::string(100'000, 'x');
    // The name is valid JSON and gets as far as the picture look-up, so this is about cutting a
    // name quoted in an error and not the parser's text.
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "I", "image": {"picture": ")" + name + R"("}}]})"));
    const std::string error = LastError();
    EXPECT_THAT(error, HasSubstr("S.json: /objects/0/image/picture: unknown picture \"Images/xxx"));
    EXPECT_LT(error.size(), 200u);
}

// A key may hold any character; the path in the message escapes the control characters as the
// quoted key does, so a line break in a key cannot split the error in two.
TEST_F(SceneFileLimits, AKeyWithALineBreakIsEscapedInThePath) {
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "I", "rect": {"a\nb\u0001/~": 1}}]})"));
    const std::string error = LastError();
    EXPECT_THAT(error, HasSubstr(R"(S.json: /objects/0/rect/a\nb\u0001~1~0: unknown field "a\nb\u0001/~" of rect)"));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// ---- content folder ----

std::filesystem::path SourceDir() {
    // Lets a build run the tests from any folder. Without the variable the current folder is
    // taken, so the tests must then be started from the source folder to find
    // tests/fixtures/content.
    const char* dir = std::getenv("BIJAK_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// Adds a real content folder to what SceneFileTest has set up. The base constructor runs first, so
// the assets it gives by key are already there when the folder is indexed.
class SceneFileContent : public SceneFileTest {
protected:
    SceneFileContent() {
        root = SourceDir() / "tests/fixtures/content";
        engine.GetResources().IndexFolder(root);
    }
    std::filesystem::path root;
};

TEST_F(SceneFileContent, IndexKeysAreNamesBelowTheirFolderWithoutExtension) {
    Resources& res = engine.GetResources();
    // The key is the path below the folder of its kind, without the extension:
    // pictures/Images/kucing.png becomes "Images/kucing". Subfolders stay part of the key, so the
    // sound here is "Sounds/meow", a different key from the "meow" the base fixture adds.
    EXPECT_TRUE(res.Has(AssetKind::Picture, "Images/kucing"));
    EXPECT_TRUE(res.Has(AssetKind::Sound, "Sounds/meow"));
    EXPECT_TRUE(res.Has(AssetKind::Clip, "Bounce"));
    EXPECT_TRUE(res.HasScene("Levels/QB_Game1"));
    EXPECT_TRUE(res.Prefab("AnswerButton").has_value());
    // The base fixture added this same key without a file. After indexing, the entry has to lead
    // to the file in the folder.
    EXPECT_EQ(res.Find(AssetKind::Picture, "Images/kucing")->file, root / "pictures/Images/kucing.png");
}

TEST_F(SceneFileContent, ANameIsAKeyAndNeverReachesAFileOutsideTheFolder) {
    Resources& res = engine.GetResources();
    const std::string outside = (SourceDir() / "CMakeLists").string();
    // Put behind the picture folder as paths, several of these would lead to files that exist;
    // "../pictures/Images/kucing" even leads to the picture indexed as "Images/kucing". They must
    // still be unknown, because a name is compared with the indexed keys and isn't opened as a
    // path.
    for (const std::string& name :
         {std::string("../pictures/Images/kucing"), std::string("Images/../Images/kucing"),
          std::string("./Images/kucing"), std::string("/etc/passwd"), std::string("../../../CMakeLists"),
          outside, (root / "pictures/Images/kucing").string(), std::string("Images/kucing.png")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(res.Has(AssetKind::Picture, name));
        EXPECT_FALSE(res.Has(AssetKind::Clip, name));
    }
    // The same for scenes and prefabs, in each way a name can come in: asking for the text, asking
    // whether it exists, and loading it.
    for (const std::string& name :
         {std::string("../scenes/Levels/QB_Game1"), std::string("Levels/../Levels/QB_Game1"),
          std::string("Levels/QB_Game1.json"), std::string("/etc/passwd"), std::string("../prefabs/AnswerButton"),
          std::string("../../../../CMakeLists"), outside, (root / "scenes/Levels/QB_Game1").string()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(res.Scene(name).has_value());
        EXPECT_FALSE(res.HasScene(name));
        EXPECT_FALSE(res.Prefab(name).has_value());
        EXPECT_FALSE(engine.LoadSceneNow(name));
    }
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "I", "image": {"picture": "Images/../Images/kucing"}}]})"));
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"prefab": "../scenes/Levels/QB_Game1"}]})"));
}

TEST_F(SceneFileContent, AFileThatLinksOutOfTheFolderIsKeyedByItsOwnName) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time apart. The folder is cleared
    // first in case an earlier run with the same id left something behind.
    fs::path temp = fs::temp_directory_path() / ("bijak-content-" + std::to_string(::getpid()));
    fs::remove_all(temp);
    fs::create_directories(temp / "content/pictures/Images");
    { std::ofstream(temp / "secret.png") << "not a picture"; }
    std::error_code ec;
    // The form with an error_code doesn't throw where links can't be made, so the test can tidy up
    // and skip instead of failing.
    fs::create_symlink(temp / "secret.png", temp / "content/pictures/Images/link.png", ec);
    if (ec) {
        // Has to come before GTEST_SKIP, which returns from the test at once.
        fs::remove_all(temp);
        GTEST_SKIP() << "no symbolic links here: " << ec.message();
    }
    // A separate Resources and not the engine's, so that the keys listed below come from the
    // temporary folder alone.
    Resources res;
    res.IndexFolder(temp / "content");
    EXPECT_TRUE(res.Has(AssetKind::Picture, "Images/link"));
    // The link points two folders and more up, yet its key must be built from where the link lies,
    // "Images/link", and not from where it leads.
    for (const auto& key : res.Keys(AssetKind::Picture)) EXPECT_THAT(key, ::testing::Not(HasSubstr("..")));
    fs::remove_all(temp);
}

TEST_F(SceneFileContent, ASceneFromTheFolderLoadsTwiceFromTheSameCachedClipAndFreshValues) {
    ASSERT_TRUE(engine.LoadSceneNow("Levels/QB_Game1")) << LastError();
    Level& first = LevelAt("Canvas/Nav");
    EXPECT_EQ(first.levelName, "QB_Game2");
    EXPECT_EQ(first.picture.key, "Images/kucing");
    EXPECT_EQ(first.sound.key, "Sounds/meow");
    EXPECT_EQ(engine.Find("Canvas/Answer1/Label")->Get<Text>()->text, "A");
    // Kept to compare after the second load. The clip belongs to the resources and not to the
    // scene, so this pointer outlives the objects of the first load.
    const AnimationClip* clip = engine.Find("Canvas/Logo")->Get<AnimationPlayer>()->State("Bounce")->clip;
    EXPECT_EQ(clip, &engine.GetResources().Clip("Bounce"));
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    // Changes the living script only. The check after the second load shows that values are built
    // anew from the file and that the change didn't get into anything kept between loads.
    first.levelName = "changed while playing";
    // Taken before the reload because the reference called first dangles once its scene is gone
    // and mustn't be used after that. An ObjectRef can still be asked, and answers that its object
    // no longer exists.
    ObjectRef firstNav = engine.Find("Canvas/Nav");

    ASSERT_TRUE(engine.LoadSceneNow("Levels/QB_Game1"));
    EXPECT_FALSE(firstNav);
    EXPECT_EQ(LevelAt("Canvas/Nav").levelName, "QB_Game2");
    // The same address as in the first load, so the clip was neither read again nor copied for the
    // new scene.
    EXPECT_EQ(engine.Find("Canvas/Logo")->Get<AnimationPlayer>()->State("Bounce")->clip, clip);
    // The clip played automatically: the file asks for it.
    EXPECT_TRUE(engine.Find("Canvas/Logo")->Get<AnimationPlayer>()->IsPlaying());

    // A text given in memory wins over the file of the same name.
    engine.GetResources().AddSceneText("Levels/QB_Game1", R"({"objects": [{"name": "FromText"}]})");
    ASSERT_TRUE(engine.LoadSceneNow("Levels/QB_Game1"));
    EXPECT_TRUE(engine.Find("FromText"));
}

TEST_F(SceneFileContent, ErrorsInFolderFilesNameThoseFiles) {
    EXPECT_FALSE(engine.LoadSceneNow("Broken"));
    // For content from the folder, messages give the full path of the file, where a scene given as
    // text is named by its key and ".json" alone. The broken files in the folder didn't stop it
    // from being indexed; each is reported when something asks for it.
    EXPECT_THAT(LastError(), HasSubstr((root / "scenes/Broken.json").string() + ": /: not valid JSON"));
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "A", "animation": {"clips": ["Broken"]}}]})"));
    // The scene S is well formed, and what is wrong lies in the clip it names. The error therefore
    // gives the clip's file and the path inside it, not the place in S that mentions the clip.
    EXPECT_THAT(LastError(), HasSubstr((root / "animations/Broken.json").string() + ": /curves/0/property: "));
    EXPECT_THAT(LastError(), HasSubstr("\"wobble\""));
    EXPECT_FALSE(LoadSceneText(engine, "S", R"({"objects": [{"name": "A", "animation": {"clips": ["Huge"]}}]})"));
    EXPECT_THAT(LastError(), HasSubstr((root / "animations/Huge.json").string() + ": /: not valid JSON"));
    EXPECT_EQ(engine.GetWorld().ObjectCount(), 0u);
}

TEST_F(SceneFileContent, AClipGivenAgainReplacesTheDataThatPlayersAreBoundTo) {
    // The file says nothing about playAutomatically, and the player is expected to run: with a
    // default clip given, playing is the default.
    ASSERT_TRUE(LoadSceneText(engine, "S", R"({"objects": [{"name": "P", "animation": {"clips": ["Pop"], "defaultClip": "Pop"}}]})"));
    ObjectRef p = engine.Find("P");
    ASSERT_TRUE(p->Get<AnimationPlayer>()->IsPlaying());
    // The player holds a pointer to the clip, so the new data has to take effect for the player
    // already running, without a reload. The old curve stays between 0 and 1 and the new one is 5
    // from start to end, so a scale of 5 after one Step can come only from the new data, whatever
    // the playing time is.
    engine.GetResources().AddClip("Pop", AnimationClip::Parse("Pop", Json::parse(R"({"length": 2,
        "curves": [{"property": "scale.x", "keys": [[0, 5], [2, 5]]}]})"), "Pop.json"));
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(p->Rect().localScale.x, 5);
    EXPECT_FLOAT_EQ(p->Get<AnimationPlayer>()->ClipLength("Pop"), 2);
}

}  // namespace
}  // namespace core
