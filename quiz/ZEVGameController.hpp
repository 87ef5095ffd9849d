// The quiz controller: prepares a quiz scene, sets up its players, obtains and orders the
// question bank (configured, handed over by the category wheel, or downloaded), runs the cycle
// of questions with its timer, scores and lives, and ends the quiz with game over or victory.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "services/Interstitial.hpp"
#include "core/ScriptSteps.hpp"
#include "quiz/Types/Player.hpp"
#include "quiz/Types/Question.hpp"

namespace Zevrana {

// The bank last read from the web, kept for the whole run of the app.
struct QuestionsFromWeb {
    Types::QuestionArray questions = std::make_shared<std::vector<std::shared_ptr<Types::Question>>>();
};

class ZEVGameController : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef eventSystem;
    std::vector<Types::Player> players;
    std::int32_t currentPlayer = 0;
    bool playInTurns = true;
    float lives = 3.0f;
    float livesBarWidth = 128.0f;
    std::int32_t numberOfPlayers = 4;
    core::ObjectRef playersObject;
    core::ObjectRef questionObject;
    core::ObjectRef imageObject;
    core::ObjectRef videoObject;
    core::ObjectRef textObject;
    core::ObjectRef followupObject;
    std::vector<core::ObjectRef> answerObjects;
    bool randomizeAnswers = true;
    std::int32_t currentAnswer = 0;
    std::vector<std::string> tempAnswers;
    Types::QuestionArray questions = std::make_shared<std::vector<std::shared_ptr<Types::Question>>>();
    std::int32_t firstQuestion = 1;
    std::int32_t currentQuestion = -1;
    bool askingQuestion = false;
    bool randomizeQuestions = true;
    bool sortQuestions = true;
    std::int32_t questionsPerGroup = 2;
    std::int32_t defaultQuestionsPerGroup = 0;
    std::int32_t questionCount = 0;
    core::ObjectRef progressObject;
    core::ObjectRef progressTabObject;
    core::ObjectRef progressTextObject;
    float progressTabSize = 0.0f;
    std::int32_t questionLimit = 0;
    std::int32_t questionLimitCount = 0;
    std::int32_t correctAnswers = 0;
    std::int32_t maximumMistakes = 2;
    std::int32_t mistakeCount = 0;
    float timeLeft = 10.0f;
    bool timerRunning = false;
    // Relaxed play, read at scene start: the question's clock stays full and never runs out.
    // The bonus owes nothing to time (a wrong pick halves it), so its scores stay comparable.
    bool relaxedPlay = false;
    float bonus = 0.0f;
    float bonusLoss = 0.5f;
    float highScore = 0.0f;
    float imageCloseupZoom = 0.0f;
    std::string xmlWebAddress;
    float xmlLoadTimeout = 3.0f;
    core::ObjectRef xmlLoadErrorCanvas;
    std::int32_t xmlRecords = 0;  // records found by the last read
    core::ObjectRef bonusObject;
    core::ObjectRef startCanvas;
    core::ObjectRef timerIcon;
    core::Ref<core::Image> timerBar;
    core::Ref<core::Text> timerText;
    core::ObjectRef gameOverCanvas;
    core::ObjectRef victoryCanvas;
    core::ObjectRef largerImageCanvas;
    bool isGameOver = false;
    std::string mainMenuLevelName = "QB_StartMenu";
    core::ClipRef animationShow, animationHide, animationCorrect, animationWrong, animationQuestion;
    // Played on the right answers after a miss or a time-out, to mark them (none: only selected).
    core::ClipRef animationReveal;
    core::SoundRef soundQuestion, soundCorrect, soundWrong, soundTimeUp, soundGameOver, soundVictory;
    std::string soundSourceTag = "GameController";
    core::ObjectRef soundSource;
    bool isPaused = false;
    std::int32_t index = 0;
    std::int32_t indexB = 0;
    bool keyboardControls = false;

    void OnSceneStart() override;
    // Drops the held advert and loads the next one, for the end of the game.
    void RequestInterstitial();
    void OnFrame() override;

    // Set-up (ZEVGameController_setup.cpp).
    core::Routine StartGame();
    void SetNumberOfPlayers(float setValue);
    void UpdatePlayers();
    void SetQuestionList();
    Types::QuestionArray ShuffleQuestions(Types::QuestionArray array);
    Types::AnswerArray ShuffleAnswers(Types::AnswerArray array);
    void SetQuestions(Types::QuestionArray setValue) { questions = std::move(setValue); }
    // Replaces the bank with the one the XML text holds; a read that fails throws and keeps it.
    void LoadXml(const std::string& xmlPath);

    // The question cycle (ZEVGameController_cycle.cpp).
    core::Routine AskQuestion(bool animateQuestion);
    void ChooseAnswer(std::int32_t answerIndex);
    void ShowResult(bool isCorrectAnswer);
    void SkipQuestion();
    core::Routine ResetQuestion(float delay);
    core::Routine RevealImage(float revealTime);
    void ShowLargerImage();

    // Timer, score and the two endings (ZEVGameController_end.cpp).
    void UpdateTime();
    void UpdateScore();
    core::Routine GameOver(float delay);
    core::Routine Victory(float delay);
    void Restart();
    void MainMenu();
    void Updatelives() {}
    void shareScreenShot() {}

    // The question being asked, or none before the first and after the last.
    const Types::Question* CurrentQuestion() const;
    Types::Player* CurrentPlayer();

    std::int32_t QuestionNumber() const { return questionNumber; }
    Types::QuestionArray& QuestionsFromWebBank();

private:
    core::Object* QuestionText() const;  // the label of the question card
    void ShowLoadError(const std::string& message);
    void ShowQuestion(Types::Question& q);
    void ShowInterstitialIfReady();
    void PlaySound(const core::SoundRef& clip) { core::PlayOneShotOn(soundSource, clip); }
    core::Object* AnswerButton(std::size_t i) const;
    void Select(core::Object* control);
    void ColourTab(core::Color colour);
    void ShowBonus();
    float CurrentScore();  // the current player's displayed score
    std::int32_t questionNumber = 0;
    // How the last judged pick went, for the one-word banner of the question card.
    enum class Outcome { None, Right, Wrong, TimeUp };
    Outcome outcome_ = Outcome::None;
    void ShowOutcome(Outcome outcome);
    // Where the players' strip goes, and the mark on the card of the player whose turn it is.
    float PlayersStripPlace() const;
    void MarkCurrentPlayer();
    services::InterstitialAd _interstitialAd;  // the advert loaded for the end of the game
};

// The question the cycle asks after the one at `current` (an index of the bank, which may lie
// before its start or past its end): the next one, or, once the player's group of the current
// bonus level is complete, the first one worth more than that level. Past the end: the quiz is
// over. The bank is in the order the quiz asks it.
std::int32_t NextQuestion(const std::vector<std::shared_ptr<Types::Question>>* bank, std::int32_t current,
                          bool levelComplete);

// The seconds a question gives to answer it.
float TimeAllowed(const Types::Question& q);

// The message the error screen shows for a failed download.
std::string DownloadErrorMessage(const std::string& error);

}  // namespace Zevrana
