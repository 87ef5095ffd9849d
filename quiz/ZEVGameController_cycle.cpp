// The question cycle: pick the next question (moving up a bonus level once enough answers in
// the current one were right), show it, judge the answers, show the result, and clear the
// answers before the next pick.
#include <algorithm>
#include <limits>

#include "core/NumberText.hpp"
#include "quiz/ZEVGameController.hpp"
#include "services/Interstitial.hpp"

namespace Zevrana {

using core::SetLabel;

const Types::Question* ZEVGameController::CurrentQuestion() const {
    if (!questions || currentQuestion < 0 || currentQuestion >= static_cast<std::int32_t>(questions->size())) {
        return nullptr;
    }
    return (*questions)[static_cast<std::size_t>(currentQuestion)].get();
}

Types::Player* ZEVGameController::CurrentPlayer() {
    if (currentPlayer < 0 || currentPlayer >= static_cast<std::int32_t>(players.size())) return nullptr;
    return &players[static_cast<std::size_t>(currentPlayer)];
}

std::int32_t NextQuestion(const std::vector<std::shared_ptr<Types::Question>>* bank, std::int32_t current,
                          bool levelComplete) {
    const std::int32_t bankSize = bank ? static_cast<std::int32_t>(bank->size()) : 0;
    auto at = [&](std::int32_t i) { return (*bank)[static_cast<std::size_t>(i)].get(); };
    // The bonus of the level being left; before the first question or past the last, every
    // question is worth more.
    const float levelBonus = levelComplete && current >= 0 && current < bankSize
                                 ? at(current)->bonus
                                 : -std::numeric_limits<float>::infinity();
    // One question further on; a first question set at the top of the whole numbers stays there,
    // past the end of any bank, and the quiz ends.
    std::int32_t next = current < std::numeric_limits<std::int32_t>::max() ? current + 1 : current;
    if (!levelComplete) return next;
    // The level is complete: skip what is left of it, to the first question worth more.
    while (next < bankSize && next >= 0 && at(next)->bonus <= levelBonus) next += 1;
    return next;
}

float TimeAllowed(const Types::Question& q) {
    // Twice the bank's time; a time too long to double is the longest there is, not infinity,
    // so that the timer's bar stays a fraction.
    return std::min(2.0f * q.time, std::numeric_limits<float>::max());
}

core::Object* ZEVGameController::AnswerButton(std::size_t i) const {
    return i < answerObjects.size() ? answerObjects[i].Get() : nullptr;
}

void ZEVGameController::Select(core::Object* control) {
    core::Object* holder = eventSystem.Get();
    if (!holder) return;
    if (auto* selection = holder->Get<core::Selection>()) {
        selection->SetSelected(control ? control->Ref() : core::ObjectRef{});
    }
}

void ZEVGameController::ShowInterstitialIfReady() { _interstitialAd.ShowIfReady(); }

void ZEVGameController::ColourTab(core::Color colour) {
    if (!progressObject) return;
    if (core::Object* tab = progressObject->Child(questionLimitCount)) {
        if (auto* image = tab->Get<core::Image>()) image->color = colour;
    }
}

void ZEVGameController::ShowBonus() {
    if (bonusObject) SetLabel(bonusObject->Find("Text"), core::FormatNumber(bonus));
}

namespace {
// Half the length of the question panel's own clip: the wait before a question appears.
float HalfPanelClip(core::Object* panel) {
    auto* player = panel ? panel->Get<core::AnimationPlayer>() : nullptr;
    if (!player || !player->defaultClip) return 0.0f;
    return player->ClipLength(core::ClipStateName(player->defaultClip.key)) * 0.5f;
}

void SetInteractable(core::Object* button, bool on) {
    if (!button) return;
    if (auto* b = button->Get<core::Button>()) b->interactable = on;
}
}  // namespace

core::Routine ZEVGameController::AskQuestion(bool animateQuestion) {
    (void)animateQuestion;  // every start passes false; the scene's clip decides
    if (isGameOver) co_return;
    askingQuestion = true;
    const std::int32_t bankSize = questions ? static_cast<std::int32_t>(questions->size()) : 0;
    const bool levelComplete = questionCount >= questionsPerGroup;
    currentQuestion = NextQuestion(questions.get(), currentQuestion, levelComplete);
    if (animationQuestion) {
        core::PlayClipOn(questionObject, animationQuestion);
        co_await core::WaitSeconds{HalfPanelClip(questionObject.Get())};
    }
    if (levelComplete) questionCount = 0;
    // A first question set before the start of the bank begins at its first question.
    if (currentQuestion < 0) currentQuestion = 0;

    bool victoryStarted = false;
    if (currentQuestion < bankSize) {
        ShowQuestion(*(*questions)[static_cast<std::size_t>(currentQuestion)]);
    } else {
        ShowInterstitialIfReady();
        StartRoutine(Victory(0.0f));
        victoryStarted = true;
    }
    if (questionLimit > 0) {
        questionLimitCount += 1;
        if (progressTextObject) {
            SetLabel(progressTextObject, std::to_string(questionLimitCount) + "/" + std::to_string(questionLimit));
        }
        // The bank may run out on the very pick that passes the limit: one victory, one advert.
        if (questionLimitCount > questionLimit && !victoryStarted) {
            if (questionLimit > 5) ShowInterstitialIfReady();
            StartRoutine(Victory(0.0f));
        }
    }
}

// The question card's banner: of its children "Result/Right", "Result/Wrong" and
// "Result/TimeUp" (the scene's words, e.g. "Betul!"), the one for the outcome shows; None hides
// them all.
void ZEVGameController::ShowOutcome(Outcome outcome) {
    outcome_ = outcome;
    core::Object* banner = questionObject ? questionObject->Find("Result") : nullptr;
    if (!banner) return;
    core::SetShown(banner->Find("Right"), outcome == Outcome::Right);
    core::SetShown(banner->Find("Wrong"), outcome == Outcome::Wrong);
    core::SetShown(banner->Find("TimeUp"), outcome == Outcome::TimeUp);
}

void ZEVGameController::ShowQuestion(Types::Question& q) {
    ShowOutcome(Outcome::None);
    core::Object* panel = questionObject.Get();
    if (panel) SetLabel(panel->Find("Text"), q.question);
    auto* panelButton = panel ? panel->Get<core::Button>() : nullptr;
    if (q.image) {
        core::SetShown(videoObject, false);
        if (core::Object* image = imageObject.Get()) {
            image->SetActive(true);
            if (auto* img = image->Get<core::Image>()) img->picture = q.image;
            if (imageCloseupZoom > 0.0f) {
                float z = imageCloseupZoom;
                image->SetOffsets({-z, -z}, {z, z});
            }
        }
        if (panelButton) panelButton->enabled = true;
    } else {
        core::SetShown(imageObject, false);
        if (panelButton) panelButton->enabled = false;
        core::SetShown(videoObject, false);
    }
    timeLeft = TimeAllowed(q);
    for (std::size_t i = 0; i < answerObjects.size(); ++i) {
        if (core::Object* button = AnswerButton(i)) SetLabel(button->Find("Text"), "");
    }
    if (randomizeAnswers) q.answers = ShuffleAnswers(q.answers);
    const std::size_t answerCount = q.answers ? q.answers->size() : 0;
    for (std::size_t i = 0; i < answerObjects.size(); ++i) {
        core::Object* button = AnswerButton(i);
        if (!button) continue;
        if (!button->ActiveSelf()) button->SetActive(true);
        if (animationShow) core::PlayClipOn(button->Ref(), animationShow);
        SetInteractable(button, true);
        if (i < answerCount) {
            const Types::Answer& a = (*q.answers)[i];
            SetLabel(button->Find("Text"), a.answer);
            if (core::Object* picture = button->Find("Image")) {
                if (a.image) {
                    if (auto* img = picture->Get<core::Image>()) img->picture = a.image;
                    picture->SetActive(true);
                } else {
                    picture->SetActive(false);
                }
            }
        } else {
            button->SetActive(false);
        }
    }
    if (bonus > q.bonus) questionCount = 0;
    bonus = q.bonus;
    if (bonusObject) {
        if (auto* player = bonusObject->Get<core::AnimationPlayer>()) {
            if (player->defaultClip) {
                const std::string name = core::ClipStateName(player->defaultClip.key);
                player->SetSpeed(name, -1.0f);
                player->Play(name);
            }
            ShowBonus();
        }
    }
    timerRunning = true;
    Select(keyboardControls ? AnswerButton(0) : nullptr);
    PlaySound(soundQuestion);
}

void ZEVGameController::ChooseAnswer(std::int32_t answerIndex) {
    if (!askingQuestion) return;
    const Types::Question* q = CurrentQuestion();
    // A button with no answer of the current question behind it (a stale tap while the next
    // question is being picked) judges nothing.
    if (!q || !q->answers || answerIndex < 0 || answerIndex >= static_cast<std::int32_t>(q->answers->size())) {
        return;
    }
    const auto slot = static_cast<std::size_t>(answerIndex);
    core::Object* button = AnswerButton(slot);
    if ((*q->answers)[slot].isCorrect) {
        questionCount += 1;
        questionNumber += 1;
        if (animationCorrect && button) core::PlayClipOn(button->Ref(), animationCorrect);
        if (progressObject) {
            if (progressTabObject) ColourTab({0, 1, 0, 1});
            correctAnswers += 1;
        }
        if (bonusObject) {
            if (auto* player = bonusObject->Get<core::AnimationPlayer>(); player && player->defaultClip) {
                const std::string name = core::ClipStateName(player->defaultClip.key);
                player->SetSpeed(name, 1.0f);
                player->Play(name);
            }
        }
        if (Types::Player* p = CurrentPlayer()) p->scoreCount += bonus;
        PlaySound(soundCorrect);
        ShowOutcome(Outcome::Right);
        ShowResult(false);
        return;
    }
    if (animationWrong && button) core::PlayClipOn(button->Ref(), animationWrong);
    ShowOutcome(Outcome::Wrong);
    SetInteractable(button, false);
    if (progressTabObject) ColourTab({1, 0, 0, 1});
    bonus *= bonusLoss;
    ShowBonus();
    mistakeCount += 1;
    if (mistakeCount >= maximumMistakes) {
        bonus = 0.0f;
        ShowBonus();
        if (Types::Player* p = CurrentPlayer()) p->lives -= 1.0f;
        ShowResult(false);
    }
    // A miss ends a turn; when it also was the last allowed miss, the result is already shown.
    if (playInTurns && numberOfPlayers > 1 && askingQuestion) ShowResult(false);
    PlaySound(soundWrong);
}

void ZEVGameController::ShowResult(bool isCorrectAnswer) {
    (void)isCorrectAnswer;  // every call passes false
    askingQuestion = false;
    timerRunning = false;
    mistakeCount = 0;
    core::SetShown(largerImageCanvas, false);
    if (questionObject) {
        if (auto* b = questionObject->Get<core::Button>()) b->enabled = false;
    }
    if (imageCloseupZoom > 0.0f && imageObject) StartRoutine(RevealImage(1.0f));
    const Types::Question* q = CurrentQuestion();
    if (!q) return;
    if (!q->followup.empty() && questionObject) SetLabel(questionObject->Find("Followup"), q->followup);
    if (questionObject) core::SetShown(questionObject->Find("ButtonContinue"), true);
    const std::size_t answerCount = q->answers ? q->answers->size() : 0;
    for (std::size_t i = 0; i < answerCount && i < answerObjects.size(); ++i) {
        if ((*q->answers)[i].isCorrect) {
            Select(AnswerButton(i));
            // After a miss or a time-out the right answer is marked as well as selected.
            if (outcome_ != Outcome::Right && animationReveal && AnswerButton(i)) {
                core::PlayClipOn(AnswerButton(i)->Ref(), animationReveal);
            }
        } else {
            SetInteractable(AnswerButton(i), false);
        }
    }
}

void ZEVGameController::SkipQuestion() {
    // One result, one clearing: a second press while the answers clear would start another.
    if (questionObject) core::SetShown(questionObject->Find("ButtonContinue"), false);
    if (Types::Player* p = CurrentPlayer(); p && p->livesBar && p->lives <= 0.0f) {
        if (questionNumber > 5) ShowInterstitialIfReady();
        StartRoutine(GameOver(1.0f));
    }
    if (questionObject) SetLabel(questionObject->Find("Followup"), "");
    StartRoutine(ResetQuestion(0.5f));
}

core::Routine ZEVGameController::ResetQuestion(float delay) {
    // The answers as they are now: the bank may be replaced while this routine waits.
    const Types::Question* q = CurrentQuestion();
    Types::AnswerArray answers = q ? q->answers : nullptr;
    const std::int32_t answerCount = answers ? static_cast<std::int32_t>(answers->size()) : 0;
    const auto buttons = static_cast<std::int32_t>(answerObjects.size());
    for (index = 0; index < answerCount && index < buttons; ++index) {
        if (!(*answers)[static_cast<std::size_t>(index)].isCorrect && animationHide) {
            core::PlayClipOn(answerObjects[static_cast<std::size_t>(index)], animationHide, true);
        }
    }
    for (index = 0; index < answerCount && index < buttons; ++index) {
        if (!(*answers)[static_cast<std::size_t>(index)].isCorrect) continue;
        Select(AnswerButton(static_cast<std::size_t>(index)));
        co_await core::WaitSeconds{0.5f};
        if (animationHide) core::PlayClipOn(answerObjects[static_cast<std::size_t>(index)], animationHide);
    }
    co_await core::WaitSeconds{delay};
    if (numberOfPlayers > 0 && playInTurns) {
        currentPlayer = currentPlayer >= numberOfPlayers - 1 ? 0 : currentPlayer + 1;
    }
    Select(nullptr);
    StartRoutine(AskQuestion(false));
}

core::Routine ZEVGameController::RevealImage(float revealTime) {
    if (imageCloseupZoom <= 0.0f || !imageObject) co_return;
    core::Time& time = GetEngine().GetTime();
    while (revealTime > 0.0f) {
        revealTime -= time.deltaTime;
        co_await core::WaitFixedTick{};
        core::Object* image = imageObject.Get();
        if (!image) co_return;
        float dt = time.deltaTime;
        core::Vec2 lo = image->OffsetMin(), hi = image->OffsetMax();
        image->SetOffsets({core::Approach(lo.x, 0, dt, 10), core::Approach(lo.y, 0, dt, 10)},
                          {core::Approach(hi.x, 0, dt, 10), core::Approach(hi.y, 0, dt, 10)});
    }
    if (core::Object* image = imageObject.Get()) image->SetOffsets({0, 0}, {0, 0});
}

void ZEVGameController::ShowLargerImage() {
    core::Object* canvas = largerImageCanvas.Get();
    if (!canvas) return;
    canvas->SetActive(true);
    const Types::Question* q = CurrentQuestion();
    if (!q || !q->image) return;
    core::SetShown(canvas->Find("Video"), false);
    if (core::Object* image = canvas->Find("Image")) {
        image->SetActive(true);
        if (auto* img = image->Get<core::Image>()) img->picture = q->image;
    }
}

}  // namespace Zevrana
