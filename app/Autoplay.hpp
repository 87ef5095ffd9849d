// Players that play a level scene through the same pointer taps a child would make, for tests
// and demonstrations: the quiz (the right or a wrong answer, one question left to time out),
// the word game (every entry solved by tapping a tile and then its swap partner, or no tile
// tapped until the clock runs out) and the matching game (every pair tapped, or wrong pairs until
// the penalties end the clock). Each ends once an end screen has settled.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/Engine.hpp"

namespace app {

class Autoplayer {
public:
    enum class Goal { Win, Lose };
    explicit Autoplayer(Goal goal) : goal_(goal) {}
    ~Autoplayer();
    Autoplayer(Autoplayer&&) noexcept;

    // False when the scene has no game that a player knows how to play.
    static bool CanPlay(core::Engine& engine);
    // Feeds this frame's taps; call before the engine steps the frame.
    void BeforeFrame(core::Engine& engine);
    // "result: victory score=900 highscore=900" once an end screen shows and the scene settled.
    const std::optional<std::string>& Result() const;

    // One game's way of playing.
    class Player {
    public:
        virtual ~Player() = default;
        virtual void BeforeFrame(core::Engine& engine) = 0;
        std::optional<std::string> result;
    };

private:
    Goal goal_;
    std::unique_ptr<Player> player_;
};

namespace autoplay {

// A pointer press and release at the centre of an object, as a finger would tap it.
void Tap(core::Engine& engine, const core::Object& target);
// A shown, clickable button of that name below `root` (anywhere when none).
core::Object* ButtonNamed(core::Engine& engine, const std::string& name, const core::Object* root = nullptr);
bool Clickable(const core::Object* o);
inline bool Shown(const core::ObjectRef& o) { return o && o->ActiveInHierarchy(); }
// Whether the object or anything above it still plays a clip.
bool Moving(const core::Object* o);
// The first script of the type in the scene, shown or hidden.
template <class S>
S* FindScript(core::Engine& engine) {
    S* found = nullptr;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (!found) found = o.GetScript<S>();
    });
    return found;
}
std::string ResultLine(bool victory, float score, float highScore);

// Frames an end screen stands still, its score caught up, before the result is read.
inline constexpr int kSettleFrames = 30;

// For the games with one score (word, matching): true while an end screen shows; once it has
// settled, `result` holds the result line.
template <class Game>
bool WatchEnd(const Game& game, int& settled, std::optional<std::string>& result) {
    const bool victory = Shown(game.victoryCanvas);
    if (!victory && !Shown(game.gameOverCanvas)) return false;
    const core::Object* screen = victory ? game.victoryCanvas.Get() : game.gameOverCanvas.Get();
    // Still, and the counting score label shows the whole score.
    const bool still = !Moving(screen) && std::ceil(game.scoreCount) >= game.score;
    settled = still ? settled + 1 : 0;
    if (settled >= kSettleFrames) result = ResultLine(victory, game.score, game.highScore);
    return true;
}

std::unique_ptr<Autoplayer::Player> MakeQuizPlayer(core::Engine& engine, Autoplayer::Goal goal);
std::unique_ptr<Autoplayer::Player> MakeWordPlayer(core::Engine& engine, Autoplayer::Goal goal);
std::unique_ptr<Autoplayer::Player> MakeMatchPlayer(core::Engine& engine, Autoplayer::Goal goal);

}  // namespace autoplay

}  // namespace app
