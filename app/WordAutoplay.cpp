// The word game's player: dismisses the start screen, then solves every entry the way a child
// does, by tapping a tile that is out of place and then the tile that belongs there (win), or
// taps no tile at all and lets the clock run out (lose).
#include <vector>

#include "app/Autoplay.hpp"
#include "words/DORGameController.hpp"
#include "words/TextUnits.hpp"

namespace app::autoplay {

namespace {
constexpr int kBetweenTaps = 12;  // frames between two taps of a child who knows the answer

// The tile texts the entry reads in when solved.
std::vector<std::string> Solution(const Dorlune::DORGameController& game) {
    std::vector<std::string> out;
    if (game.wordsInSentence < 2) {
        for (char16_t unit : Dorlune::ToUnits(game.currentWord)) out.push_back(Dorlune::FromUnits(std::u16string(1, unit)));
        return out;
    }
    std::size_t at = 0;
    const std::string& t = game.completeWord;
    while (at < t.size()) {
        std::size_t space = t.find(' ', at);
        if (space == std::string::npos) space = t.size();
        out.push_back(t.substr(at, space - at));
        at = space + 1;
    }
    return out;
}

class WordPlayer : public Autoplayer::Player {
public:
    explicit WordPlayer(Autoplayer::Goal goal) : goal_(goal) {}
    void BeforeFrame(core::Engine& engine) override;

private:
    void PlayTiles(core::Engine& engine, Dorlune::DORGameController& game);

    Autoplayer::Goal goal_;
    int wait_ = 0;
    int settled_ = 0;
};

void WordPlayer::BeforeFrame(core::Engine& engine) {
    auto* game = FindScript<Dorlune::DORGameController>(engine);
    if (!game) return;
    if (WatchEnd(*game, settled_, result)) return;
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (Shown(game->startCanvas)) {
        for (core::Object* child : game->startCanvas->Children()) {
            if (Clickable(child) && !Moving(child)) {
                Tap(engine, *child);
                wait_ = kBetweenTaps;
                return;
            }
        }
        return;
    }
    if (goal_ == Autoplayer::Goal::Win) PlayTiles(engine, *game);
}

void WordPlayer::PlayTiles(core::Engine& engine, Dorlune::DORGameController& game) {
    core::Object* grid = game.lettersGrid.Get();
    if (!grid || !game.timeRunning || game.isSwapping || game.isGameOver) return;
    std::vector<core::Object*> tiles;
    for (core::Object* child : grid->Children()) {
        if (child->ActiveSelf()) tiles.push_back(child);
    }
    const std::vector<std::string> want = Solution(game);
    if (tiles.size() != want.size()) return;  // an entry no order solves: the clock ends it
    auto textAt = [&](std::size_t k) { return Dorlune::DORGameController::TileText(*tiles[k]); };
    std::size_t wrong = 0;
    while (wrong < tiles.size() && textAt(wrong) == want[wrong]) ++wrong;
    if (wrong == tiles.size()) return;  // solved; the word test is on its way

    core::Object* selected = game.letterCurrent.Get();
    if (!selected) {
        if (Clickable(tiles[wrong])) {
            Tap(engine, *tiles[wrong]);
            wait_ = kBetweenTaps;
        }
        return;
    }
    std::size_t from = 0;
    while (from < tiles.size() && tiles[from] != selected) ++from;
    if (from == tiles.size()) return;
    // The partner: a tile further on that holds what belongs here, best one that is itself out
    // of place, so no swap undoes an earlier one.
    std::size_t partner = tiles.size();
    for (std::size_t k = from + 1; k < tiles.size(); ++k) {
        if (textAt(k) != want[from]) continue;
        if (partner == tiles.size() || textAt(k) != want[k]) partner = k;
        if (textAt(k) != want[k]) break;
    }
    core::Object* tap = partner < tiles.size() ? tiles[partner] : selected;  // no partner: let go
    if (Clickable(tap)) {
        Tap(engine, *tap);
        wait_ = kBetweenTaps;
    }
}
}  // namespace

std::unique_ptr<Autoplayer::Player> MakeWordPlayer(core::Engine& engine, Autoplayer::Goal goal) {
    if (!FindScript<Dorlune::DORGameController>(engine)) return nullptr;
    return std::make_unique<WordPlayer>(goal);
}

}  // namespace app::autoplay
