// The quiz controller's work of every frame (strips, score counter, lives bar, input tracking,
// the question timer) and the two endings with their end screens and the best score.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/NumberText.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/RelaxedPlay.hpp"
#include "services/ScoreCount.hpp"

namespace Zevrana {

using core::Approach;
using core::FormatNumber;
using core::SetLabel;

// Eases the display toward the game state on every frame, then tracks input and the question
// clock. The strips, the counting score and the lives bar go on moving after the game has ended,
// whereas input and clock stop at isGameOver. UpdateTime comes last, so it judges the time just
// reduced, and when time runs out it takes a life and passes on to ShowOutcome and ShowResult.
// GameOver and Victory set isGameOver before their wait, open an end screen with the shown score
// and play a sound; Victory also ranks the players.
void ZEVGameController::OnFrame() {
    core::Engine& engine = GetEngine();
    const float dt = engine.GetTime().deltaTime;
    if (progressObject && progressTabObject) {
        // The tab of the question asked moves to the middle; a row of tabs that fits the canvas
        // whole holds still instead, centred, so that every tab stays on the screen.
        core::Vec2& at = progressObject->Rect().anchoredPosition;
        // With tabs 60 wide on a canvas of 800, 12 questions make a row of 720, which fits in 768
        // and rests at -360. 20 questions make 1200, so the strip scrolls: at questionLimitCount 3
        // it heads for 60 x (0.5 - 3) = -150, the middle of the third tab.
        const float row = progressTabSize * static_cast<float>(questionLimit);
        const float place = row > 0.0f && row <= engine.CanvasSize().x - 32.0f
                                ? -row / 2.0f
                                : progressTabSize * (0.5f - static_cast<float>(questionLimitCount));
        at.x = Approach(at.x, place, dt, 10);
    }
    if (Types::Player* p = CurrentPlayer()) {
        core::Object* name = p->nameText.Get();
        // The bonus object marks where the current player's name should stand; once the two share
        // an x, the strip is left alone.
        if (name && bonusObject && playersObject && bonusObject->WorldPosition().x != name->WorldPosition().x) {
            core::Vec2& at = playersObject->Rect().anchoredPosition;
            at.x = Approach(at.x, PlayersStripPlace(), dt, 10);
        }
        MarkCurrentPlayer();
        // The player's score is the shown one here, counting up to the earned scoreCount.
        if (services::CountScoreUp(p->score, p->scoreCount, dt)) {
            // Rounding up keeps the label on whole points. It can't pass a whole scoreCount, since
            // a value below 50 rounds up to 50 at most.
            p->score = std::ceil(p->score);
            UpdateScore();
        }
        if (core::Object* bar = p->livesBar.GetObject().Get()) {
            // The width aimed at is lives times the width of one life, set in UpdatePlayers. At 40
            // a life, dropping from 3 lives to 2 shrinks the bar from 120 toward 80.
            bar->SetSize({Approach(bar->Size().x, p->lives * livesBarWidth, dt, 8), bar->Size().y});
        }
    }
    if (isGameOver) return;
    core::Input& input = engine.GetInput();
    // The flag makes this run just on the change to keyboard control. An answer is selected then
    // only if a question is open and the selection has no first choice yet.
    if (!keyboardControls && (input.GetAxis("Horizontal") != 0.0f || input.GetAxis("Vertical") != 0.0f)) {
        keyboardControls = true;
        if (askingQuestion) {
            core::Object* holder = eventSystem.Get();
            auto* selection = holder ? holder->Get<core::Selection>() : nullptr;
            if (selection && !selection->firstSelected) Select(AnswerButton(0));
        }
    }
    if (input.GetAxisRaw("Mouse X") != 0.0f || input.GetAxisRaw("Mouse Y") != 0.0f ||
        input.GetMouseButtonDown(0) || input.TouchCount() > 0) {
        // Tested after the axes, so pointer use wins when both happen in one frame.
        keyboardControls = false;
    }
    if (timeLeft > 0.0f && timerRunning) timeLeft -= services::ClockLoss(relaxedPlay, dt);
    UpdateTime();
}

// Without a timerIcon nothing below runs, the time-up step included. Relaxed play replaces the
// countdown display whether or not the timer is running.
void ZEVGameController::UpdateTime() {
    if (!timerIcon) return;
    const Types::Question* q = CurrentQuestion();
    if (relaxedPlay) {
        services::ShowRelaxedTimer(timerIcon, timerBar, timerText);
    } else if (timerRunning) {
        services::ShowTimeLeft(timerBar, timerText, timeLeft, q ? TimeAllowed(*q) : 0.0f);
    } else {
        // Between questions the bar fills up again and the label is empty.
        if (core::Image* bar = timerBar.Get()) {
            bar->SetFillAmount(Approach(bar->fillAmount, 1.0f, GetEngine().GetTime().deltaTime, 10));
        }
        if (core::Text* text = timerText.Get()) text->text = "";
    }
    // The timerRunning test matters between questions, when timeLeft may still stand at zero:
    // without it a life would go on every frame.
    if (services::TimeIsUp(relaxedPlay, timeLeft) && timerRunning) {
        if (Types::Player* p = CurrentPlayer()) p->lives -= 1.0f;
        services::PlayTimeUp(timerIcon);
        PlaySound(soundTimeUp);
        ShowOutcome(Outcome::TimeUp);
        ShowResult(false);
    }
}

float ZEVGameController::PlayersStripPlace() const {
    // The current player's card in the middle, as cards 200 apart from 100 put it at
    // -200 x the player - 100; but a strip whose shown cards all fit the canvas holds still,
    // its cards centred as a group, so that no player's card is ever off the screen.
    const core::Object* strip = playersObject.Get();
    // The bounds start inside out, so with no card shown hi stays below lo and the fitting test
    // fails.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    float current = 200.0f * static_cast<float>(currentPlayer) + 100.0f;
    for (std::int32_t i = 0; i < numberOfPlayers; ++i) {
        const core::Object* card = strip ? strip->Child(i) : nullptr;
        // Cards of players not taking part are hidden by UpdatePlayers and must not widen the
        // group.
        if (!card || !card->ActiveSelf()) continue;
        const float x = card->Rect().anchoredPosition.x, half = card->Size().x / 2.0f;
        lo = std::min(lo, x - half);
        hi = std::max(hi, x + half);
        if (i == currentPlayer) current = x;
    }
    constexpr float kMargin = 16.0f;
    // Two cards 180 wide at 100 and 300 span 10 to 390, so the strip rests at -200 on a canvas of
    // at least 412.
    if (hi > lo && hi - lo <= GetEngine().CanvasSize().x - 2.0f * kMargin) return -(lo + hi) / 2.0f;
    return -current;
}

// With two players or more, the card of the player whose turn it is shows its child "Turn".
void ZEVGameController::MarkCurrentPlayer() {
    const core::Object* strip = playersObject.Get();
    if (!strip) return;
    for (std::int32_t i = 0; i < numberOfPlayers; ++i) {
        if (const core::Object* card = strip->Child(i)) {
            core::Object* mark = card->Find("Turn");
            const bool turn = numberOfPlayers > 1 && i == currentPlayer;
            // This runs on each frame, so the mark is switched only when its state differs.
            if (mark && mark->ActiveSelf() != turn) mark->SetActive(turn);
        }
    }
}

void ZEVGameController::UpdateScore() {
    Types::Player* p = CurrentPlayer();
    if (p && p->scoreText) SetLabel(p->scoreText, services::ScoreLabel(p->score));
}

// Gives the shown score, which may still be counting toward scoreCount, or 0 without a current
// player. Both endings read it after their delay.
float ZEVGameController::CurrentScore() {
    const Types::Player* p = CurrentPlayer();
    return p ? p->score : 0.0f;
}

// The flag goes up before the wait, so the clock can't run out on a question during the delay. If
// no end screen opens, the sound is left out too.
core::Routine ZEVGameController::GameOver(float delay) {
    isGameOver = true;
    co_await core::WaitSeconds{delay};
    if (!services::OpenEndScreen(GetEngine(), gameOverCanvas, services::Ending::GameOver, CurrentScore(), highScore)) {
        co_return;
    }
    PlaySound(soundGameOver);
}

namespace {
// Needs a list that isn't empty, sorted best first, with the winners at its head. Ties are named
// from last to first: A and B level on 50 give "It's a draw between B, and A, each with 50
// points!".
std::string ResultSentence(const std::vector<Types::Player>& ranked, std::int32_t winners) {
    const std::string best = FormatNumber(ranked[0].score);
    if (winners == 1) return ranked[0].name + " wins with " + best + " points!";
    std::string text = "It's a draw between ";
    for (std::int32_t k = winners - 1; k >= 1; --k) text += ranked[static_cast<std::size_t>(k)].name + ", ";
    if (winners >= 1) text += "and " + ranked[0].name;
    return text + ", each with " + best + " points!";
}
}  // namespace

core::Routine ZEVGameController::Victory(float delay) {
    isGameOver = true;
    co_await core::WaitSeconds{delay};
    core::Object* canvas =
        services::OpenEndScreen(GetEngine(), victoryCanvas, services::Ending::Victory, CurrentScore(), highScore);
    if (!canvas) co_return;
    core::Object* list = canvas->Find("ScoreTexts/Players");
    if (list && !players.empty()) {
        SetLabel(canvas->Find("TextTitle"), "成績");
        // Sorts the controller's own list, so from here an index means rank. Ties keep their
        // earlier order, and the -1 UpdatePlayers gives to those sitting out puts them behind
        // scores of 0 or more.
        std::stable_sort(players.begin(), players.end(),
                         [](const Types::Player& a, const Types::Player& b) { return a.score > b.score; });
        const std::int32_t taking = std::min(numberOfPlayers, static_cast<std::int32_t>(players.size()));
        std::int32_t winners = 0;
        for (std::int32_t i = 0; i < taking; ++i) {
            // Scores of 90, 90 and 40 give two winners, who hold the first places because the list
            // is sorted.
            if (players[static_cast<std::size_t>(i)].score == players[0].score) winners += 1;
        }
        for (std::int32_t i = 0; i < taking; ++i) {
            core::Object* line = list->Child(i);
            // A score of zero or less earns no icon, so a draw at 0 shows none.
            if (line && (players[static_cast<std::size_t>(i)].score <= 0.0f || i >= winners)) {
                core::SetShown(line->Find("WinnerIcon"), false);
            }
        }
        for (std::int32_t i = 0; i < taking; ++i) {
            core::Object* line = list->Child(i);
            if (!line) continue;
            const Types::Player& p = players[static_cast<std::size_t>(i)];
            if (auto* t = line->Get<core::Text>()) {
                t->text = p.name;
                t->color = p.color;
            }
            SetLabel(line->Child(0), FormatNumber(p.score));
        }
        for (std::int32_t i = taking; i < static_cast<std::int32_t>(players.size()); ++i) {
            core::SetShown(list->Child(i), false);
        }
        SetLabel(canvas->Find("TextResult"), ResultSentence(players, winners));
    }
    SetLabel(canvas->Find("ScoreTexts/TextProgress"), std::to_string(correctAnswers) + "/" + std::to_string(questionLimit));
    PlaySound(soundVictory);
}

void ZEVGameController::Restart() { GetEngine().LoadScene(GetEngine().SceneName()); }

void ZEVGameController::MainMenu() { GetEngine().LoadScene(mainMenuLevelName); }

}  // namespace Zevrana
