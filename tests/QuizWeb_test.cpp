// A quiz scene whose bank comes from a web server on 127.0.0.1, run by the bijak binary: a
// served bank starts the quiz, and each kind of failed download shows its message on the
// error screen and leaves the quiz not started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "app/CurlDownloader.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "quiz/ZEVGameController.hpp"
#include "tests/Process.hpp"

namespace {

using e2e::FileServer;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string QuizScene(const std::string& url) {
    Json scene = Json::parse(R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "Question", "children": [{"name": "Text", "text": {}}]},
        {"name": "Answer1", "button": {}, "image": {}, "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "Answer2", "button": {}, "image": {}, "children": [{"name": "Text", "text": {}}, {"name": "Image", "image": {}}]},
        {"name": "ErrorCanvas", "children": [{"name": "Text", "text": {"text": ""}}]},
        {"name": "Controller", "tag": "GameController", "scripts": [{"type": "ZEVGameController", "fields": {
          "questionObject": "Canvas/Question", "answerObjects": ["Canvas/Answer1", "Canvas/Answer2"],
          "xmlLoadErrorCanvas": "Canvas/ErrorCanvas", "players": [{"name": "Ali"}]}}]}]}]})");
    scene["objects"][0]["children"][4]["scripts"][0]["fields"]["xmlWebAddress"] = url;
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

}  // namespace
