// bijak-lint on small content folders written for each fault: a clean folder (a quiz, a word
// level, and a level-select screen of five matching levels), then one change at a time and the
// lines it must bring; and the command line's exit codes. The shipped content is the CTest
// test content_lint.
#include "tools/lint/ContentLint.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lint {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Files = std::map<std::string, std::string>;  // path below the folder: text; empty: no file

// Owns one fresh folder on disk for as long as the object lives, so each use starts from nothing
// and leaves nothing behind. Lint makes one per call; the command-line test keeps three side by
// side.
class TempFolder {
public:
    // mkdtemp makes a folder with a name no other has and writes that name over the six X's in
    // place, so it needs a writable, null-terminated buffer: name.data() on a non-const string,
    // not c_str(). On failure it returns null; the throw then leaves the constructor, and the
    // destructor does not run for a folder that was not made.
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "bijak-lint-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("no temporary folder");
        root_ = name;
    }
    // Removes the folder with all below it. The overload that takes an error_code reports a failed
    // removal there and does not throw for it; an exception leaving a destructor would end the
    // whole test program.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Two objects with the same root_ would remove the same folder twice, the first taking it away
    // while the other still uses it. Deleting the copies also leaves the class without a move, so
    // a TempFolder stays where it was declared.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes the files into the folder, adding to what is there. An entry with empty text is
    // skipped, not deleted on disk. As Lint merges its changes before it writes into a new folder,
    // a change to "" leaves that file of Base() out.
    void Write(const Files& files) const {
        for (const auto& [file, text] : files) {
            if (text.empty()) continue;
            // A file stream does not make folders, so the ones above the file come first; those
            // already there are no error.
            fs::create_directories((root_ / file).parent_path());
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // file before the linter opens it. Binary mode keeps the bytes as given, with no
            // change of line ends.
            std::ofstream(root_ / file, std::ios::binary) << text;
        }
    }
    const fs::path& Root() const { return root_; }

private:
    // Set after mkdtemp has filled in the name, and not changed afterwards: the destructor removes
    // whatever this path names.
    fs::path root_;
};

// ---- the pieces of a content folder ----

std::string Record(const std::string& question,
                   const std::vector<std::pair<std::string, bool>>& answers,
                   const std::string& image = "", const std::string& time = "10",
                   const std::string& bonus = "100") {
    // The texts go in unescaped, so a question or answer with & or < would make the bank
    // malformed. Time and bonus are strings, not numbers, so that a case can write a value like
    // "abc" that does not read as one.
    std::string xml = "<record><Question>" + question + "</Question><Image>" + image +
                      "</Image><Followup></Followup>" + "<Bonus>" + bonus + "</Bonus><Time>" +
                      time + "</Time><Answers>";
    // The answers keep the order given. An empty list leaves an empty Answers element, which the
    // case with no answers at all relies on.
    for (const auto& [text, right] : answers) {
        // The first literal is made a std::string because + cannot join two char pointers, and the
        // choice of "true" or "false" is one.
        xml += std::string("<Answer correct=\"") + (right ? "true" : "false") + "\" picture=\"\">" +
               text + "</Answer>";
    }
    return xml + "</Answers></record>";
}

// Puts the records under one root in the order given. The findings count them from 1, so in
// Bank({kCat, kFish}) the fish is record 2.
std::string Bank(const std::vector<std::string>& records) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<questions>";
    for (const auto& r : records) xml += r;
    return xml + "</questions>\n";
}

// The two sound records of the clean bank. This one names the picture "kucing", which Base()
// supplies; the other has no picture, and its right answer is the second, not the first.
const std::string kCat = Record("Kucing mengiau.", {{"Betul", true}, {"Salah", false}}, "kucing");
const std::string kFish = Record("Ikan terbang.", {{"Betul", false}, {"Salah", true}});

// A quiz of two answer buttons that plays data/Banks/B.xml. Members of controller replace the
// defaults of the same key or add to them: {{"mainMenuLevelName", "Nowhere"}} changes the menu and
// leaves the bank and the buttons.
std::string QuizScene(const Json& controller = Json::object()) {
    Json fields = {{"answerObjects", {"Answers/A1", "Answers/A2"}},
                   {"questions", "Banks/B"},
                   {"mainMenuLevelName", "Menu"}};
    if (controller.is_object()) fields.update(controller);
    // The order of the objects matters: the controller is second, and the expected lines find it
    // at /objects/1/scripts/0. The children of Answers must match the paths in answerObjects; with
    // two of them, a record of three answers is one too many.
    return Json{{"objects",
                 {{{"name", "Answers"}, {"children", {{{"name", "A1"}}, {{"name", "A2"}}}}},
                  {{"name", "Controller"},
                   {"scripts", {{{"type", "ZEVGameController"}, {"fields", fields}}}}}}}}
        .dump();
}

// A word game: the controller is script 0 of the one object and the word list is script 1, as the
// paths in the expected lines have it (/objects/0/scripts/1/fields/wordsWithHints/0). The default
// time of 60 is doubled to 120 s, far above the 10 s that the three entries of Base() need.
std::string WordScene(const Json& entries, const Json& controller = Json::object()) {
    Json fields = {{"time", 60}, {"wordsPerLevel", 5}, {"mainMenuLevelName", "Menu"}};
    if (controller.is_object()) fields.update(controller);
    return Json{
        {"objects",
         {{{"name", "Controller"},
           {"scripts",
            {{{"type", "DORGameController"}, {"fields", fields}},
             {{"type", "DORWordsWithHints"}, {"fields", {{"wordsWithHints", entries}}}}}}}}}}
        .dump();
}

// Entries with a word and no hint; the case of a hint's picture builds its own list. Texts go in
// as they are, with their spaces, since the spaces are what several cases test.
Json Words(const std::vector<std::string>& texts) {
    // Starts as an array, not as a null value that the first push_back would turn into one, so
    // that no texts still give [].
    Json list = Json::array();
    for (const auto& t : texts) list.push_back({{"word", t}});
    return list;
}

// Pairs a1/b1 up to an/bn. The two letters keep the first and second texts apart, so no two
// buttons show the same text until a case changes one. Numbers start at 1 as in the findings,
// while the array index starts at 0: p[4] is a5/b5, pair 5.
Json TextPairs(int n) {
    Json pairs = Json::array();
    for (int i = 1; i <= n; ++i)
        pairs.push_back(
            {{"firstText", "a" + std::to_string(i)}, {"secondText", "b" + std::to_string(i)}});
    return pairs;
}

// A matching level. With 15 pairs the defaults give levels of 4, then 6, then the 5 that are left
// of the 8 allowed: 15 pairs at 100 make 1500, just the score that opens the next level. One pair
// or one point a pair less falls below it. handOver and field name the script that holds the pairs
// and its member, and must be changed together, as for KUVPairsImageText with "pairs".
std::string MatchScene(const Json& pairs, const Json& controller = Json::object(),
                       const char* handOver = "KUVPairsTextText",
                       const char* field = "pairsTextText") {
    Json fields = {{"bonusPerLevel", 100}, {"pairsCount", 4}, {"pairsIncrease", 2},
                   {"pairsMaximum", 8},    {"time", 90},      {"mainMenuLevelName", "Menu"}};
    // An argument written as {} arrives here as a null value, not as an empty object, and update
    // throws on anything but an object. The check lets {} mean no change, as in the case of two
    // pictures of one name.
    if (controller.is_object()) fields.update(controller);
    return Json{{"objects",
                 {{{"name", "Controller"},
                   {"scripts",
                    {{{"type", "KUVGameController"}, {"fields", fields}},
                     {{"type", handOver}, {"fields", {{field, pairs}}}}}}}}}}
        .dump();
}

// In the order the level-select script opens them: the score of one entry opens the button of the
// next, so the last one opens nothing. Base() makes a scene for each, and SelectScene loads them
// from its buttons in this order.
const char* const kLevels[] = {"QB_GameTextText", "QB_GameTextText2", "QB_GameTextText3",
                               "QB_GameTextText4", "QB_GameTextText5"};

// The same-meaning screen: its script reads the best scores of the five QB_GameTextText levels.
std::string SelectScene(std::vector<std::string> levels = {std::begin(kLevels),
                                                           std::end(kLevels)}) {
    // The button's name comes from its place in the list and not from the level. Swapping two
    // levels therefore leaves Button2 and Button3 where they are but changes what they load, and a
    // list of four leaves out Button5.
    Json buttons = Json::array();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string name = "Button" + std::to_string(i + 1);
        Json button = {
            {"name", name},
            {"scripts", {{{"type", "KUVLoadLevel"}, {"fields", {{"levelName", levels[i]}}}}}}};
        // The click goes to the KUVLoadLevel script of the same button, found by its path from the
        // top object, so "Levels/" must stay the name of the parent below. The level itself is in
        // that script's levelName, not in the click.
        Json click = {
            {"target", "Levels/" + name}, {"script", "KUVLoadLevel"}, {"op", "LoadLevel"}};
        // A plain brace list becomes an object or an array by what it holds; Json::array says
        // outright that this is a list of one click.
        button["button"] = {{"onClick", Json::array({click})}};
        buttons.push_back(button);
    }
    // Levels must stay the second object, and the buttons its children in order: the case of a
    // button that loads nothing reaches Button2 as objects[1], children[1].
    return Json{{"objects",
                 {{{"name", "LevelSelect"}, {"scripts", {{{"type", "LevelScriptSame"}}}}},
                  {{"name", "Levels"}, {"children", buttons}}}}}
        .dump();
}

// A clean folder: no finding.
Files Base() {
    // Each scene here names Menu as its main menu or is reached without one, so Menu.json has to
    // exist even though it holds no objects. The two pictures share a file name in different
    // folders for the case that shows both. They hold the word "png" and no image, and the clean
    // case expects no finding about that.
    Files files = {
        {"scenes/Menu.json", R"({"objects": []})"},
        {"pictures/Images/kucing.png", "png"},
        {"pictures/Other/kucing.png", "png"},
        {"data/Banks/B.xml", Bank({kCat, kFish})},
        {"scenes/Quiz.json", QuizScene()},
        {"scenes/Words.json", WordScene(Words({"ab", "cd", "efg"}))},
        {"scenes/Select.json", SelectScene()},
    };
    // Each level gets 15 pairs, the fewest that reach 1500 at 100 a pair. A case replaces the one
    // level it is about, and the other four stay without findings.
    for (const char* level : kLevels)
        files["scenes/" + std::string(level) + ".json"] = MatchScene(TextPairs(15));
    return files;
}

// Checks Base() with the changes laid over it: a path that is already there gets the new text,
// another is added. Since the folder is new for each call, no case sees the files of the one
// before.
std::vector<std::string> Lint(const Files& changes) {
    Files files = Base();
    for (const auto& [file, text] : changes) files[file] = text;
    TempFolder folder;
    folder.Write(files);
    // The lines are complete before folder is destroyed at the end of the function, and they name
    // files relative to it, so the expected texts need no temporary path.
    return CheckContent(folder.Root());
}

using Lines = std::vector<std::string>;

// Each case is a change to the clean folder and the full list of lines it brings. The lists are
// compared whole and in order, so a second, unforeseen finding fails the case as much as a missing
// one; expected lines must be listed sorted. A case with an empty list holds down what must not be
// reported, such as "ab" beside "a b", which read alike.
TEST(ContentLint, EachFaultOfAFolderGivesItsLines) {
    struct Case {
        const char* name;
        Files changes;
        Lines expected;
    } cases[] = {
        {"the clean folder", {}, {}},

        // 1. banks that do not read, in the reader's words
        {"a bank that is not XML", {{"data/Banks/Broken.xml", "<questions><record></questions>"}},
         {"data/Banks/Broken.xml: not well-formed XML: Start-end tags mismatch at character 21"}},
        {"a broken record of a bank a scene plays: the bank, and the scene that cannot load",
         {{"data/Banks/B.xml", Bank({kCat, Record("Ikan terbang.", {{"Salah", true}}, "", "10", "abc")})}},
         {"data/Banks/B.xml: record 2 (\"Ikan terbang.\"): \"Bonus\" is not a whole number: \"abc\"",
          "scenes/Quiz.json: /objects/1/scripts/0/fields/questions: question bank data/Banks/B.xml: record 2 "
          "(\"Ikan terbang.\"): \"Bonus\" is not a whole number: \"abc\""}},

        // 2. more answers than the scene's buttons
        {"three answers for two buttons",
         {{"data/Banks/B.xml", Bank({kCat, Record("Ikan terbang.", {{"Ya", false}, {"Tidak", true}, {"Entah", false}})})}},
         {"data/Banks/B.xml: record 2 (\"Ikan terbang.\"): 3 answers, more than the 2 answer buttons of scenes/Quiz.json"}},

        // 3. a question without a right answer; and a clock no one answers within
        {"no answer marked correct", {{"data/Banks/B.xml", Bank({kCat, Record("Ikan terbang.", {{"Betul", false}, {"Salah", false}})})}},
         {"data/Banks/B.xml: record 2 (\"Ikan terbang.\"): no answer is marked correct, so no pick is right"}},
        {"no answers at all", {{"data/Banks/B.xml", Bank({kCat, Record("Ikan terbang.", {})})}},
         {"data/Banks/B.xml: record 2 (\"Ikan terbang.\"): no answer is marked correct, so no pick is right"}},
        {"no time to answer", {{"data/Banks/B.xml", Bank({Record("Kucing mengiau.", {{"Betul", true}, {"Salah", false}}, "", "0"), kFish})}},
         {"data/Banks/B.xml: record 1 (\"Kucing mengiau.\"): 0 s to answer (Time 0, doubled), less than the 2 s a fast "
          "player needs to read the question and tap an answer"}},

        // 4. word entries no one can solve, or that take each other's tiles
        {"a leading space", {{"scenes/Words.json", WordScene(Words({"ab", " cd", "efg"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 2 (\" cd\"): a leading, trailing or doubled "
          "space, which the game counts as a word of its own (an empty tile that never reads right, or a size the tiles "
          "do not have)"}},
        {"a trailing space", {{"scenes/Words.json", WordScene(Words({"ab", "cd", "ef g "}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 3 (\"ef g \"): a leading, trailing or doubled "
          "space, which the game counts as a word of its own (an empty tile that never reads right, or a size the tiles "
          "do not have)"}},
        {"a doubled space", {{"scenes/Words.json", WordScene(Words({"ab", "c  d", "efg"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 2 (\"c  d\"): a leading, trailing or doubled "
          "space, which the game counts as a word of its own (an empty tile that never reads right, or a size the tiles "
          "do not have)"}},
        {"one letter", {{"scenes/Words.json", WordScene(Words({"ab", "x", "efg"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 2 (\"x\"): one tile, which no swap moves, so "
          "the game never checks it"}},
        {"two words of the same letters", {{"scenes/Words.json", WordScene(Words({"ab", "cd", "efg", "gef"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 4 (\"gef\"): the same tiles as 3 (\"efg\"), "
          "so the right order of one is refused while the other is shown"}},
        {"two sentences of the same words", {{"scenes/Words.json", WordScene(Words({"ab", "kucing makan ikan", "ikan makan kucing"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 3 (\"ikan makan kucing\"): the same tiles as 2 "
          "(\"kucing makan ikan\"), so the right order of one is refused while the other is shown"}},
        {"a word and a sentence of the same tiles in another order", {{"scenes/Words.json", WordScene(Words({"ab", "b a", "cd"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 2 (\"b a\"): the same tiles as 1 (\"ab\"), so "
          "the right order of one is refused while the other is shown"}},
        {"a word and a sentence that read alike are told apart by nothing, and need not be",
         {{"scenes/Words.json", WordScene(Words({"ab", "a b", "cd"}))}}, {}},
        {"an entry twice", {{"scenes/Words.json", WordScene(Words({"ab", "cd", "ab"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 3 (\"ab\"): the same entry as 1 (\"ab\")"}},
        {"an empty entry", {{"scenes/Words.json", WordScene(Words({"ab", "", "cd"}))}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints 2 (\"\"): an entry with no text"}},
        {"no entries", {{"scenes/Words.json", WordScene(Json::array())}},
         {"scenes/Words.json: Controller: DORWordsWithHints wordsWithHints: no entries: the game starts no level"}},

        // 5. texts that two buttons of a pair set show
        {"a first text twice", {{"scenes/QB_GameTextText.json", MatchScene([] {
                                     // The lambda is called on the spot, so a case can change one
                                     // pair inside the table's initializer. Here pair 5 gets the
                                     // first text of pair 1, and the finding stands at the later
                                     // of the two.
                                     Json p = TextPairs(15);
                                     p[4]["firstText"] = "a1";
                                     return p;
                                 }())}},
         {"scenes/QB_GameTextText.json: Controller: KUVPairsTextText pairsTextText 5 (\"a1\" / \"b5\"): shows \"a1\", as "
          "Controller: KUVPairsTextText pairsTextText 1 (\"a1\" / \"b1\") does"}},
        {"a second text twice", {{"scenes/QB_GameTextText.json", MatchScene([] {
                                      Json p = TextPairs(15);
                                      p[4]["secondText"] = "b2";
                                      return p;
                                  }())}},
         {"scenes/QB_GameTextText.json: Controller: KUVPairsTextText pairsTextText 5 (\"a5\" / \"b2\"): shows \"b2\", as "
          "Controller: KUVPairsTextText pairsTextText 2 (\"a2\" / \"b2\") does"}},
        {"a text in both groups", {{"scenes/QB_GameTextText.json", MatchScene([] {
                                        // This clash crosses the groups: the first text of pair 5
                                        // becomes the second text of pair 3. Comparing first texts
                                        // only with first texts would miss it.
                                        Json p = TextPairs(15);
                                        p[4]["firstText"] = "b3";
                                        return p;
                                    }())}},
         {"scenes/QB_GameTextText.json: Controller: KUVPairsTextText pairsTextText 5 (\"b3\" / \"b5\"): shows \"b3\", as "
          "Controller: KUVPairsTextText pairsTextText 3 (\"a3\" / \"b3\") does"}},
        {"an empty text", {{"scenes/QB_GameTextText.json", MatchScene([] {
                                // The empty text is in pair 1, whose other text stays "a1", so the
                                // line shows which side is empty.
                                Json p = TextPairs(15);
                                p[0]["secondText"] = "";
                                return p;
                            }())}},
         {"scenes/QB_GameTextText.json: Controller: KUVPairsTextText pairsTextText 1 (\"a1\" / \"\"): an empty text"}},
        {"two pictures of one name", {{"scenes/Pictures.json", MatchScene(Json{"Images/kucing", "Other/kucing"}, {}, "KUVPairsImageText", "pairs")}},
         {"scenes/Pictures.json: Controller: KUVPairsImageText pairs 2 (\"Other/kucing\"): shows \"kucing\", as "
          "Controller: KUVPairsImageText pairs 1 (\"Images/kucing\") does"}},

        // 6. pictures and sounds that are not packaged
        {"a bank's picture", {{"data/Banks/B.xml", Bank({Record("Kucing mengiau.", {{"Betul", true}, {"Salah", false}}, "kucingx"), kFish})}},
         {"data/Banks/B.xml: record 1: \"kucingx\": no such picture"}},
        {"a word hint's picture", {{"scenes/Words.json", WordScene(Json::array({{{"word", "ab"}, {"imageHint", "Images/nope"}}}))}},
         {"scenes/Words.json: /objects/0/scripts/1/fields/wordsWithHints/0/imageHint: unknown picture \"Images/nope\""}},
        {"a sound", {{"scenes/Words.json", WordScene(Words({"ab"}), {{"soundCorrect", "nope"}})}},
         {"scenes/Words.json: /objects/0/scripts/0/fields/soundCorrect: unknown sound \"nope\""}},
        {"a house advert's picture",
         {{"data/HouseAdverts.json", R"({"label": "Iklan", "close": "Tutup", "adverts": [
              {"text": "Cuba!", "line": "Main.", "picture": "Images/nope"}]})"}},
         {"data/HouseAdverts.json: /adverts/0/picture: unknown picture \"Images/nope\""}},

        // 7. navigation to scenes that do not exist
        {"a level button's scene", {{"scenes/Select.json", SelectScene({"QB_GameTextText", "QB_GameTextText2", "QB_GameTextText9",
                                                                        "QB_GameTextText4", "QB_GameTextText5"})}},
         {"scenes/Select.json: Levels/Button3: KUVLoadLevel levelName \"QB_GameTextText9\" names no scene"}},
        {"a level button with no levelName", {{"scenes/Select.json", SelectScene({"QB_GameTextText", "", "QB_GameTextText3",
                                                                                  "QB_GameTextText4", "QB_GameTextText5"})}},
         {"scenes/Select.json: Levels/Button2: the button loads the level of Levels/Button2's KUVLoadLevel, whose "
          "levelName is empty"}},
        {"a level button that loads nothing", {{"scenes/Select.json", [] {
                                                    // SelectScene returns text, so it is parsed back to
                                                    // take one member out and dumped again.
                                                    Json j = Json::parse(SelectScene());
                                                    // Takes the click from Button2 but leaves its
                                                    // KUVLoadLevel script with a good levelName, so the
                                                    // finding comes from the missing click alone.
                                                    j["objects"][1]["children"][1].erase("button");
                                                    return j.dump();
                                                }()}},
         {"scenes/Select.json: Button2: no click of it loads a level"}},
        {"a level button missing", {{"scenes/Select.json", SelectScene({"QB_GameTextText", "QB_GameTextText2",
                                                                        "QB_GameTextText3", "QB_GameTextText4"})}},
         {"scenes/Select.json: LevelScriptSame opens Button5, which the screen does not show"}},
        {"level buttons out of the order the script opens them",
         {{"scenes/Select.json", SelectScene({"QB_GameTextText", "QB_GameTextText3", "QB_GameTextText2", "QB_GameTextText4",
                                              "QB_GameTextText5"})}},
         {"scenes/Select.json: Button3 opens with the best score of QB_GameTextText2, but Button2 loads QB_GameTextText3",
          "scenes/Select.json: Button4 opens with the best score of QB_GameTextText3, but Button3 loads QB_GameTextText2"}},
        {"a game's main menu", {{"scenes/Quiz.json", QuizScene({{"mainMenuLevelName", "Nowhere"}})}},
         {"scenes/Quiz.json: Controller: ZEVGameController mainMenuLevelName \"Nowhere\" names no scene"}},

        // 8. best scores below the threshold, and clocks too short for a fast player
        {"a level of too few pairs", {{"scenes/QB_GameTextText2.json", MatchScene(TextPairs(14))}},
         {"scenes/QB_GameTextText2.json: a perfect game scores 1400 (14 pairs at 100 (levels of 4, 6, 4)), below the "
          "1500 that opens QB_GameTextText3 on Select"}},
        {"the last level needs no score", {{"scenes/QB_GameTextText5.json", MatchScene(TextPairs(3))}}, {}},
        {"a level of points too small", {{"scenes/QB_GameTextText.json", MatchScene(TextPairs(15), {{"bonusPerLevel", 99}})}},
         {"scenes/QB_GameTextText.json: a perfect game scores 1485 (15 pairs at 99 (levels of 4, 6, 5)), below the 1500 "
          "that opens QB_GameTextText2 on Select"}},
        {"a level that grows to no pairs",
         {{"scenes/QB_GameTextText.json", MatchScene(TextPairs(15), {{"pairsIncrease", -4}})}},
         {"scenes/QB_GameTextText.json: Controller: level 2 would have no pairs (pairsCount 4, pairsIncrease -4, "
          "pairsMaximum 8): the game builds no level of no pairs and stands still",
          "scenes/QB_GameTextText.json: a perfect game scores 400 (4 of 15 pairs at 100 (levels of 4), then the game stands "
          "still), below the 1500 that opens QB_GameTextText2 on Select"}},
        {"a matching clock too short", {{"scenes/QB_GameTextText3.json", MatchScene(TextPairs(15), {{"time", 10}})}},
         {"scenes/QB_GameTextText3.json: Controller: the whole game takes at least 24 s at a fast player's pace (15 pairs "
          "at 1.5 s a pair, and 0.5 s after each of 3 levels), more than its clock of 20 s (time 10, doubled)"}},
        {"a word clock too short", {{"scenes/Words.json", WordScene(Words({"ab", "cd", "efg"}), {{"time", 4}})}},
         {"scenes/Words.json: Controller: the whole game takes at least 10 s at a fast player's pace (3 entries of 7 tiles "
          "at 1 s a tile, and the game's own 1 s around each entry), more than its clock of 8 s (time 4, doubled)"}},
    };
    // The trace puts the case's name into a failure message. EXPECT_EQ goes on after a mismatch,
    // so one run shows all the cases that fail.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Lint(k.changes), k.expected);
    }
}

// Calls Run as the program would, with streams in place of the console, and checks the exit code
// and both streams. With findings both are written: the lines go to out and the count to err. The
// usage text goes to out with code 0 when asked for by --help, and to err with code 2 after a
// mistake.
TEST(ContentLint, TheCommandLineSaysCleanFindingsAndUsageErrorsByItsExitCode) {
    // Declared before the table because its arguments hold their paths, and the folders must still
    // exist when Run reads them. Nothing is written to empty: it is a real folder, but one without
    // scenes/.
    TempFolder clean, faulty, empty;
    clean.Write(Base());
    Files broken = Base();
    broken["data/Banks/Broken.xml"] = "<questions>";
    faulty.Write(broken);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        // Only the start is given, so the table need not repeat the whole usage text or each
        // finding; an empty string asks for a silent stream.
        std::string out, err;  // what each stream starts with
    } cases[] = {
        {"clean", {clean.Root().string()}, 0, "", ""},
        {"findings",
         {faulty.Root().string()},
         1,
         "data/Banks/Broken.xml: not well-formed XML",
         "bijak-lint: 1 finding\n"},
        {"two folders",
         {clean.Root().string(), clean.Root().string()},
         2,
         "",
         "bijak-lint: one content folder at most\nusage:"},
        {"an option", {"--fix"}, 2, "", "bijak-lint: unknown option \"--fix\"\nusage:"},
        {"no such folder",
         {(clean.Root() / "nope").string()},
         2,
         "",
         "bijak-lint: \"" + (clean.Root() / "nope").string() + "\" is not a folder"},
        {"a folder without scenes",
         {empty.Root().string()},
         2,
         "",
         "bijak-lint: \"" + empty.Root().string() + "\" has no scenes/ folder"},
        {"help", {"--help"}, 0, "usage: bijak-lint [CONTENT]", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::ostringstream out, err;
        EXPECT_EQ(lint::Run(k.args, out, err), k.code);
        // Cuts the output to the length of the expected start. Output shorter than that is
        // compared whole and so does not match.
        EXPECT_EQ(out.str().substr(0, k.out.size()), k.out);
        EXPECT_EQ(err.str().substr(0, k.err.size()), k.err);
        // An empty start would match any output in the comparison above, so here the stream is
        // checked to be empty as a whole. The same holds for err below.
        if (k.out.empty()) {
            EXPECT_EQ(out.str(), "");
        }
        if (k.err.empty()) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

}  // namespace
}  // namespace lint
