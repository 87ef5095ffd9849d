// The quiz autoplayer.
#include "app/Autoplay.hpp"

#include "core/NumberText.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"

namespace app {

namespace {
// Frames a child takes: to read a question, to read a result, between two taps.
constexpr int kReadQuestion = 40;
constexpr int kReadResult = 30;
constexpr int kBetweenTaps = 20;
constexpr int kSettle = 30;

// The first script of the type in the scene, shown or hidden (the wheel hides during a game).
template <class S>
S* FindScript(core::Engine& engine) {
    S* found = nullptr;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (!found) found = o.GetScript<S>();
    });
    return found;
}

bool Shown(const core::ObjectRef& o) { return o && o->ActiveInHierarchy(); }

bool Clickable(core::Object* o) {
    auto* b = o ? o->Get<core::Button>() : nullptr;
    return b && b->CanBeClicked();
}

// A shown, clickable button of that name below `root` (anywhere when none).
core::Object* ButtonNamed(core::Engine& engine, const std::string& name, core::Object* root = nullptr) {
    core::Object* found = nullptr;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (found || o.Name() != name || !Clickable(&o)) return;
        if (!root || o.IsDescendantOf(root)) found = &o;
    });
    return found;
}

// Whether anything above the object still plays a clip (a wheel still spinning, a card still
// flying in).
bool Moving(core::Object* o) {
    for (; o; o = o->Parent()) {
        if (auto* player = o->Get<core::AnimationPlayer>(); player && player->IsPlaying()) return true;
    }
    return false;
}
}  // namespace

bool Autoplayer::CanPlay(core::Engine& engine) { return FindScript<Zevrana::ZEVGameController>(engine) != nullptr; }

void Autoplayer::Click(core::Engine& engine, core::Object& button) {
    core::Vec2 centre{0, 0};
    for (core::Vec2 c : button.WorldCorners()) centre = centre + c * 0.25f;
    engine.GetInput().PointerDown(centre);
    engine.GetInput().PointerUp(centre);
}

void Autoplayer::BeforeFrame(core::Engine& engine) {
    if (result_) return;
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
        if (settled_ >= kSettle) {
            const Zevrana::Types::Player* p = quiz->CurrentPlayer();
            result_ = std::string("result: ") + (gameOver ? "gameover" : "victory") +
                      " score=" + core::FormatNumber(p ? p->score : 0.0f) +
                      " highscore=" + core::FormatNumber(quiz->highScore);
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
            Click(engine, *next);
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
        if (goal_ == Goal::Lose && !timedOut_) {
            letTimeRunOut_ = true;  // hands off until the timer ends the question
            return;
        }
        const Zevrana::Types::Question* q = quiz->CurrentQuestion();
        if (!q || !q->answers) return;
        core::Object* pick = nullptr;
        for (std::size_t i = 0; i < q->answers->size() && i < quiz->answerObjects.size() && !pick; ++i) {
            core::Object* button = quiz->answerObjects[i].Get();
            bool wanted = (*q->answers)[i].isCorrect == (goal_ == Goal::Win);
            if (wanted && Clickable(button)) pick = button;
        }
        if (pick) {
            Click(engine, *pick);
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
        Click(engine, *next);
        wait_ = kBetweenTaps;
        return;
    }
    if (core::Object* start = ButtonNamed(engine, "ButtonStart"); start && !Moving(start)) {
        Click(engine, *start);
        wait_ = kBetweenTaps;
    }
}

}  // namespace app
