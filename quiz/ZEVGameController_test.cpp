// The quiz controller up to its first question: players, the start screen's slider, the
// order of the bank, and banks from the web with their error screen.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "quiz/ZEVGameController.hpp"

namespace Zevrana {
namespace {

using core::testing::StepFrames;

// Builds the scene as JSON text. `controllerFields` is spliced in straight after the players
// array, so it has to be empty or start with a comma, as in `, "numberOfPlayers": 2`. The question
// card begins with the text "lama" so that clearing it can be seen, and StartCanvas begins
// inactive so that showing it can be. The third and fourth players name no text objects, and P3
// and P4 have no children.
std::string QuizScene(const std::string& controllerFields) {
    return R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "PlayersObject", "children": [
          {"name": "P1", "children": [{"name": "Name", "text": {}}, {"name": "Score", "text": {}}]},
          {"name": "P2", "children": [{"name": "Name", "text": {}}, {"name": "Score", "text": {}}]},
          {"name": "P3"}, {"name": "P4"}]},
        {"name": "Question", "button": {}, "children": [{"name": "Text", "text": {"text": "lama"}},
          {"name": "Image", "image": {}}, {"name": "ButtonContinue", "button": {}}]},
        {"name": "Answer1", "button": {}, "children": [{"name": "Text", "text": {"text": "x"}}, {"name": "Image", "image": {}}]},
        {"name": "Answer2", "button": {}, "children": [{"name": "Text", "text": {"text": "y"}}, {"name": "Image", "image": {}}]},
        {"name": "ErrorCanvas", "children": [{"name": "Text", "text": {"text": "Ralat: "}}]},
        {"name": "StartCanvas", "active": false, "children": [{"name": "NumberOfPlayers", "children": [
          {"name": "HandleSlideArea", "children": [{"name": "Handle", "children": [{"name": "Text", "text": {}}]}]}]}]},
        {"name": "Controller", "tag": "GameController", "scripts": [{"type": "ZEVGameController", "fields": {
          "questionObject": "Canvas/Question", "answerObjects": ["Canvas/Answer1", "Canvas/Answer2"],
          "xmlLoadErrorCanvas": "Canvas/ErrorCanvas",
          "players": [{"name": "Ali", "nameText": "Canvas/PlayersObject/P1/Name", "scoreText": "Canvas/PlayersObject/P1/Score", "color": "#ff0000"},
                      {"name": "Siti", "nameText": "Canvas/PlayersObject/P2/Name", "scoreText": "Canvas/PlayersObject/P2/Score"},
                      {"name": "Ah Kow"}, {"name": "Muthu"}])" +
           controllerFields + R"(}}]}]}]})";
}

// The bonuses 200, 100 and 300 are out of order on purpose: the bank reads A, B, C in file order
// but B, A, C once sorted by bonus, so the first question tells which order a test is looking at.
const char* kBank = R"(<bank><record><Question>A</Question><Bonus>200</Bonus><Answers><Answer c="true" p="">1</Answer></Answers></record>
<record><Question>B</Question><Bonus>100</Bonus><Answers><Answer c="true" p="">1</Answer></Answers></record>
<record><Question>C</Question><Bonus>300</Bonus><Answers><Answer c="true" p="">1</Answer></Answers></record></bank>)";

// Each test gets its own engine, while loads within one test share it. State kept for the run,
// such as a downloaded bank, therefore carries over from one Load to the next inside a test, but
// not between tests.
class ControllerTest : public ::testing::Test {
protected:
    // The scene names the controller by its type, so the type is registered before any scene is
    // loaded.
    ControllerTest() { engine.Scripts().Add(ZEVGameController::Type()); }
    // The returned reference belongs to the scene just loaded; after a reload the script has to be
    // looked up again. `fields` goes to QuizScene unchanged, so its leading comma is the caller's
    // job.
    ZEVGameController& Load(const std::string& fields) {
        // A failed load prints the last log line. The check is an EXPECT because gtest's fatal
        // ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "QB_GameWeb", QuizScene(fields)))
            << engine.GetLog().Lines().back().text;
        return *engine.Find("Controller")->GetScript<ZEVGameController>();
    }
    std::string TextOf(const std::string& path) {
        core::Object* o = nullptr;
        engine.GetWorld().ForEach([&](core::Object& x) {
            if (!o && x.Path() == path) o = &x;
        });
        return o ? o->Get<core::Text>()->text : "<none>";
    }
    core::Engine engine;
};

TEST_F(ControllerTest, SceneStartClearsTheScreenAndSetsUpThePlayersTakingPart) {
    auto& c = Load(R"(, "numberOfPlayers": 2, "startCanvas": "Canvas/StartCanvas")");
    EXPECT_EQ(c.numberOfPlayers, 2);
    EXPECT_EQ(c.questionsPerGroup, 4);  // two a player
    EXPECT_EQ(TextOf("Canvas/Question/Text"), "");
    EXPECT_FALSE(engine.Find("Canvas/Answer1"));  // hidden until a question is asked
    EXPECT_FALSE(engine.Find("Canvas/ErrorCanvas"));
    EXPECT_EQ(TextOf("Canvas/PlayersObject/P1/Name"), "Ali");
    EXPECT_EQ(TextOf("Canvas/PlayersObject/P1/Score"), "0");
    // The third player is in the list but beyond the count of 2, so it is marked with a score of
    // -1 where those taking part start at 0, and its object P3 can't be found.
    EXPECT_EQ(c.players[2].score, -1.0f);
    EXPECT_FALSE(engine.Find("Canvas/PlayersObject/P3"));
    EXPECT_TRUE(engine.Find("Canvas/StartCanvas"));
    EXPECT_EQ(TextOf("Canvas/StartCanvas/NumberOfPlayers/HandleSlideArea/Handle/Text"), "2 PLAYERS");
    EXPECT_FALSE(engine.GetInput().multiTouchEnabled);
}

// A value halfway between two counts goes to the even one: 2.5 gives 2 and 3.5 gives 4. Rounding
// halves upwards would give 3 for the first.
TEST_F(ControllerTest, TheSliderRoundsHalvesToEvenAndThePlayersLimitTheCount) {
    auto& c = Load(R"(, "startCanvas": "Canvas/StartCanvas")");
    c.SetNumberOfPlayers(2.5f);
    EXPECT_EQ(c.numberOfPlayers, 2);
    c.SetNumberOfPlayers(3.5f);
    EXPECT_EQ(c.numberOfPlayers, 4);
    c.players.pop_back();
    // With three players left, 3.5 still rounds to 4 and only then is limited to 3. The group size
    // is worked out from the 4, so it is 4 x 2 = 8 and not 3 x 2 = 6.
    c.SetNumberOfPlayers(3.5f);
    EXPECT_EQ(c.numberOfPlayers, 3);
    EXPECT_EQ(c.questionsPerGroup, 8);  // the product before the limit
    // With no players at all, UpdatePlayers reports the problem in the log as an error.
    c.players.clear();
    c.UpdatePlayers();
    EXPECT_TRUE(engine.GetLog().Contains(core::LogLevel::Error,
                                         "You cannot play the game without setting up at least one player"));
}

TEST_F(ControllerTest, AWebBankIsReadSortedByBonusAndKeptForTheNextStart) {
    auto downloader = std::make_unique<core::ScriptedDownloader>();
    // The engine takes ownership in the next line, so this reference is the test's only way to the
    // downloader afterwards. It stays usable until another downloader is set.
    auto& web = *downloader;
    engine.SetDownloader(std::move(downloader));
    // This only prepares the answer. The request stays pending until CompleteNext, which lets the
    // test look at the controller while the download is still under way.
    web.Answer("https://example.test/bank.xml", {kBank, ""});
    auto& c = Load(R"(, "xmlWebAddress": "https://example.test/bank.xml", "randomizeQuestions": false,
                      "questionLimit": 25)");
    EXPECT_EQ(c.questionLimit, 0);  // clamped to the bank held before the download
    StepFrames(engine, 3);
    ASSERT_EQ(web.Pending(), 1u);
    web.CompleteNext();
    StepFrames(engine, 3);
    ASSERT_EQ(c.questions->size(), 3u);
    EXPECT_EQ(c.questions->at(0)->question, "B");
    EXPECT_EQ(c.questions->at(2)->question, "C");
    // Both are shared pointers, so this compares identity: the controller plays from the very list
    // that the run keeps, not from a copy with equal contents.
    EXPECT_EQ(c.QuestionsFromWebBank(), c.questions);
    // A restart of the scene downloads nothing.
    engine.ReloadScene();
    StepFrames(engine, 5);
    // The list of requests covers both starts of the scene, so a count of 1 shows that the second
    // start took its three questions from the kept bank.
    EXPECT_EQ(web.Requested().size(), 1u);
    EXPECT_EQ(engine.Find("Controller")->GetScript<ZEVGameController>()->questions->size(), 3u);
}

// The message depends on the kind of error. A 404 names its code, an unresolved host is put down
// to the connection even though its text also contains "Not Found", a refused connection reads as
// a missing list without a code, and anything else is shown as it came. The result is appended to
// the text already on the error screen, here "Ralat: ".
TEST_F(ControllerTest, AFailedDownloadShowsItsMessageAndTheQuizDoesNotStart) {
    struct Case {
        const char* error;
        const char* shown;
    } cases[] = {{"404 Not Found", "Question list can't be found (404)"},
                 {"Host Not Found: Could not resolve host: x", "Internet connection problem"},
                 {"Failed to connect to 127.0.0.1 port 9", "Question list can't be found"},
                 {"500 Internal Server Error", "500 Internal Server Error"}};
    // The cases share one engine. A failed download leaves the run's bank empty, so the next Load
    // downloads again, and the freshly loaded scene has its bare "Ralat: " back.
    for (const auto& k : cases) {
        auto downloader = std::make_unique<core::ScriptedDownloader>();
        auto& web = *downloader;
        engine.SetDownloader(std::move(downloader));
        web.Answer("https://example.test/bank.xml", {"", k.error});
        Load(R"(, "xmlWebAddress": "https://example.test/bank.xml")");
        // The download is completed straight after Load, with no frame stepped first. The frames
        // that follow give the controller time to take the answer and put up the error screen.
        web.CompleteNext();
        StepFrames(engine, 3);
        EXPECT_TRUE(engine.Find("Canvas/ErrorCanvas")) << k.error;
        EXPECT_EQ(TextOf("Canvas/ErrorCanvas/Text"), std::string("Ralat: ") + k.shown);
        EXPECT_TRUE(engine.RunState<QuestionsFromWeb>().questions->empty());
    }
}

// Three ways for a download to end: a good bank, whose first question is B because its bonus of
// 100 is the lowest; a failed request; and an answer that arrives without an error but isn't
// well-formed XML. The last two both empty the card and show the error screen.
TEST_F(ControllerTest, WhileTheBankDownloadsTheQuestionCardSaysSoUntilTheFirstQuestionOrTheErrorScreen) {
    struct Case {
        core::DownloadResult answer;
        const char* then;  // the card's text once the download ends
        bool errorScreen;
    } cases[] = {{{kBank, ""}, "B", false},
                 {{"", "404 Not Found"}, "", true},
                 {{"<bank><record></bank>", ""}, "", true}};
    for (const auto& k : cases) {
        auto downloader = std::make_unique<core::ScriptedDownloader>();
        auto& web = *downloader;
        engine.SetDownloader(std::move(downloader));
        // The first case fills the run's bank, and a start with a filled bank downloads nothing.
        // Without this the later cases would never show the downloading text.
        engine.RunState<QuestionsFromWeb>().questions->clear();
        web.Answer("https://example.test/bank.xml", k.answer);
        Load(R"(, "xmlWebAddress": "https://example.test/bank.xml", "randomizeQuestions": false)");
        // The text is checked after every one of the 120 frames, so a card that changes for even a
        // single frame during the wait is caught.
        for (int frame = 0; frame < 120; ++frame) {
            StepFrames(engine, 1);
            ASSERT_EQ(TextOf("Canvas/Question/Text"), "Memuat turun...") << frame;
        }
        EXPECT_EQ(web.Pending(), 1u);
        EXPECT_FALSE(engine.Find("Canvas/ErrorCanvas"));
        web.CompleteNext();
        StepFrames(engine, 3);
        EXPECT_EQ(TextOf("Canvas/Question/Text"), k.then) << k.then;
        EXPECT_EQ(static_cast<bool>(engine.Find("Canvas/ErrorCanvas")), k.errorScreen) << k.then;
    }
}

TEST_F(ControllerTest, ASceneNamesAPackagedBankAndABrokenOneStopsTheLoadNamingTheRecord) {
    engine.GetResources().AddDataText("Banks/Uji", kBank);
    auto& c = Load(R"(, "questions": "Banks/Uji", "startCanvas": "Canvas/StartCanvas")");
    ASSERT_EQ(c.questions->size(), 3u);
    // The bank is still in file order here; sorted by bonus it would open with B.
    EXPECT_EQ(c.questions->at(0)->question, "A");

    // This record has a question but no answers, which is enough to make the whole bank unusable.
    engine.GetResources().AddDataText("Banks/Rosak", "<bank><record><Question>Tiada jawapan</Question></record></bank>");
    engine.GetResources().AddSceneText("QB_Rosak", QuizScene(R"(, "questions": "Banks/Rosak")"));
    // LoadSceneNow is called directly because Load would report the expected failure as a test
    // failure.
    EXPECT_FALSE(engine.LoadSceneNow("QB_Rosak"));
    const std::string error = engine.GetLog().Lines().back().text;
    EXPECT_NE(error.find("/questions"), std::string::npos) << error;
    // Records are counted from 1 in the message, and the question's text is quoted beside the
    // number so that the author of the bank can find the entry.
    EXPECT_NE(error.find("record 1 (\"Tiada jawapan\")"), std::string::npos) << error;
    // A bank that doesn't exist stops the load just as a broken one does, with the name that was
    // asked for in the message.
    engine.GetResources().AddSceneText("QB_Tiada", QuizScene(R"(, "questions": "Banks/Tiada")"));
    EXPECT_FALSE(engine.LoadSceneNow("QB_Tiada"));
    EXPECT_NE(engine.GetLog().Lines().back().text.find("no question bank named \"Banks/Tiada\""), std::string::npos);
}

TEST_F(ControllerTest, TheShuffleDrawsFromTheRestOfTheArray) {
    auto random = std::make_unique<core::ScriptedRandom>();
    // The draws are the places to swap with at positions 0, 1 and 2. From A, B, C the first swaps
    // 0 with 2 and gives C, B, A; the second and third pick their own positions and change
    // nothing. Each draw lies between the current position and the end. Load must use none of
    // them, or the result would differ.
    random->Int(2).Int(1).Int(2);
    engine.SetRandom(std::move(random));
    auto& c = Load(R"(, "startCanvas": "Canvas/StartCanvas")");
    auto bank = std::make_shared<std::vector<std::shared_ptr<Types::Question>>>();
    for (const char* q : {"A", "B", "C"}) {
        bank->push_back(std::make_shared<Types::Question>());
        bank->back()->question = q;
    }
    Types::QuestionArray same = c.ShuffleQuestions(bank);
    EXPECT_EQ(same, bank);  // in place
    EXPECT_EQ(bank->at(0)->question, "C");
    EXPECT_EQ(bank->at(1)->question, "B");
    EXPECT_EQ(bank->at(2)->question, "A");
}

}  // namespace
}  // namespace Zevrana
