// Hostile input against the real binaries, as a server, a careless designer or a damaged disk
// would give it: each fixture with the outcome it must have. A refused input ends with a
// message naming the file and what went past its limit; an accepted one runs to its last frame.
// Neither may crash, hang (a minute at most) or take memory without bound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/Process.hpp"

namespace {

using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Far above what the app needs with the sanitizers' own memory (about 150 MiB here), far below
// what the unbounded readers took (5 GiB for 20,000 nested children).
constexpr long kMostKiB = 1024 * 1024;

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// A quiz scene "H" on a bank "Banks/H" of the test's own content folder; `fields` are set on
// its controller beside the ones every quiz needs.
Json QuizScene(const Json& fields = Json::object()) {
    Json scene = Json::parse(R"({"objects": [
      {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
        {"name": "Question", "rect": {"anchorMin": [0.1, 0.55], "anchorMax": [0.9, 0.95]},
         "children": [{"name": "Text", "text": {"fontSize": 36}}]},
        {"name": "Answer1", "rect": {"anchorMin": [0.1, 0.1], "anchorMax": [0.45, 0.4]}, "button": {}, "image": {},
         "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "Answer2", "rect": {"anchorMin": [0.55, 0.1], "anchorMax": [0.9, 0.4]}, "button": {}, "image": {},
         "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "ErrorCanvas", "active": false, "children": [{"name": "Text", "text": {"text": ""}}]},
        {"name": "Controller", "tag": "GameController", "scripts": [{"type": "ZEVGameController", "fields": {
          "questionObject": "Canvas/Question", "answerObjects": ["Canvas/Answer1", "Canvas/Answer2"],
          "xmlLoadErrorCanvas": "Canvas/ErrorCanvas", "players": [{"name": "Ali"}], "questions": "Banks/H"}}]}]}]})");
    Json& all = scene["objects"][0]["children"][4]["scripts"][0]["fields"];
    for (auto it = fields.begin(); it != fields.end(); ++it) all[it.key()] = it.value();
    return scene;
}

std::string Record(const std::string& question) {
    return "<record><Question>" + question + "</Question><Bonus>100</Bonus><Time>10</Time><Answers>"
           "<Answer c=\"true\" p=\"\">Ya</Answer><Answer c=\"false\" p=\"\">Tidak</Answer></Answers></record>";
}

std::string Bank(const std::string& records) { return "<bank>" + records + "</bank>"; }

// The text of a sentence repeated to `bytes` bytes.
std::string LongText(std::size_t bytes) {
    const std::string sentence = "Kucing itu tidur di atas kerusi. ";
    return Repeat(sentence, bytes / sentence.size() + 1).substr(0, bytes);
}

// A content folder of one scene and one bank, and the run of bijak on it.
struct Fixture {
    std::function<std::string()> scene;  // the text of scenes/H.json
    std::function<std::string()> bank;   // the text of data/Banks/H.xml
};

struct Case {
    const char* what;
    Fixture fixture;
    int exitCode;
    std::vector<std::string> says;  // on the standard error, in this order
};

e2e::Result RunOn(const TempDir& dir, const Fixture& f, std::vector<std::string> extra = {}) {
    fs::create_directories(dir.File("content/scenes"));
    fs::create_directories(dir.File("content/data/Banks"));
    std::ofstream(dir.File("content/scenes/H.json"), std::ios::binary) << f.scene();
    std::ofstream(dir.File("content/data/Banks/H.xml"), std::ios::binary) << f.bank();
    std::vector<std::string> args{"--headless", "--content", dir.File("content"), "--data-dir", dir.File("data"),
                                  "--scene", "H", "--frames", "90", "--screenshot", dir.File("shot.png")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunBijak(args);
}

std::string AQuiz() { return QuizScene().dump(); }
std::string ABank() { return Bank(Record("Ikan hidup di dalam air.")); }

// `levels` objects, each the only child of the one before.
std::string ChildChain(std::size_t levels) {
    return R"({"objects": [)" + Repeat(R"({"name": "L", "children": [)", levels) + Repeat("]}", levels) + "]}";
}

TEST(HostileInputTest, EachFixtureEndsAsItMustWithinTimeAndMemory) {
    const std::string tooDeep = "nest more than 256 deep";
    const Case cases[] = {
        {"a bank 87,000 elements deep",
         {AQuiz, [] { return Bank("<record><Question>" + Repeat("<b>", 87'000) + "x" + Repeat("</b>", 87'000) +
                                  "</Question></record>"); }},
         2,
         {"H.xml: elements nested 87003 deep in the bank, deeper than the 256 a bank may nest"}},
        {"a scene value 100,000 arrays deep",
         {[] { return R"({"canvas": )" + Repeat("[", 100'000) + Repeat("]", 100'000) + R"(, "objects": []})"; }, ABank},
         2,
         {"H.json: /canvas/0/0/0/0", "values " + tooDeep}},
        {"children 2,500 deep", {[] { return ChildChain(2'500); }, ABank}, 2, {"H.json: /objects/0/children/0/children/0", tooDeep}},
        {"children 20,000 deep", {[] { return ChildChain(20'000); }, ABank}, 2, {"H.json: /objects/0/children/0", tooDeep}},
        {"children 100,000 deep", {[] { return ChildChain(100'000); }, ABank}, 2, {"H.json: /objects/0/children/0", tooDeep}},
        {"a question of 64 KB", {AQuiz, [] { return Bank(Record(LongText(64 << 10))); }}, 0, {}},
        {"a question of 4 MB", {AQuiz, [] { return Bank(Record(LongText(4 << 20))); }}, 0, {}},
        {"a number of players of 2^31 - 1", {[] { return QuizScene({{"numberOfPlayers", 2147483647}}).dump(); }, ABank},
         0, {}},
        {"a first question of -2^31", {[] { return QuizScene({{"firstQuestion", -2147483647 - 1}}).dump(); }, ABank},
         0, {}},
        {"a bank of null", {[] { return QuizScene({{"questions", nullptr}}).dump(); }, ABank},
         2, {"H.json: /objects/0/children/4/scripts/0/fields/questions: expected an array of Question objects"}},
        {"a broken record of a 64 KB question",
         {AQuiz, [] { return Bank("<record><Question>" + LongText(64 << 10) + "</Question></record>"); }},
         2,
         {"H.xml", "record 1 (\"Kucing itu tidur", "...\"): has no \"Answers\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        e2e::Result r = RunOn(dir, c.fixture);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.substr(0, 2000);
        EXPECT_GT(r.peakKiB, 0);  // measured at all
        EXPECT_LT(r.peakKiB, kMostKiB);
        EXPECT_THAT(r.err, Not(HasSubstr("runtime error")));
        EXPECT_THAT(r.err, Not(HasSubstr("Sanitizer")));
        std::size_t at = 0;
        for (const auto& words : c.says) {
            at = r.err.find(words, at);
            EXPECT_NE(at, std::string::npos) << "missing: " << words << "\nin: " << r.err.substr(0, 2000);
            if (at == std::string::npos) break;
        }
        // A message quotes no more of the input than a line can show.
        for (std::size_t start = 0, end; start < r.err.size(); start = end + 1) {
            end = r.err.find('\n', start);
            if (end == std::string::npos) end = r.err.size();
            EXPECT_LT(end - start, 4000u) << r.err.substr(start, 200);
        }
        if (c.exitCode == 0) {
            EXPECT_TRUE(fs::exists(dir.File("shot.png")));
        }
    }
}

// What a teacher's spreadsheet, a hand-edited dump or another quiz program's export can hold,
// given to bijak-bank write or import: each refused with the line or question and the field, or
// the limit it went past, and no bank written.
TEST(HostileInputTest, TheBankToolRefusesWhatItCannotReadAndWritesNothing) {
    struct Tool {
        const char* verb;
        const char* file;
        std::string text;
        std::string says;
    } cases[] = {
        {"write", "a.json", R"({"questions": [1]})", "a.json: question 1: expected an object"},
        {"write", "a.json", R"({"questions": [{"question": "Apa?", "followup": null}]})",
         "a.json: question 1 (\"Apa?\"): \"followup\" must be a text, found null"},
        {"write", "a.json", R"({"questions": [{"question": "Apa?", "answers": 5}]})",
         "a.json: question 1 (\"Apa?\"): \"answers\" must be a list of answers, found 5"},
        {"write", "a.json",
         R"({"questions": [{"question": "Apa?", "x": )" + Repeat("[", 100'000) + Repeat("]", 100'000) + "}]}",
         "a.json: /questions/0/x/0/0/0"},
        {"write", "a.csv", "\"Soalan tanpa penutup,,100,10\n", "a.csv: line 1, column 1 (field 1): the quoted field"},
        {"write", "a.csv", "Soalan \"\"kucing\"\",,100,10,,Ya,true,\n", "a.csv: line 1"},
        {"import", "a.xml", "<quiz>" + Repeat("<p>", 100'000) + Repeat("</p>", 100'000) + "</quiz>",
         "a.xml: elements nested more than 256 deep"},
        // HTML nested as deep inside a question's text is text to the XML parser, read in one pass;
        // the question has no right answer, so nothing is imported.
        {"import", "a.xml",
         "<quiz><question type=\"multichoice\"><questiontext><text><![CDATA[" + Repeat("<b>", 100'000) + "Ya" +
             Repeat("</b>", 100'000) + "]]></text></questiontext><answer fraction=\"0\"><text>Tidak</text></answer>"
             "</question></quiz>",
         "a.xml: nothing to import"},
        {"import", "a.gift", Repeat("{", 1'000'000), "a.gift: nothing to import"},
        {"import", "a.gift", "Soalan {T}\n" + LongText(65 << 20), "a.gift: larger than the 64 MiB an imported file may be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        TempDir dir;
        std::ofstream(dir.File(c.file), std::ios::binary) << c.text;
        e2e::Result r = e2e::RunBankTool({c.verb, dir.File(c.file), dir.File("out.xml")});
        EXPECT_EQ(r.exitCode, 1) << r.err.substr(0, 2000);
        EXPECT_THAT(r.err, HasSubstr(c.says));
        EXPECT_LT(r.err.size(), 4000u);
        EXPECT_LT(r.peakKiB, kMostKiB);
        EXPECT_FALSE(fs::exists(dir.File("out.xml")));
    }
}

// Stored preferences that went through other hands: every entry the app wrote is still there.
TEST(HostileInputTest, DamagedPreferenceFilesKeepTheEntriesTheAppWrote) {
    struct Damage {
        const char* what;
        std::function<std::string(const std::string&)> apply;
    } damages[] = {
        {"Windows line ends",
         [](const std::string& b) {
             std::string out;
             for (char ch : b) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
             return out;
         }},
        {"17 MiB of junk after the entries", [](const std::string& b) { return b + Repeat(Repeat("#", 1023) + "\n", 17 << 10); }},
        {"a header that counts more entries than any file holds, its checksum made to match",
         [](const std::string& b) {
             const std::string header = "bijak-preferences 1 7766279631452241918";
             std::uint32_t crc = 0xFFFFFFFFu;  // CRC-32, as the store checks each line
             for (unsigned char byte : header) {
                 crc ^= byte;
                 for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
             }
             char hex[9];
             std::snprintf(hex, sizeof hex, "%08x", ~crc);
             return std::string(hex) + " " + header + b.substr(b.find('\n'));
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        TempDir dir;
        auto first = RunBijak({"--headless", "--frames", "2", "--pref", "QB_Game5HighScore=900", "--pref",
                               "SoundVolume=0", "--data-dir", dir.File("data")});
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::string file = dir.File("data/preferences");
        const std::string written = ReadFile(file);
        ASSERT_FALSE(written.empty());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.apply(written);
        auto second = RunBijak({"--headless", "--frames", "2", "--data-dir", dir.File("data"), "--dump", dir.File("d.json")});
        ASSERT_EQ(second.exitCode, 0) << second.err.substr(0, 2000);
        EXPECT_LT(second.peakKiB, kMostKiB);
        Json dump = Json::parse(ReadFile(dir.File("d.json")));
        EXPECT_EQ(dump["prefs"]["QB_Game5HighScore"], 900);
        EXPECT_EQ(dump["prefs"]["SoundVolume"], 0);
    }
}

}  // namespace
