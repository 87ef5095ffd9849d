// The autoplayer: finds the game of the scene and hands each frame to that game's player.
#include "app/Autoplay.hpp"

#include "core/NumberText.hpp"

namespace app {

Autoplayer::~Autoplayer() = default;
Autoplayer::Autoplayer(Autoplayer&&) noexcept = default;

namespace {
using Maker = std::unique_ptr<Autoplayer::Player> (*)(core::Engine&, Autoplayer::Goal);
constexpr Maker kMakers[] = {&autoplay::MakeQuizPlayer, &autoplay::MakeWordPlayer, &autoplay::MakeMatchPlayer};
}  // namespace

bool Autoplayer::CanPlay(core::Engine& engine) {
    for (Maker make : kMakers) {
        if (make(engine, Goal::Win)) return true;
    }
    return false;
}

void Autoplayer::BeforeFrame(core::Engine& engine) {
    if (!player_) {
        for (Maker make : kMakers) {
            if (!player_) player_ = make(engine, goal_);
        }
        if (!player_) return;
    }
    if (!player_->result) player_->BeforeFrame(engine);
}

const std::optional<std::string>& Autoplayer::Result() const {
    static const std::optional<std::string> none;
    return player_ ? player_->result : none;
}

namespace autoplay {

void Tap(core::Engine& engine, const core::Object& target) {
    core::Vec2 centre{0, 0};
    for (core::Vec2 c : target.WorldCorners()) centre = centre + c * 0.25f;
    engine.GetInput().PointerDown(centre);
    engine.GetInput().PointerUp(centre);
}

bool Clickable(const core::Object* o) {
    auto* b = o ? o->Get<core::Button>() : nullptr;
    return b && b->CanBeClicked();
}

core::Object* ButtonNamed(core::Engine& engine, const std::string& name, const core::Object* root) {
    core::Object* found = nullptr;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (found || o.Name() != name || !Clickable(&o)) return;
        if (!root || o.IsDescendantOf(root)) found = &o;
    });
    return found;
}

bool Moving(const core::Object* o) {
    for (; o; o = o->Parent()) {
        if (auto* player = o->Get<core::AnimationPlayer>(); player && player->IsPlaying()) return true;
    }
    return false;
}

std::string ResultLine(bool victory, float score, float highScore) {
    return std::string("result: ") + (victory ? "victory" : "gameover") + " score=" + core::FormatNumber(score) +
           " highscore=" + core::FormatNumber(highScore);
}

}  // namespace autoplay

}  // namespace app
