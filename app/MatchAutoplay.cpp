// The matching game's player: taps the two buttons of each pair in turn, as a child who knows
// the answers (win), or taps two first halves of different pairs again and again, each a wrong
// pair, until the penalties have used up the clock (lose).
#include "app/Autoplay.hpp"
#include "matching/KUVGameController.hpp"

namespace app::autoplay {

namespace {
constexpr int kBetweenTaps = 15;

// A button the player may still pick: shown, clickable, and not matched yet.
bool Open(const core::ObjectRef& o) {
    auto* button = o ? o->Get<core::Button>() : nullptr;
    return Shown(o) && button->CanBeClicked() && button->RuntimeListenerCount() > 0;
}

class MatchPlayer : public Autoplayer::Player {
public:
    explicit MatchPlayer(Autoplayer::Goal goal) : goal_(goal) {}
    void BeforeFrame(core::Engine& engine) override;

private:
    Autoplayer::Goal goal_;
    int wait_ = 0;
    int settled_ = 0;
    core::ObjectRef partner_;  // the second tap of the pair begun
};

void MatchPlayer::BeforeFrame(core::Engine& engine) {
    auto* game = FindScript<Kuvesta::KUVGameController>(engine);
    if (!game) return;
    if (WatchEnd(*game, settled_, result)) return;
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (game->isGameOver || game->isPaused) return;
    auto tap = [&](const core::ObjectRef& button) {
        Tap(engine, *button);
        wait_ = kBetweenTaps;
    };
    if (partner_) {
        if (!game->firstOfPair && Open(partner_)) tap(partner_);
        partner_ = {};
        return;
    }
    const auto& slots = game->pairsArray;
    if (goal_ == Autoplayer::Goal::Lose) {
        // Two first halves of different pairs never match.
        if (slots.size() >= 4 && Open(slots[0]) && Open(slots[2])) {
            tap(slots[0]);
            partner_ = slots[2];
        }
        return;
    }
    for (std::size_t i = 0; i + 1 < slots.size(); i += 2) {
        if (Open(slots[i]) && Open(slots[i + 1])) {
            tap(slots[i]);
            partner_ = slots[i + 1];
            return;
        }
    }
}
}  // namespace

std::unique_ptr<Autoplayer::Player> MakeMatchPlayer(core::Engine& engine, Autoplayer::Goal goal) {
    if (!FindScript<Kuvesta::KUVGameController>(engine)) return nullptr;
    return std::make_unique<MatchPlayer>(goal);
}

}  // namespace app::autoplay
