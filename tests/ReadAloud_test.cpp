// Reading aloud on the shipped screens. In the engine, with a recording speech service: the quiz
// reads each new question by itself with the setting on and stops the old one, its speaker reads
// it on a tap; the word game reads its hints and never the word being solved, even when the hint
// button shows it; a matching level reads a name card's word and its picture cards have no
// speaker; every speaker and setting button is big enough for a finger and covers no other
// control. Through the binary, with Debian's espeak-ng: a tap on the quiz's speaker puts speech of
// a plausible length for the question into the audio, a muted run makes none, the setting reads
// the first question by itself, a machine without voice data says so in one line and goes on, and
// a window's run, which never waits for the speech, plays it on its sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/Speech.hpp"
#include "core/testing/RecordingSpeech.hpp"
#include "matching/KUVGameController.hpp"
#include "quiz/ZEVGameController.hpp"
#include "tests/ContentEngine.hpp"
#include "tests/Process.hpp"
#include "words/DORGameController.hpp"
#include "words/TextUnits.hpp"
// After the test framework: Xlib's macros (None, Bool...) would break its headers.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using core::testing::RecordingSpeech;
using e2e::ReadFile;
using e2e::RunBijak;
using e2e::TempDir;
using Json = nlohmann::json;

// ---- in the engine ----

class ReadAloudScreensTest : public e2e::ContentEngineTest {
protected:
    ReadAloudScreensTest() : speech(core::testing::InstallRecordingSpeech(engine)) {}

    core::Object* Shown(const std::string& path) { return engine.Find(path).Get(); }
    std::string Label(const std::string& path) {
        core::Object* o = Shown(path);
        return o ? o->Get<core::Text>()->text : "<not shown>";
    }
    void TapPath(const std::string& path, int frames = 2) {
        core::Object* o = Shown(path);
        ASSERT_TRUE(o) << path << " is not shown";
        Tap(*o, frames);
    }
    template <class T>
    T* Find() {
        T* found = nullptr;
        engine.GetWorld().ForEach([&](core::Object& o) {
            if (!found) found = o.GetScript<T>();
        });
        return found;
    }
    // Every shown speaker of a read-aloud label, and every setting button.
    std::vector<core::Object*> Speakers() {
        std::vector<core::Object*> found;
        engine.GetWorld().ForEach([&](core::Object& o) {
            if (!o.ActiveInHierarchy()) return;
            const bool speaker = o.Name() == "Speaker" && o.Parent() && o.Parent()->Get<core::Text>();
            const bool setting = o.Name() == "ButtonBacaSoalan";
            if (speaker || setting) found.push_back(&o);
        });
        return found;
    }

    RecordingSpeech& speech;
};

using Zevrana::ZEVGameController;

TEST_F(ReadAloudScreensTest, TheQuizReadsEachNewQuestionByItselfWithTheSettingOnAndStopsTheOldOne) {
    engine.Prefs().SetFloat("ReadAloud", 1.0f);
    ASSERT_TRUE(Load("QB_Game1"));
    auto* c = Find<ZEVGameController>();
    ASSERT_NE(c, nullptr);
    std::vector<std::string> asked;
    for (int guard = 0; guard < 20 && !c->isGameOver; ++guard) {
        for (int i = 0; i < 600 && !(c->askingQuestion && c->timerRunning) && !c->isGameOver; ++i) Frames(1);
        if (c->isGameOver) break;
        Frames(2);
        asked.push_back(Label("Canvas/Question/Text"));
        EXPECT_EQ(speech.speaking, asked.back()) << "question " << asked.size() << " was not read by itself";
        const auto& answers = *c->CurrentQuestion()->answers;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i].isCorrect) Tap(*c->answerObjects[i], 30);
        }
        EXPECT_EQ(speech.speaking, asked.back()) << "answering stopped the question";
        TapPath("Canvas/Question/ButtonContinue", 2);
    }
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(speech.Said(), asked);  // each question once, the follow-ups never
    // Each question stopped the one before it when it came.
    std::vector<RecordingSpeech::Call::Kind> kinds;
    for (const auto& call : speech.calls) kinds.push_back(call.kind);
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        if (kinds[i] == RecordingSpeech::Call::Kind::Say) {
            EXPECT_EQ(kinds[i - 1], RecordingSpeech::Call::Kind::Stop) << "call " << i;
        }
    }
}

TEST_F(ReadAloudScreensTest, TheQuizSpeakerReadsTheQuestionOnATapAndLeavingTheScreenStopsIt) {
    for (const char* scene : {"QB_Game1", "QB_GameVertical"}) {
        SCOPED_TRACE(scene);
        speech.calls.clear();
        ASSERT_TRUE(Load(scene));
        if (Shown("Canvas/StartCanvas/ButtonStart")) TapPath("Canvas/StartCanvas/ButtonStart", 90);
        Frames(60);
        EXPECT_TRUE(speech.Said().empty()) << "read by itself with the setting off";
        const std::string question = Label("Canvas/Question/Text");
        ASSERT_FALSE(question.empty());
        TapPath("Canvas/Question/Text/Speaker");
        EXPECT_EQ(speech.Said(), std::vector<std::string>{question});
        EXPECT_FALSE(Find<ZEVGameController>()->largerImageCanvas->ActiveInHierarchy())
            << "the speaker's tap went to the card under it";
        ASSERT_TRUE(Load("QB_StartMenu"));
        EXPECT_FALSE(speech.speaking);
    }
}

TEST_F(ReadAloudScreensTest, TheWordGameReadsItsHintsAndNeverTheWordBeingSolved) {
    engine.Prefs().SetFloat("ReadAloud", 1.0f);
    for (const char* scene : {"QB_GameWord", "QB_GameWordBA"}) {
        SCOPED_TRACE(scene);
        speech.calls.clear();
        ASSERT_TRUE(Load(scene));
        auto* c = Find<Dorlune::DORGameController>();
        std::set<std::string> hints;
        for (const auto& e : *c->wordsWithHints) {
            if (e.textHint) hints.insert(*e.textHint);
        }
        hints.insert(Label("Canvas/TextHint"));  // the first entry's, taken out of the list already
        EXPECT_TRUE(speech.Said().empty()) << "read under the start screen";
        TapPath("Canvas/StartScreen/ButtonMula", 40);
        int entries = 0;
        for (int guard = 0; guard < 4 && !c->isGameOver; ++guard) {
            const std::string hint = Label("Canvas/TextHint");
            EXPECT_EQ(speech.speaking, hint) << "the hint was not read by itself";
            // The hint button shows the word in the hint label: it is never said, nor offered.
            const core::Vec2 speakerAt = [&] {
                core::Vec2 centre{0, 0};
                for (core::Vec2 corner : Shown("Canvas/TextHint/Speaker")->WorldCorners()) centre = centre + corner * 0.25f;
                return centre;
            }();
            TapPath("Canvas/ButtonHint");
            ASSERT_EQ(Label("Canvas/TextHint"), c->completeWord);
            EXPECT_FALSE(Shown("Canvas/TextHint/Speaker"));
            engine.GetInput().PointerDown(speakerAt);  // a finger where the speaker was
            engine.GetInput().PointerUp(speakerAt);
            Frames(2);
            EXPECT_EQ(speech.Said().back(), hint);
            // Solved by swaps: the next entry's hint is read.
            std::vector<std::string> want;
            if (c->wordsInSentence < 2) {
                for (char16_t u : Dorlune::ToUnits(c->currentWord)) want.push_back(Dorlune::FromUnits(std::u16string(1, u)));
            } else {
                std::istringstream in(c->completeWord);
                for (std::string w; in >> w;) want.push_back(w);
            }
            for (std::size_t at = 0; at < want.size(); ++at) {
                std::vector<core::Object*> tiles;
                for (core::Object* t : c->lettersGrid->Children()) {
                    if (t->ActiveSelf()) tiles.push_back(t);
                }
                if (Dorlune::DORGameController::TileText(*tiles[at]) == want[at]) continue;
                std::size_t from = at + 1;
                while (from < tiles.size() && Dorlune::DORGameController::TileText(*tiles[from]) != want[at]) ++from;
                ASSERT_LT(from, tiles.size());
                Tap(*tiles[at], 1);
                Tap(*tiles[from], 30);
            }
            Seconds(1.5f);
            ++entries;
        }
        EXPECT_EQ(entries, 4);
        EXPECT_GE(speech.Said().size(), 4u);
        // Hints alone, each holding none of its word's words (the content test below): never a word.
        for (const std::string& said : speech.Said()) EXPECT_TRUE(hints.count(said)) << "said \"" << said << "\", not a hint";
        EXPECT_GE(engine.Speeches().withheld, 1u);  // the word shown by the hint button was asked and refused
    }
}

TEST_F(ReadAloudScreensTest, AMatchingNameCardReadsItsWordAndPictureCardsHaveNoSpeaker) {
    for (const char* scene : {"QB_GameGambar", "QB_GameTextText"}) {
        SCOPED_TRACE(scene);
        speech.calls.clear();
        ASSERT_TRUE(Load(scene));
        Frames(30);
        auto* c = Find<Kuvesta::KUVGameController>();
        int named = 0, pictures = 0;
        for (core::ObjectRef pair : c->pairsArray) {
            core::Object* label = pair->Find("Text");
            core::Object* speaker = label->Find("Speaker");
            if (!label->Get<core::Text>()->enabled) {
                ++pictures;
                EXPECT_FALSE(speaker && speaker->ActiveInHierarchy()) << "a picture card offers its name";
                continue;
            }
            ++named;
            ASSERT_TRUE(speaker && speaker->ActiveInHierarchy());
            EXPECT_FALSE(engine.Navigable(*speaker)) << "the keys stop on a card's speaker";
            Tap(*speaker, 2);
            EXPECT_EQ(speech.Said().back(), label->Get<core::Text>()->text);
            EXPECT_FALSE(c->firstObject) << "the speaker's tap picked its card";
        }
        EXPECT_EQ(named, static_cast<int>(speech.Said().size()));
        EXPECT_EQ(pictures, std::string(scene) == "QB_GameGambar" ? named : 0);
    }
}

TEST_F(ReadAloudScreensTest, SpeakersAndTheSettingAreBigEnoughForAFingerAndCoverNoOtherControl) {
    struct Screen {
        const char* scene;
        const char* start;  // a button that opens the play, or null
        std::size_t speakers;
    } screens[] = {
        {"QB_StartMenu", nullptr, 1},
        {"QB_Game1", nullptr, 1},
        {"QB_GameVertical", nullptr, 1},  // the setting on its start screen
        {"QB_GameVertical", "Canvas/StartCanvas/ButtonStart", 1},
        {"QB_GameWord", nullptr, 1},
        {"QB_GameWord", "Canvas/StartScreen/ButtonMula", 1},
        {"QB_GameWordBA", "Canvas/StartScreen/ButtonMula", 1},
        {"QB_GameTextText", nullptr, 8},
        {"QB_GameGambar", nullptr, 4},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::string(s.scene) + (s.start ? " playing" : ""));
        ASSERT_TRUE(Load(s.scene));
        if (s.start) TapPath(s.start, 90);
        Frames(30);
        auto box = [](const core::Object& o) {
            auto corners = o.WorldCorners();
            std::array<float, 4> b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
            for (core::Vec2 p : corners) {
                b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y);
                b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
            }
            return b;
        };
        auto overlap = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
            return std::min(a[2], b[2]) - std::max(a[0], b[0]) > 0.5f && std::min(a[3], b[3]) - std::max(a[1], b[1]) > 0.5f;
        };
        const std::vector<core::Object*> speakers = Speakers();
        EXPECT_EQ(speakers.size(), s.speakers);
        const core::Vec2 size = engine.CanvasSize();
        for (core::Object* speaker : speakers) {
            SCOPED_TRACE(speaker->Path());
            const auto b = box(*speaker);
            EXPECT_GE(b[2] - b[0], 64.0f);
            EXPECT_GE(b[3] - b[1], 64.0f);
            EXPECT_GE(b[0], 0.0f);
            EXPECT_GE(b[1], 0.0f);
            EXPECT_LE(b[2], size.x);
            EXPECT_LE(b[3], size.y);
            EXPECT_TRUE(engine.ButtonAt({(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}) == speaker) << "a finger misses it";
            // Its own label's words stay clear of it.
            if (speaker->Parent()->Get<core::Text>()) {
                EXPECT_FALSE(overlap(b, box(*speaker->Parent()))) << "on its label";
            }
            engine.GetWorld().ForEach([&](core::Object& other) {
                if (&other == speaker || !other.ActiveInHierarchy() || !other.Get<core::Button>()) return;
                for (core::Object* up = speaker->Parent(); up; up = up->Parent()) {
                    if (up == &other) return;  // the card it sits on
                }
                for (core::Object* up = other.Parent(); up; up = up->Parent()) {
                    if (up == speaker) return;
                }
                EXPECT_FALSE(overlap(b, box(other))) << "covers " << other.Path();
            });
        }
    }
}

TEST(ReadAloudContentTest, NoShippedHintHoldsItsOwnWordSoEveryHintMayBeRead) {
    int hints = 0;
    for (const auto& f : std::filesystem::directory_iterator(e2e::kContent + "/scenes")) {
        if (f.path().stem().string().rfind("QB_GameWord", 0) != 0) continue;
        const Json scene = Json::parse(ReadFile(f.path().string()));
        const Json& list = scene["overrides"]["Controller"]["scripts"]["DORWordsWithHints"]["wordsWithHints"];
        for (const Json& entry : list) {
            if (!entry.contains("textHint")) continue;
            ++hints;
            const std::string hint = entry["textHint"], word = entry["word"];
            EXPECT_FALSE(core::HoldsWords(hint, word)) << f.path().filename() << ": the hint \"" << hint << "\" says its word";
        }
    }
    EXPECT_GE(hints, 100);
}

// ---- through the binary, with espeak-ng ----

const Json* ObjectAt(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

Json RunQuiz(const TempDir& dir, std::vector<std::string> extra, const std::vector<std::string>& env = {},
             const std::string& input = R"({"frame": 20, "click": "Canvas/Question/Text/Speaker"})") {
    std::ofstream(dir.File("input.jsonl")) << input << "\n";
    std::vector<std::string> args = {"--headless", "--ads",  "off", "--data-dir", dir.File("data"), "--seed", "4",
                                     "--scene",    "QB_Game1", "--frames", "40", "--dump", dir.File("d.json")};
    if (!input.empty()) args.insert(args.end(), {"--input", dir.File("input.jsonl")});
    args.insert(args.end(), extra.begin(), extra.end());
    auto run = RunBijak(args, env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Json::parse(ReadFile(dir.File("d.json")));
}

TEST(ReadAloudBinaryTest, ATapOnTheQuizSpeakerPutsSpeechOfAPlausibleLengthIntoTheAudio) {
    TempDir dir;
    const Json dump = RunQuiz(dir, {});
    const Json& speech = dump["speech"];
    const std::string question = (*ObjectAt(dump, "Canvas/Question/Text"))["text"];
    ASSERT_FALSE(question.empty());
    EXPECT_EQ(speech["said"], 1);
    EXPECT_EQ(speech["lastText"], question);
    EXPECT_EQ(speech["synthesiser"]["state"], "ready") << speech["synthesiser"]["error"];
    EXPECT_EQ(speech["synthesiser"]["voice"], "ms");
    EXPECT_EQ(speech["synthesiser"]["utterances"], 1);
    const Json& audio = speech["audio"];
    EXPECT_EQ(audio["clips"], 1);
    EXPECT_GT(audio["seconds"].get<double>(), 0.5) << question;
    EXPECT_LT(audio["seconds"].get<double>(), 20.0) << question;
    EXPECT_GT(audio["peak"].get<double>(), 0.05) << "silence";
    EXPECT_EQ(audio["volume"], 1.0);
    EXPECT_EQ(audio["device"], false);  // headless: taken and counted all the same
    // The synthesiser's samples are the audio's, at its own rate.
    const double made = speech["synthesiser"]["samples"].get<double>() / speech["synthesiser"]["sampleRate"].get<double>();
    EXPECT_NEAR(made, audio["seconds"].get<double>(), 0.05);
}

TEST(ReadAloudBinaryTest, AMutedRunMakesNoSpeechAndTheSettingReadsTheFirstQuestionByItself) {
    {
        TempDir dir;
        const Json dump = RunQuiz(dir, {"--pref", "SoundVolume=0", "--pref", "ReadAloud=1"});
        EXPECT_EQ(dump["speech"]["said"], 0);
        EXPECT_EQ(dump["speech"]["muted"], 2);  // the question by itself, then the tap
        EXPECT_EQ(dump["speech"]["audio"]["clips"], 0);
        EXPECT_EQ(dump["speech"]["synthesiser"]["state"], "not started");  // not even loaded
        EXPECT_EQ((*ObjectAt(dump, "Canvas/Question/Text/Speaker"))["shown"], true);  // there, dimmed
    }
    TempDir dir;
    const Json dump = RunQuiz(dir, {"--pref", "ReadAloud=1"}, {}, "");
    EXPECT_EQ(dump["speech"]["said"], 1);
    EXPECT_EQ(dump["speech"]["lastText"], (*ObjectAt(dump, "Canvas/Question/Text"))["text"]);
    EXPECT_EQ(dump["speech"]["audio"]["clips"], 1);
    EXPECT_GT(dump["speech"]["audio"]["seconds"].get<double>(), 0.5);
}

TEST(ReadAloudBinaryTest, WithoutVoiceDataOneLineSaysSoAndTheRunGoesOnWithoutSpeech) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("no-voices"));
    // The first question asked by itself, an answer, Teruskan and the second question: one line
    // for all of them.
    std::ofstream(dir.File("input.jsonl")) << R"({"frame": 20, "click": "Canvas/Answers/Answer1"})" << "\n"
                                           << R"({"frame": 110, "tap": [640, 502]})" << "\n";
    auto run = RunBijak({"--headless", "--ads", "off", "--data-dir", dir.File("data"), "--seed", "4", "--scene",
                         "QB_Game1", "--pref", "ReadAloud=1", "--input", dir.File("input.jsonl"), "--frames", "240",
                         "--dump", dir.File("d.json")},
                        {"ESPEAK_DATA_PATH=" + dir.File("no-voices")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json dump = Json::parse(ReadFile(dir.File("d.json")));
    int lines = 0;
    for (const Json& line : dump["log"]) {
        const std::string text = line["text"];
        if (text.find("Speech:") == std::string::npos) continue;
        ++lines;
        EXPECT_EQ(line["level"], "warning");
        EXPECT_NE(text.find("phontab"), std::string::npos) << text;  // names what it could not read
    }
    EXPECT_EQ(lines, 1);
    EXPECT_GE(dump["speech"]["requests"], 2);
    EXPECT_EQ(dump["speech"]["available"], false);
    EXPECT_EQ(dump["speech"]["synthesiser"]["state"], "failed");
    EXPECT_EQ(dump["speech"]["audio"]["clips"], 0);
    EXPECT_EQ((*ObjectAt(dump, "Canvas/Question/Text/Speaker"))["shown"], false) << "a speaker that cannot speak";
}

TEST(ReadAloudBinaryTest, AWindowsRunPlaysTheSpeechOnItsSoundDevice) {
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    const char* xvfb = "/usr/bin/Xvfb";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "no Xvfb";
    const int number = 300 + static_cast<int>(getpid() % 200);
    const std::string display = ":" + std::to_string(number);
    pid_t server = e2e::Spawn({xvfb, display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(server, 0);
    Display* x = nullptr;
    for (int i = 0; i < 400 && !x; ++i) {
        x = XOpenDisplay(display.c_str());
        if (!x) std::this_thread::sleep_for(25ms);
    }
    ASSERT_NE(x, nullptr) << "Xvfb did not start on " << display;
    XCloseDisplay(x);

    TempDir dir;
    // Frames of a window are real time: the speech, made meanwhile, has had five seconds to come.
    std::ofstream(dir.File("input.jsonl")) << R"({"frame": 30, "click": "Canvas/Question/Text/Speaker"})" << "\n"
                                           << R"({"frame": 330, "dump": ")" << dir.File("d.json") << R"("})" << "\n";
    auto run = RunBijak({"--ads", "off", "--data-dir", dir.File("data"), "--seed", "4", "--scene", "QB_Game1",
                         "--input", dir.File("input.jsonl"), "--frames", "340"},
                        {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                         "LSAN_OPTIONS=suppressions=" BIJAK_SOURCE_DIR "/tests/lsan.supp"});
    kill(server, SIGTERM);
    e2e::WaitExit(server, 10s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json dump = Json::parse(ReadFile(dir.File("d.json")));
    const Json& audio = dump["speech"]["audio"];
    EXPECT_EQ(audio["device"], true) << run.err;
    EXPECT_EQ(audio["clips"], 1);
    EXPECT_EQ(audio["played"], true);
    EXPECT_GT(audio["seconds"].get<double>(), 0.5);
}

}  // namespace
