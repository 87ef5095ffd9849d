// A quiz scene whose bank comes from a web server on 127.0.0.1, run by the bijak binary and by
// an engine in the test: a served bank starts the quiz, and each kind of failed download (the
// faults of tests/fault_server.py among them) shows its message on the error screen and leaves
// the quiz not started with the scene's own bank.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/CurlDownloader.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "quiz/ZEVGameController.hpp"
#include "tests/Process.hpp"

namespace {

using e2e::FaultServer;
using e2e::FileServer;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// `questions`: the scene's own bank as JSON, or empty for none.
std::string QuizScene(const std::string& url, const std::string& questions = "") {
    Json scene = Json::parse(R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "Question", "children": [{"name": "Text", "text": {}}]},
        {"name": "Answer1", "button": {}, "image": {}, "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "Answer2", "button": {}, "image": {}, "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "ErrorCanvas", "children": [{"name": "Text", "text": {"text": ""}}]},
        {"name": "Controller", "tag": "GameController", "scripts": [{"type": "ZEVGameController", "fields": {
          "questionObject": "Canvas/Question", "answerObjects": ["Canvas/Answer1", "Canvas/Answer2"],
          "xmlLoadErrorCanvas": "Canvas/ErrorCanvas", "players": [{"name": "Ali"}]}}]}]}]})");
    Json& fields = scene["objects"][0]["children"][4]["scripts"][0]["fields"];
    fields["xmlWebAddress"] = url;
    if (!questions.empty()) fields["questions"] = Json::parse(questions);
    return scene.dump();
}

struct Outcome {
    int exitCode;
    bool errorScreenShown;
    std::string errorText;
    Json log;
};

Outcome Play(const std::string& url) {
    TempDir content;
    fs::create_directories(content.File("scenes"));
    std::ofstream(content.File("scenes/QB_Web.json")) << QuizScene(url);
    auto r = RunBijak({"--headless", "--content", content.Path(), "--scene", "QB_Web", "--frames", "10",
                       "--data-dir", content.File("data"), "--dump", content.File("d.json")});
    Outcome o{r.exitCode, false, "", Json::array()};
    if (r.exitCode != 0) {
        ADD_FAILURE() << r.err;
        return o;
    }
    Json dump = Json::parse(ReadFile(content.File("d.json")));
    for (const auto& obj : dump["objects"]) {
        if (obj["path"] == "Canvas/ErrorCanvas") o.errorScreenShown = obj["shown"];
        if (obj["path"] == "Canvas/ErrorCanvas/Text") o.errorText = obj["text"];
    }
    o.log = dump["log"];
    return o;
}

bool Logged(const Json& log, const std::string& level, const std::string& fragment) {
    for (const auto& line : log) {
        if (line["level"] == level && line["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    }
    return false;
}

TEST(QuizWebTest, AServedBankStartsTheQuiz) {
    TempDir site;
    std::ofstream(site.File("bank.xml")) << R"(<bank><record><Question>Ikan hidup di dalam air.</Question>
        <Bonus>100</Bonus><Time>10</Time><Answers><Answer betul="true" gambar="">Betul</Answer>
        <Answer betul="false" gambar="">Salah</Answer></Answers></record></bank>)";
    FileServer server(site.Path());
    ASSERT_TRUE(server.Ready());
    Outcome o = Play(server.Url("/bank.xml"));
    EXPECT_FALSE(o.errorScreenShown);
    EXPECT_FALSE(Logged(o.log, "error", "")) << o.log.dump();
}

TEST(QuizWebTest, FailedDownloadsShowTheirMessageAndTheQuizDoesNotStart) {
    TempDir site;
    std::ofstream(site.File("page.html")) << "<html><body>Bukan senarai soalan";
    FileServer server(site.Path());
    ASSERT_TRUE(server.Ready());
    struct Case {
        std::string url;
        const char* shown;
    } cases[] = {{server.Url("/missing.xml"), "Question list can't be found (404)"},
                 {"http://no-such-host.invalid/bank.xml", "Internet connection problem"},
                 {"http://127.0.0.1:9/bank.xml", "Question list can't be found"}};
    for (const auto& c : cases) {
        Outcome o = Play(c.url);
        EXPECT_TRUE(o.errorScreenShown) << c.url;
        EXPECT_EQ(o.errorText, c.shown) << c.url;
        // The empty text of a failed download is not a bank: the quiz stays where it is.
        EXPECT_TRUE(Logged(o.log, "error", "The question list was not read")) << o.log.dump();
    }
    // A body that is not a bank downloads fine, but the player is told the list was not found,
    // and the log says why.
    Outcome page = Play(server.Url("/page.html"));
    EXPECT_TRUE(page.errorScreenShown);
    EXPECT_EQ(page.errorText, "Question list can't be found");
    EXPECT_TRUE(Logged(page.log, "error", "not well-formed XML")) << page.log.dump();
}

TEST(QuizWebTest, ASecondStartInTheSameRunDownloadsNothing) {
    TempDir site;
    std::ofstream(site.File("bank.xml")) << R"(<bank><record><Question>Q</Question><Answers>
        <Answer a="true" b="">Ya</Answer></Answers></record></bank>)";
    FileServer server(site.Path());
    ASSERT_TRUE(server.Ready());
    core::Engine engine;
    engine.SetDownloader(std::make_unique<app::CurlDownloader>());
    app::RegisterScripts(engine.Scripts());
    engine.GetResources().AddSceneText("QB_Web", QuizScene(server.Url("/bank.xml")));
    ASSERT_TRUE(engine.LoadSceneNow("QB_Web"));
    auto controller = [&] { return engine.Find("Controller")->GetScript<Zevrana::ZEVGameController>(); };
    for (int i = 0; i < 500 && controller()->questions->empty(); ++i) {
        engine.Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(controller()->questions->size(), 1u);
    // Were the list asked for again, the server would now answer 404.
    fs::remove(site.File("bank.xml"));
    engine.ReloadScene();
    for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60);
    EXPECT_EQ(engine.GetDownloader().InFlight(), 0);
    EXPECT_EQ(controller()->questions->size(), 1u);
    EXPECT_FALSE(engine.Find("Canvas/ErrorCanvas"));
}

// A quiz scene in an engine of the test's own, downloading with short limits, stepped a frame at
// a time by the test as the app does.
struct WebQuiz {
    explicit WebQuiz(const std::string& url) {
        app::CurlDownloader::Limits limits;
        limits.maxBytes = 1000;
        limits.silentSeconds = 1;
        limits.totalSeconds = 2;
        engine.SetDownloader(std::make_unique<app::CurlDownloader>(limits));
        app::RegisterScripts(engine.Scripts());
        engine.GetResources().AddSceneText("QB_Web", QuizScene(url, R"([{"question": "Soalan sendiri", "bonus": 100,
            "time": 10, "answers": [{"answer": "Ya", "isCorrect": true}, {"answer": "Tidak", "isCorrect": false}]}])"));
        loaded = engine.LoadSceneNow("QB_Web");
        if (loaded) sceneBank = Controller().questions;
    }
    Zevrana::ZEVGameController& Controller() { return *engine.Find("Controller")->GetScript<Zevrana::ZEVGameController>(); }
    core::Object* At(const std::string& path) {
        core::Object* found = nullptr;
        engine.GetWorld().ForEach([&](core::Object& o) {
            if (!found && o.Path() == path) found = &o;
        });
        return found;
    }
    bool ErrorShown() {
        core::Object* canvas = At("Canvas/ErrorCanvas");
        return canvas && canvas->ActiveSelf();
    }
    std::string ErrorText() { return At("Canvas/ErrorCanvas/Text")->Get<core::Text>()->text; }
    // The download has ended one way or the other.
    bool Over() { return ErrorShown() || Controller().questions != sceneBank; }

    core::Engine engine;
    bool loaded = false;
    Zevrana::Types::QuestionArray sceneBank;
    int framesWhileWaiting = 0;
};

// All the faults at once, each quiz in its own engine, all stepped in the same loop: each ends
// inside its limit with its message on the error screen, the scene's bank still in place and
// nothing kept as the web bank, and the slow ones go on drawing frames while they wait.
TEST(QuizWebTest, EveryNetworkFaultEndsOnTheErrorScreenWithTheScenesBankInPlace) {
    TempDir site;
    std::string certificate, key;
    ASSERT_TRUE(e2e::MakeSelfSignedCertificate(site.Path(), certificate, key)) << "the openssl command is missing";
    FaultServer server;
    FaultServer https(std::chrono::seconds(30), certificate, key);
    ASSERT_TRUE(server.Ready() && https.Ready()) << "python3 tests/fault_server.py did not start";
    std::ofstream(site.File("secret.xml")) << "<bank><record><Question>Rahsia</Question></record></bank>";
    int closedPort = 0;
    close(e2e::ListeningSocket(closedPort));
    const char* const notFound = "Question list can't be found";
    struct Case {
        std::string url;
        const char* shown;  // nullptr: the served bank replaces the scene's
        bool slow;          // the download lasts a second or more
    } cases[] = {
        {server.Url("/bank.xml"), nullptr, false},
        {server.Url("/missing.xml"), "Question list can't be found (404)", false},
        {server.Url("/status/500"), "500 Internal Server Error", false},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/bank.xml", notFound, false},
        {server.Url("/silent"), notFound, true},
        {server.Url("/drip"), notFound, true},
        {server.Url("/big"), notFound, false},
        {server.Url("/big-without-length"), notFound, false},
        {server.Url("/redirect?to=file://" + site.File("secret.xml")), notFound, false},
        {server.Url("/truncated"), notFound, false},
        {server.Url("/bad.xml"), notFound, false},
        {https.Url("/bank.xml"), notFound, false},
    };
    std::vector<std::unique_ptr<WebQuiz>> quizzes;
    for (const auto& c : cases) {
        quizzes.push_back(std::make_unique<WebQuiz>(c.url));
        ASSERT_TRUE(quizzes.back()->loaded) << c.url << ": " << quizzes.back()->engine.GetLog().Lines().back().text;
    }
    // A guard against a hang, far above the limits: a download still going here is a failure.
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto allOver = [&] {
        for (auto& q : quizzes) {
            if (!q->Over()) return false;
        }
        return true;
    };
    for (int extra = 3; extra > 0 && std::chrono::steady_clock::now() < guard;) {
        for (auto& q : quizzes) {
            q->engine.Step(1.0f / 60);
            if (q->engine.GetDownloader().InFlight() > 0) ++q->framesWhileWaiting;
        }
        if (allOver()) --extra;  // a few frames more: nothing changes after the end
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::size_t i = 0; i < quizzes.size(); ++i) {
        WebQuiz& q = *quizzes[i];
        const Case& c = cases[i];
        ASSERT_TRUE(q.Over()) << c.url << " still downloading";
        EXPECT_EQ(q.engine.GetDownloader().InFlight(), 0) << c.url;
        auto& web = q.engine.RunState<Zevrana::QuestionsFromWeb>().questions;
        if (!c.shown) {
            EXPECT_FALSE(q.ErrorShown()) << c.url;
            ASSERT_EQ(q.Controller().questions->size(), 1u);
            EXPECT_EQ(q.Controller().questions->at(0)->question, "Ikan hidup di dalam air.");
            EXPECT_EQ(web->size(), 1u);
            continue;
        }
        EXPECT_TRUE(q.ErrorShown()) << c.url;
        EXPECT_EQ(q.ErrorText(), c.shown) << c.url;
        EXPECT_EQ(q.Controller().questions, q.sceneBank) << c.url;
        ASSERT_EQ(q.sceneBank->size(), 1u);
        EXPECT_EQ(q.sceneBank->at(0)->question, "Soalan sendiri") << c.url;
        EXPECT_TRUE(web->empty()) << c.url;
        // The engine went on stepping while the download waited; a download that held the
        // frame would show none here.
        if (c.slow) {
            EXPECT_GT(q.framesWhileWaiting, 20) << c.url;
        }
    }
}

}  // namespace
