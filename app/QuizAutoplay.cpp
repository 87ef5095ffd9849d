// The quiz's player: clicks the answer, continue and start buttons through the pointer, as a
// child would, reading the controller's current question to know the right answer. It always
// answers right (win) or always wrong, letting one question run out of time (lose; in relaxed
// play, where none does, only wrong).
#include "app/Autoplay.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"

namespace app::autoplay {

namespace {
// Frames a child takes: to read a question, to read a result, between two taps.
constexpr int kReadQuestion = 40;
constexpr int kReadResult = 30;
constexpr int kBetweenTaps = 20;

class QuizPlayer : public Autoplayer::Player {
public:
    explicit QuizPlayer(Autoplayer::Goal goal) : goal_(goal) {}
    void BeforeFrame(core::Engine& engine) override;

private:
    Autoplayer::Goal goal_;
    int wait_ = 0;        // frames before the next action
    int settled_ = 0;     // frames the end screen has stood still
    bool reading_ = false;  // a question is shown and is being read
    bool letTimeRunOut_ = false;
    bool timedOut_ = false;
};

void QuizPlayer::BeforeFrame(core::Engine& engine) {
    auto* quiz = FindScript<Zevrana::ZEVGameController>(engine);
    if (!quiz) return;
    auto* wheel = FindScript<Zevrana::ZEVCategorySelector>(engine);

    // The end: game over, or a victory after which no category is left to play.
    bool lastGame = !wheel || wheel->currentCategory >= wheel->categoriesToVictory;
    core::Object* gameOver = Shown(quiz->gameOverCanvas) ? quiz->gameOverCanvas.Get() : nullptr;
    core::Object* victory = Shown(quiz->victoryCanvas) ? quiz->victoryCanvas.Get() : nullptr;
    if (gameOver || (victory && lastGame)) {
        core::Object* screen = gameOver ? gameOver : victory;
        bool still = !Moving(screen);
        // The displayed scores have caught up (players not taking part hold -1 and never move).
        for (const auto& p : quiz->players) still = still && !(p.score >= 0.0f && p.score < p.scoreCount);
        settled_ = still ? settled_ + 1 : 0;
        if (settled_ >= kSettleFrames) {
            const Zevrana::Types::Player* p = quiz->CurrentPlayer();
            result = ResultLine(!gameOver, p ? p->score : 0.0f, quiz->highScore);
        }
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    // Between games: the victory of a round leads on to the next.
    if (victory) {
        if (core::Object* next = ButtonNamed(engine, "ButtonContinue", victory); next && !Moving(next)) {
            Tap(engine, *next);
            wait_ = kBetweenTaps;
        }
        return;
    }
    core::Object* panel = quiz->questionObject.Get();
    if (quiz->askingQuestion && quiz->timerRunning) {
        if (!reading_) {
            reading_ = true;
            wait_ = kReadQuestion;
            return;
        }
        // In relaxed play no question runs out of time: the misses alone end the game.
        if (goal_ == Autoplayer::Goal::Lose && !timedOut_ && !quiz->relaxedPlay) {
            letTimeRunOut_ = true;  // hands off until the timer ends the question
            return;
        }
        const Zevrana::Types::Question* q = quiz->CurrentQuestion();
        if (!q || !q->answers) return;
        core::Object* pick = nullptr;
        for (std::size_t i = 0; i < q->answers->size() && i < quiz->answerObjects.size() && !pick; ++i) {
            core::Object* button = quiz->answerObjects[i].Get();
            bool wanted = (*q->answers)[i].isCorrect == (goal_ == Autoplayer::Goal::Win);
            if (wanted && Clickable(button)) pick = button;
        }
        if (pick) {
            Tap(engine, *pick);
            wait_ = kBetweenTaps;
        }
        return;
    }
    if (reading_) {
        reading_ = false;
        if (letTimeRunOut_) timedOut_ = true;
        wait_ = kReadResult;
        return;
    }
    if (core::Object* next = panel ? panel->Find("ButtonContinue") : nullptr; Clickable(next)) {
        Tap(engine, *next);
        wait_ = kBetweenTaps;
        return;
    }
    if (core::Object* start = ButtonNamed(engine, "ButtonStart"); start && !Moving(start)) {
        Tap(engine, *start);
        wait_ = kBetweenTaps;
    }
}
}  // namespace

std::unique_ptr<Autoplayer::Player> MakeQuizPlayer(core::Engine& engine, Autoplayer::Goal goal) {
    if (!FindScript<Zevrana::ZEVGameController>(engine)) return nullptr;
    return std::make_unique<QuizPlayer>(goal);
}

}  // namespace app::autoplay
