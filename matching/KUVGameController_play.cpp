// The matching controller's play: picks and the match rule, the score, the clock and its
// penalty, the level change, the two endings, the per-frame step, and pause and resume.
#include <algorithm>

#include "core/ScriptSteps.hpp"
#include "matching/KUVGameController.hpp"
#include "services/EndScreens.hpp"
#include "services/GameCursor.hpp"
#include "services/GameTimer.hpp"
#include "services/PauseSteps.hpp"
#include "services/RelaxedPlay.hpp"
#include "services/ScoreCount.hpp"

namespace Kuvesta {

namespace {
// A missing child or label reads as empty text, so a caller can't tell it from a label that is
// there but blank.
std::string LabelText(const core::Object& button, const char* child) {
    core::Object* o = button.Find(child);
    core::Text* label = o ? o->Get<core::Text>() : nullptr;
    return label ? label->text : std::string();
}
std::string PictureNameOf(const core::Object& button) {
    auto* image = button.Get<core::Image>();
    return image ? KUVGameController::PictureName(image->picture) : std::string();
}
}  // namespace

// For pictures the test runs both ways, because the player may pick the word before the picture.
// For texts it compares "Text2", which the builder fills alike on both buttons of a pair.
bool KUVGameController::IsMatch(const core::Object& first, const core::Object& second) const {
    // Switched-off images and labels keep what they hold, and count all the same.
    if (pairsType == "ImageText" &&
        (PictureNameOf(first) == LabelText(second, "Text") || PictureNameOf(second) == LabelText(first, "Text"))) {
        return true;
    }
    return pairsType == "TextText" && LabelText(first, "Text2") == LabelText(second, "Text2");
}

// The first pick is only remembered. The second either cancels it, completes a pair or costs time,
// and each of these outcomes sets firstOfPair back to true for the next pick.
void KUVGameController::SelectObject(core::ObjectRef b) {
    if (!b) return;
    const bool animated = b->Get<core::AnimationStateMachine>() != nullptr;
    if (firstOfPair) {
        if (animated) PlayState(b, "PairSelect");
        firstObject = b;
        firstOfPair = false;
        PlaySound(soundSelect);
        return;
    }
    // This test has to come before the match: in a text set a button's "Text2" equals itself, so a
    // double click would count as a pair. Cancelling costs no time.
    if (b == firstObject) {
        if (animated) {
            PlayState(firstObject, "PairIdle");
            PlayState(b, "PairIdle");
        }
        firstOfPair = true;
        return;
    }
    // If the remembered button no longer exists, the pick counts as a wrong pair.
    core::Object* first = firstObject.Get();
    if (first && IsMatch(*first, *b)) {
        if (animated) {
            PlayState(firstObject, "PairCorrect");
            PlayState(b, "PairCorrect");
        }
        score += bonusPerLevel;
        UpdateScore();
        // Only the builder's listener goes; what the scene bound to the buttons stays.
        if (auto* button = first->Get<core::Button>()) button->RemoveAllListeners();
        // With both listeners gone, a matched pair can't call SelectObject through them again,
        // which would add the bonus twice and lower pairsLeft too far.
        if (auto* button = b->Get<core::Button>()) button->RemoveAllListeners();
        PlaySound(soundCorrect);
        pairsLeft -= 1;
        if (pairsLeft <= 0) StartRoutine("LevelUp", kLevelUpDelay);
    } else {
        // This can take the clock below zero: 2 seconds left becomes -1. The end of the game is
        // left to UpdateTime, which OnFrame calls.
        timeLeft -= services::ClockLoss(relaxedPlay, kWrongPairPenalty);
        if (animated) {
            PlayState(firstObject, "PairWrong");
            PlayState(b, "PairWrong");
        }
        PlaySound(soundWrong);
    }
    firstOfPair = true;
}

// The label shows scoreCount, the running figure that OnFrame moves towards score, and not score
// itself.
void KUVGameController::UpdateScore() {
    if (core::Text* label = scoreText.Get()) label->text = services::ScoreLabel(scoreCount);
}

void KUVGameController::UpdateTime() {
    // Without a timer icon the time is neither shown nor checked, so such a scene can't end by the
    // clock.
    if (!timerIcon) return;
    if (relaxedPlay) {
        services::ShowRelaxedTimer(timerIcon, timerBar, timerText);
    } else {
        services::ShowTimeLeft(timerBar, timerText, timeLeft, services::WholeClock(time));
    }
    if (services::TimeIsUp(relaxedPlay, timeLeft)) {
        StartRoutine(GameOver(0.5f));
        services::PlayTimeUp(timerIcon);
        PlaySound(soundTimeUp);
    }
}

std::int32_t KUVGameController::NextPairsCount(std::int32_t count, std::int32_t increase, std::int32_t maximum) {
    // With the default values, levels go 4, 6, 8 and then stay at 8. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires. A result of 0 makes
    // BuildLevel log an error and build nothing.
    return std::clamp(count + increase, 0, std::max(0, maximum));
}

// currentPair counts the pairs placed over all levels so far, so a value below the list's size
// means more are waiting. Ten pairs with the default counts give levels of 4 and 6, and then
// victory.
core::Routine KUVGameController::LevelUp(float delay) {
    co_await core::WaitSeconds{delay};
    // The old buttons have to be hidden before the next level is built, because BuildLevel refills
    // pairsArray and their references would be lost.
    for (core::ObjectRef button : pairsArray) core::SetShown(button, false);
    pairsArray.clear();
    if (currentPair < static_cast<std::int32_t>(pairs->size()) ||
        currentPair < static_cast<std::int32_t>(pairsTextText->size())) {
        currentLevel += 1;
        pairsCount = NextPairsCount(pairsCount, pairsIncrease, pairsMaximum);
        PlaySound(soundLevelUp);
        if (pairsType == "ImageText") {
            UpdateLevel();
        } else if (pairsType == "TextText") {
            UpdateLevelTextText();
        }
    } else {
        StartRoutine(Victory(0.5f));
    }
}

// There is no co_await here, so the caller gets EndGame's own routine. Victory differs only in its
// canvas, ending and sound.
core::Routine KUVGameController::GameOver(float delay) {
    return services::EndGame(isGameOver, delay, gameOverCanvas, services::Ending::GameOver, score, highScore,
                             _interstitialAd, soundSource, soundGameOver);
}

core::Routine KUVGameController::Victory(float delay) {
    return services::EndGame(isGameOver, delay, victoryCanvas, services::Ending::Victory, score, highScore,
                             _interstitialAd, soundSource, soundVictory);
}

void KUVGameController::Restart() { GetEngine().LoadScene(GetEngine().SceneName()); }

void KUVGameController::MainMenu() { GetEngine().LoadScene(mainMenuLevelName); }

void KUVGameController::OnFrame() {
    core::Engine& engine = GetEngine();
    core::Input& input = engine.GetInput();
    const float dt = engine.GetTime().deltaTime;
    // This stands before the game-over return so that the shown score can finish counting up on
    // the end screen.
    if (services::CountScoreUp(scoreCount, score, dt)) UpdateScore();
    // Once the game is over the clock stops and pausing is closed off: the pause button now leads
    // to the main menu.
    if (isGameOver) {
        if (input.GetButtonDown(confirmButton)) Restart();
        if (input.GetButtonDown(pauseButton)) MainMenu();
        return;
    }
    if (core::Object* marker = cursor.Get()) services::UpdateCursor(engine, *marker, eventSystem);
    // The loss comes before UpdateTime, so the timer shows this frame's value. At zero or below
    // nothing more is taken off.
    if (timeLeft > 0.0f) timeLeft -= services::ClockLoss(relaxedPlay, dt);
    UpdateTime();
    if (input.GetButtonDown(pauseButton)) {
        if (isPaused) {
            Unpause();
        } else {
            Pause(true);
        }
    }
}

// isPaused is set even when no menu is shown, so the next press of the pause button resumes the
// game in either case.
void KUVGameController::Pause(bool showMenu) {
    isPaused = true;
    services::PauseGame(*this, eventSystem, buttonBeforePause, pauseCanvas, showMenu);
}

void KUVGameController::Unpause() {
    isPaused = false;
    services::ResumeGame(*this, eventSystem, buttonBeforePause, pauseCanvas);
}

}  // namespace Kuvesta
