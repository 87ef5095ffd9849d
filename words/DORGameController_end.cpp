// The word controller's work of every frame (score counting, the cursor, the clock, the pause
// button), the hint, the level up, the two endings, and pause and resume.
#include "core/ScriptSteps.hpp"
#include "services/EndScreens.hpp"
#include "services/GameCursor.hpp"
#include "services/GameTimer.hpp"
#include "services/PauseSteps.hpp"
#include "services/RelaxedPlay.hpp"
#include "services/ScoreCount.hpp"
#include "words/DORGameController.hpp"

namespace Dorlune {

// Moves the shown score each frame, then serves either the two keys of an ended game or, while
// play goes on, the cursor, the clock and the pause button. UpdateTime turns an empty clock into
// GameOver, which shares its steps with Victory. Both hand isGameOver to EndGame, and once it is
// set the early return here keeps the clock from starting another ending.
void DORGameController::OnFrame() {
    core::Engine& engine = GetEngine();
    core::Input& input = engine.GetInput();
    const float dt = engine.GetTime().deltaTime;
    if (services::CountScoreUp(scoreCount, score, dt)) UpdateScore();
    if (isGameOver) {
        if (input.GetButtonDown(confirmButton)) Restart();
        if (input.GetButtonDown(pauseButton)) MainMenu();
        return;
    }
    if (core::Object* marker = cursor.Get()) services::UpdateCursor(engine, *marker, eventSystem);
    if (timeLeft > 0.0f && timeRunning) timeLeft -= services::ClockLoss(relaxedPlay, dt);
    // Called even while timeRunning is false, so a hint that empties a stopped clock still ends
    // the game.
    UpdateTime();
    if (input.GetButtonDown(pauseButton)) {
        if (isPaused) {
            Unpause();
        } else {
            Pause(true);
        }
    }
}

void DORGameController::UpdateTime() {
    // Without a timer icon the time-up test below is skipped too, so such a scene has no time
    // limit.
    if (!timerIcon) return;
    if (relaxedPlay) {
        services::ShowRelaxedTimer(timerIcon, timerBar, timerText);
    } else {
        services::ShowTimeLeft(timerBar, timerText, timeLeft, services::WholeClock(time));
    }
    if (services::TimeIsUp(relaxedPlay, timeLeft)) {
        if (core::Text* hint = textHintObject.Get()) hint->text = completeWord;
        StartRoutine(GameOver(2.0f));
        services::PlayTimeUp(timerIcon);
        PlaySound(soundTimeUp);
    }
}

void DORGameController::UpdateScore() {
    if (core::Text* label = scoreText.Get()) label->text = services::ScoreLabel(scoreCount);
}

void DORGameController::ChangeScore(float changeValue) {
    // Only the target moves here: the label prints scoreCount, which OnFrame raises towards it,
    // 20, 36, 49 for a target of 100 at 0.02 s a frame.
    score += changeValue;
    UpdateScore();
}

void DORGameController::ShowHint() {
    // May go below zero: 12 seconds left less the price of 15 gives -3, which UpdateTime takes as
    // time up.
    timeLeft -= services::ClockLoss(relaxedPlay, kHintPrice);
    if (core::Text* hint = textHintObject.Get()) hint->text = completeWord;
    core::SetShown(buttonHint.GetObject(), false);
}

core::Routine DORGameController::LevelUp(float delay) {
    // Stopped before the wait so that the break costs no time; UpdateLevel starts it again once it
    // has found an entry.
    timeRunning = false;
    co_await core::WaitSeconds{delay};
    currentLevel += 1;
    lettersCount += lettersIncrease;
    StartRoutine("UpdateLevel");
    PlaySound(soundLevelUp);
}

core::Routine DORGameController::GameOver(float delay) {
    return services::EndGame(isGameOver, delay, gameOverCanvas, services::Ending::GameOver, score, highScore,
                             _interstitialAd, soundSource, soundGameOver);
}

core::Routine DORGameController::Victory(float delay) {
    return services::EndGame(isGameOver, delay, victoryCanvas, services::Ending::Victory, score, highScore,
                             _interstitialAd, soundSource, soundVictory);
}

void DORGameController::Restart() { GetEngine().LoadScene(GetEngine().SceneName()); }

void DORGameController::MainMenu() { GetEngine().LoadScene(mainMenuLevelName); }

void DORGameController::Pause(bool showMenu) {
    isPaused = true;
    services::PauseGame(*this, eventSystem, buttonBeforePause, pauseCanvas, showMenu);
}

void DORGameController::Unpause() {
    isPaused = false;
    services::ResumeGame(*this, eventSystem, buttonBeforePause, pauseCanvas);
}

}  // namespace Dorlune
