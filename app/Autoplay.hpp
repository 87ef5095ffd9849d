// A player for quiz scenes: clicks the answer, continue and start buttons through the pointer,
// as a child would, reading the controller's current question to know the right answer. It
// always answers right (win) or always wrong, letting one question run out of time (lose).
#pragma once

#include <optional>
#include <string>

#include "core/Engine.hpp"

namespace app {

class Autoplayer {
public:
    enum class Goal { Win, Lose };
    explicit Autoplayer(Goal goal) : goal_(goal) {}

    // False when the scene has no quiz to play.
    static bool CanPlay(core::Engine& engine);
    // Feeds this frame's clicks; call before the engine steps the frame.
    void BeforeFrame(core::Engine& engine);
    // "result: victory score=900 highscore=900" once an end screen shows and the scene settled.
    const std::optional<std::string>& Result() const { return result_; }

private:
    void Click(core::Engine& engine, core::Object& button);

    Goal goal_;
    int wait_ = 0;        // frames before the next action
    int settled_ = 0;     // frames the end screen has stood still
    bool reading_ = false;  // a question is shown and is being read
    bool letTimeRunOut_ = false;
    bool timedOut_ = false;
    std::optional<std::string> result_;
};

}  // namespace app
