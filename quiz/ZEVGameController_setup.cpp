// The quiz controller's scene start, players, start routine with the web bank, the order of the
// bank, and the controller's table for scene files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/NumberText.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/AdvertUnits.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/RelaxedPlay.hpp"

namespace Zevrana {

using core::SetLabel;

namespace {
// Takes the quiz from scene load to its first question. OnSceneStart clears the screens, finds the
// scene's objects and either shows the start canvas or launches StartGame directly.
// SetNumberOfPlayers and UpdatePlayers settle who takes part and reset scores and lives, and can
// run again when the choice changes. StartGame builds the progress tabs, fetches the bank through
// LoadXml if a web address is set and none is kept yet, then has SetQuestionList order it before
// AskQuestion begins. SetQuestionList reads the bank without a null check, so loading has to come
// first.
const char* const kNoPlayersError =
    "You cannot play the game without setting up at least one player in the Player Options list";
const char* const kDownloading = "Memuat turun...";
void Hide(core::ObjectRef o) { core::SetShown(o, false); }

using Whole = std::numeric_limits<std::int32_t>;

// A wider whole number cut to the 32-bit range at its nearer end.
std::int32_t Saturate(std::int64_t value) {
    // Callers do their arithmetic in 64 bits and cut only the result, because overflow in a signed
    // 32-bit sum or product is undefined. For example 4 x 1000000000 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Whole::min(), Whole::max()));
}

// The nearest whole number, halves to even; past the range, its nearer end; not a number, 0.
std::int32_t RoundedWhole(float value) {
    // Goes first because a NaN fails both range tests below and would reach the cast, which is
    // undefined for it. Ordinary values round as 2.5 to 2 and 3.5 to 4.
    if (std::isnan(value)) return 0;
    const float rounded = core::RoundHalfEven(value);
    // 2^31 is the first float above the range; -2^31 is in it.
    if (rounded >= 2147483648.0f) return Whole::max();
    if (rounded <= -2147483648.0f) return Whole::min();
    return static_cast<std::int32_t>(rounded);
}
}  // namespace

// The first match wins, so a text holding both "Failed" and "404" gives the 404 message. Matching
// is case sensitive, and an error that fits none of the tests is shown as it came.
std::string DownloadErrorMessage(const std::string& error) {
    if (error.find("404") != std::string::npos) return "Question list can't be found (404)";
    if (error.find("Host Not Found") != std::string::npos) return "Internet connection problem";
    if (error.find("Failed") != std::string::npos) return "Question list can't be found";
    return error;
}

// Returns a reference into the engine's run state, so assigning to the result, as LoadXml does,
// stores the bank there for StartGame to find.
Types::QuestionArray& ZEVGameController::QuestionsFromWebBank() {
    return GetEngine().RunState<QuestionsFromWeb>().questions;
}

void ZEVGameController::RequestInterstitial() {
    _interstitialAd.Request(GetEngine(), services::AdvertUnitsOf(GetEngine()).quiz);
}

void ZEVGameController::OnSceneStart() {
    core::Engine& engine = GetEngine();
    RequestInterstitial();
    engine.GetInput().multiTouchEnabled = false;
    // Kept for OnFrame, which asks it whether a first choice exists when the player turns to the
    // keyboard.
    if (core::Selection* selection = engine.CurrentSelection()) eventSystem = selection->object->Ref();
    Hide(gameOverCanvas);
    Hide(victoryCanvas);
    Hide(largerImageCanvas);
    Hide(xmlLoadErrorCanvas);
    relaxedPlay = services::RelaxedPlayOn(engine);
    // Read at the start because both endings hand this value to the end screen along with the
    // score.
    highScore = services::ReadBestScore(engine);
    services::FindTimer(engine, timerIcon, timerBar, timerText);
    // A failed search leaves the field as it was instead of emptying it; the searches further down
    // follow the same rule.
    if (core::ObjectRef strip = engine.Find("PlayersObject")) playersObject = strip;
    // Must be saved before SetNumberOfPlayers overwrites questionsPerGroup with the multiplied
    // value.
    defaultQuestionsPerGroup = questionsPerGroup;
    // Passes the number set in the scene through the same path as a later change, so rounding,
    // clamping, cards, scores and lives are all settled here.
    SetNumberOfPlayers(static_cast<float>(numberOfPlayers));
    if (core::ObjectRef source = engine.FindWithTag(soundSourceTag)) soundSource = source;
    if (bonusObject) SetLabel(bonusObject->Find("Text"), "");
    if (questionObject) {
        core::Object& panel = *questionObject;
        SetLabel(panel.Find("Text"), "");
        SetLabel(panel.Find("Followup"), "");
        if (core::Object* b = panel.Find("ButtonContinue")) b->SetActive(false);
        if (core::Object* b = panel.Find("ButtonShare")) b->SetActive(false);
        auto child = [&](const char* name) {
            core::Object* o = panel.Find(name);
            // A missing child gives an empty reference, which the tests below use to keep the
            // field's present value.
            return o ? o->Ref() : core::ObjectRef{};
        };
        if (core::ObjectRef o = child("Image")) imageObject = o;
        if (core::ObjectRef o = child("Video")) videoObject = o;
        if (core::ObjectRef o = child("Text")) textObject = o;
        if (core::ObjectRef o = child("Followup")) followupObject = o;
        // Hidden only now, since the lookups above may have just replaced these references.
        Hide(imageObject);
        Hide(videoObject);
        if (auto* button = panel.Get<core::Button>()) button->enabled = false;
    }
    // Answers start blank and inactive, so none can be seen before a question is asked. Empty
    // slots in the list are allowed.
    for (core::ObjectRef answer : answerObjects) {
        if (!answer) continue;
        SetLabel(answer->Find("Text"), "");
        answer->SetActive(false);
    }
    // With a start canvas the quiz waits, and StartGame is reached through its entry in the table
    // of Type. Without one it begins at once.
    if (startCanvas) {
        startCanvas->SetActive(true);
    } else {
        StartRoutine(StartGame());
    }
}

// Takes a float and rounds it to a whole number of players. UpdatePlayers runs last, as it clamps
// that number to the players listed and resets them.
void ZEVGameController::SetNumberOfPlayers(float setValue) {
    numberOfPlayers = RoundedWhole(setValue);
    // Multiplies the saved default and not the current value, so repeated changes don't build up:
    // with a default of 5, going from 2 players to 3 gives 10 and then 15, not 30.
    questionsPerGroup = Saturate(std::int64_t{numberOfPlayers} * defaultQuestionsPerGroup);
    if (startCanvas) {
        SetLabel(startCanvas->Find("NumberOfPlayers/HandleSlideArea/Handle/Text"),
                std::to_string(numberOfPlayers) + " PLAYERS");
    }
    UpdatePlayers();
}

// Resets everyone for a new game: cards and scores first, then names, colours and lives of those
// taking part. An empty list is logged and leaves the rest untouched.
void ZEVGameController::UpdatePlayers() {
    std::int32_t configured = static_cast<std::int32_t>(players.size());
    // Those taking part are some of the players listed, one at least, as the slider allows.
    numberOfPlayers = std::clamp(numberOfPlayers, std::min(configured, 1), configured);
    if (playersObject) {
        for (std::int32_t i = 0; i < configured; ++i) {
            // The -1 sets those sitting out below a player who has scored nothing, which the
            // ranking in Victory relies on.
            players[static_cast<std::size_t>(i)].score = i < numberOfPlayers ? 0.0f : -1.0f;
            if (core::Object* panel = playersObject->Child(i)) panel->SetActive(i < numberOfPlayers);
        }
    }
    if (players.empty()) {
        GetEngine().GetLog().Error(kNoPlayersError);
        return;
    }
    // UpdateScore works on the current player, so currentPlayer steps through them all. Counting
    // down leaves it at 0, and the first player has the first turn.
    for (std::int32_t i = numberOfPlayers - 1; i >= 0; --i) {
        currentPlayer = i;
        UpdateScore();
        Types::Player& p = players[static_cast<std::size_t>(i)];
        p.lives = lives;
        if (core::Object* label = p.nameText.Get()) {
            if (auto* t = label->Get<core::Text>()) {
                t->text = p.name;
                t->color = p.color;
            }
        }
    }
    if (numberOfPlayers > 0) {
        Types::Player& first = players[0];
        // The full bar, as laid out in the scene, stands for the starting lives; with no lives
        // to share it among (or lives too small for a width), the width a life stands for keeps
        // its default.
        if (first.livesBar && first.lives != 0.0f) {
            // A bar 120 wide with 3 lives gives 40 a life. OnFrame uses this one width for the bar
            // of whichever player is current, so the first player's bar sets the scale.
            const float width = first.livesBar->object->Size().x / first.lives;
            if (std::isfinite(width)) livesBarWidth = width;
        }
    }
}

// StartGame passes the downloaded text itself here, not a path. A failed read throws and leaves
// questions and the kept bank as they were, so the caller must expect an exception.
void ZEVGameController::LoadXml(const std::string& xmlPath) {
    BankReadOptions options;
    options.controllerReader = true;
    options.answerObjects = static_cast<int>(answerObjects.size());
    options.pictures = &GetEngine().GetResources();
    BankReadResult r = ReadQuestionBank(xmlPath, options, GetEngine().GetLog());
    // Stored before the check, so it also reflects a read that failed.
    xmlRecords = r.records;
    if (!r.Ok()) throw std::runtime_error("The question list was not read: " + r.error);
    index = static_cast<std::int32_t>(r.questions->size());
    questions = r.questions;
    // Only a bank that belongs to a web address is kept; StartGame then uses it in place of
    // another download.
    if (!xmlWebAddress.empty()) QuestionsFromWebBank() = questions;
}

// Runs as a routine because the download and the tick wait suspend it. Counters and tabs are set
// up before the first wait, and the bank is ordered only after the last one. An exception from
// LoadXml ends it before any question is asked.
core::Routine ZEVGameController::StartGame() {
    core::Engine& engine = GetEngine();
    if (players.empty()) {
        // Nobody to score or to lose lives: the quiz stays on its start screen.
        engine.GetLog().Error(kNoPlayersError);
        co_return;
    }
    isGameOver = false;
    questionCount = 0;
    questionNumber = 0;
    // The first question is counted from 1 and the first pick adds one; a number before the bank
    // starts at its first question, one past it ends the quiz at once.
    currentQuestion = Saturate(std::int64_t{firstQuestion} - 2);
    // Against the bank held at this point, a limit of 20 with 12 questions becomes 12 and a
    // negative limit becomes 0. A null bank counts as size 0.
    questionLimit = std::clamp(questionLimit, 0, static_cast<std::int32_t>(questions ? questions->size() : 0));
    if (core::ObjectRef strip = engine.Find("ProgressObject")) {
        progressObject = strip;
        if (core::ObjectRef tab = engine.Find("ProgressObject/Tab")) {
            progressTabObject = tab;
            // The scene's tab serves as a template: one copy is made for each question, labelled
            // from 1, and the template itself is hidden afterwards.
            for (std::int32_t i = 0; i < questionLimit; ++i) {
                core::ObjectRef copy = engine.Copy(tab, progressObject);
                copy->Rect().localScale = {1, 1};
                copy->Rect().anchoredPosition = {1, 1};
                SetLabel(copy->Find("Text"), std::to_string(i + 1));
            }
            // OnFrame works out the strip's place from this width, so it has to match the grid's
            // cells. Without a grid the field keeps its value.
            if (auto* grid = progressObject->Get<core::GridLayout>()) progressTabSize = grid->cellSize.x;
            tab->SetActive(false);
        }
        if (core::ObjectRef text = engine.Find("ProgressObject/Text")) {
            // No question has been asked yet, so the label starts at, say, "0/12".
            questionLimitCount = 0;
            progressTextObject = text;
            SetLabel(text.Get(), std::to_string(questionLimitCount) + "/" + std::to_string(questionLimit));
        }
    }
    if (!xmlWebAddress.empty()) {
        // An empty bank in the run state means that no read has filled it yet; a filled one skips
        // the download and the waiting text.
        if (QuestionsFromWebBank()->empty()) {
            // The card says the bank is on its way; the first question or the error screen
            // takes its place.
            SetLabel(QuestionText(), kDownloading);
            core::DownloadResult download = co_await engine.Download(xmlWebAddress);
            // Cleared whatever the outcome, so the waiting text doesn't stay behind an error
            // screen or the first question.
            SetLabel(QuestionText(), "");
            if (!download.error.empty()) {
                engine.GetLog().Info(download.error);
                // The log gets the raw error, the player the shorter wording from
                // DownloadErrorMessage.
                ShowLoadError(DownloadErrorMessage(download.error));
            }
            if (download.error.empty()) {
                // A document that is not a bank would leave the player before an empty quiz:
                // the error screen says the list was not found, and the read says why in the log.
                try {
                    LoadXml(download.text);
                } catch (const std::exception&) {
                    ShowLoadError("Question list can't be found");
                    // Thrown on after the message is shown, so the routine stops here and never
                    // reaches SetQuestionList without a bank that was read.
                    throw;
                }
            } else {
                // A read that fails ends the routine here: the quiz does not start.
                LoadXml(download.text);
            }
        } else {
            questions = QuestionsFromWebBank();
        }
    }
    co_await core::WaitFixedTick{};
    // Ordering has to come before AskQuestion, which is started as a routine of its own; StartGame
    // doesn't wait for it and ends here.
    SetQuestionList();
    StartRoutine(AskQuestion(false));
}

// Looks the label up on each call and gives null when the panel or its "Text" child is missing.
core::Object* ZEVGameController::QuestionText() const {
    return questionObject ? questionObject->Find("Text") : nullptr;
}

// Does nothing without an error canvas. Because the message is appended, a second call would put
// both texts on the label; StartGame makes one call at most in a run.
void ZEVGameController::ShowLoadError(const std::string& message) {
    if (!xmlLoadErrorCanvas) return;
    xmlLoadErrorCanvas->SetActive(true);
    if (core::Object* label = xmlLoadErrorCanvas->Find("Text")) {
        if (auto* t = label->Get<core::Text>()) t->text += message;  // after what it shows, no separator
    }
}

// Needs questions to be non-null, since both branches below read through it.
void ZEVGameController::SetQuestionList() {
    // Shuffling comes before sorting, as the other way round would destroy the order by bonus.
    if (randomizeQuestions) questions = ShuffleQuestions(questions);
    if (sortQuestions) {
        // Puts the smallest bonus first: 300, 100, 200 becomes 100, 200, 300. std::sort promises
        // no order among equal bonuses, so those may not stay as the bank or the shuffle left
        // them.
        std::sort(questions->begin(), questions->end(),
                  [](const auto& a, const auto& b) { return a->bonus < b->bonus; });
    } else {
        // Unsorted, the whole bank forms a single group, which replaces the value
        // SetNumberOfPlayers worked out.
        questionsPerGroup = static_cast<std::int32_t>(questions->size());
    }
}

namespace {
// Shared by the question and answer shuffles. It reorders the array that the handle points to and
// gives the handle back; a null one comes back unchanged.
template <class Array>
Array Shuffle(core::Engine& engine, Array array) {
    std::int32_t place = 0;
    if (array) core::ShuffleInPlace(engine.GetRandom(), *array, place);
    return array;
}
}  // namespace

Types::QuestionArray ZEVGameController::ShuffleQuestions(Types::QuestionArray array) {
    return Shuffle(GetEngine(), std::move(array));
}

Types::AnswerArray ZEVGameController::ShuffleAnswers(Types::AnswerArray array) {
    return Shuffle(GetEngine(), std::move(array));
}

// Built once, on the first call, and the same object is returned from then on. The quoted names
// are what scene files refer to, so a member can be renamed in the code as long as its string
// stays. Objects found while the scene runs, such as playersObject, progressObject and
// imageObject, are not listed, and neither is the saved defaultQuestionsPerGroup.
const core::ScriptType& ZEVGameController::Type() {
    using C = ZEVGameController;
    static const core::ScriptType type = core::ScriptClass<C>("ZEVGameController")
                                             .Field("players", &C::players)
                                             .Field("lives", &C::lives)
                                             .Field("numberOfPlayers", &C::numberOfPlayers)
                                             .Field("questionObject", &C::questionObject)
                                             .Field("answerObjects", &C::answerObjects)
                                             .Field("randomizeAnswers", &C::randomizeAnswers)
                                             .Field("questions", &C::questions)
                                             .Field("firstQuestion", &C::firstQuestion)
                                             .Field("randomizeQuestions", &C::randomizeQuestions)
                                             .Field("sortQuestions", &C::sortQuestions)
                                             .Field("questionsPerGroup", &C::questionsPerGroup)
                                             .Field("questionLimit", &C::questionLimit)
                                             .Field("maximumMistakes", &C::maximumMistakes)
                                             .Field("bonusLoss", &C::bonusLoss)
                                             .Field("imageCloseupZoom", &C::imageCloseupZoom)
                                             .Field("xmlWebAddress", &C::xmlWebAddress)
                                             .Field("xmlLoadTimeout", &C::xmlLoadTimeout)
                                             .Field("xmlLoadErrorCanvas", &C::xmlLoadErrorCanvas)
                                             .Field("bonusObject", &C::bonusObject)
                                             .Field("startCanvas", &C::startCanvas)
                                             .Field("gameOverCanvas", &C::gameOverCanvas)
                                             .Field("victoryCanvas", &C::victoryCanvas)
                                             .Field("largerImageCanvas", &C::largerImageCanvas)
                                             .Field("mainMenuLevelName", &C::mainMenuLevelName)
                                             .Field("animationShow", &C::animationShow)
                                             .Field("animationHide", &C::animationHide)
                                             .Field("animationCorrect", &C::animationCorrect)
                                             .Field("animationWrong", &C::animationWrong)
                                             .Field("animationReveal", &C::animationReveal)
                                             .Field("animationQuestion", &C::animationQuestion)
                                             .Field("soundQuestion", &C::soundQuestion)
                                             .Field("soundCorrect", &C::soundCorrect)
                                             .Field("soundWrong", &C::soundWrong)
                                             .Field("soundTimeUp", &C::soundTimeUp)
                                             .Field("soundGameOver", &C::soundGameOver)
                                             .Field("soundVictory", &C::soundVictory)
                                             .Field("soundSourceTag", &C::soundSourceTag)
                                             .Op("StartGame", &C::StartGame)
                                             .Op("SetNumberOfPlayers", &C::SetNumberOfPlayers)
                                             .Op("UpdatePlayers", &C::UpdatePlayers)
                                             .Op("SetQuestionList", &C::SetQuestionList)
                                             .Op("SetQuestions", &C::SetQuestions)
                                             .Op("AskQuestion", &C::AskQuestion)
                                             .Op("ChooseAnswer", &C::ChooseAnswer)
                                             .Op("ShowResult", &C::ShowResult)
                                             .Op("SkipQuestion", &C::SkipQuestion)
                                             .Op("ResetQuestion", &C::ResetQuestion)
                                             .Op("RevealImage", &C::RevealImage)
                                             .Op("ShowLargerImage", &C::ShowLargerImage)
                                             .Op("UpdateTime", &C::UpdateTime)
                                             .Op("UpdateScore", &C::UpdateScore)
                                             .Op("GameOver", &C::GameOver)
                                             .Op("Victory", &C::Victory)
                                             .Op("Restart", &C::Restart)
                                             .Op("MainMenu", &C::MainMenu)
                                             .Op("Updatelives", &C::Updatelives)
                                             .Op("shareScreenShot", &C::shareScreenShot)
                                             .Build();
    return type;
}

}  // namespace Zevrana
