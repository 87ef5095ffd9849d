// One game's row on the progress screen.
#include "progress/ProgressRow.hpp"

#include "core/ScriptSteps.hpp"

namespace core {

// Gives a text such as: one of "A", "B". The test for empty puts the comma only between names.
std::string FieldTraits<progress::LadderName>::Expected() {
    std::string names;
    for (const progress::LevelLadder& ladder : progress::Ladders()) {
        names += (names.empty() ? "" : ", ") + std::string("\"") + std::string(ladder.name) + "\"";
    }
    return "one of " + names;
}

// The type is tested first, since get_ref throws on a value that is not a string. A wrong type and
// an unknown name both end as null and are reported with the list of accepted names.
void FieldTraits<progress::LadderName>::Parse(const Json& j, progress::LadderName& out, const LoadContext& c) {
    const progress::LevelLadder* ladder =
        j.is_string() ? progress::FindLadder(j.get_ref<const std::string&>()) : nullptr;
    if (!ladder) c.Expected(Expected(), j);
    out.ladder = ladder;
}

}  // namespace core

namespace {

// The parts of a tile that the row fills in.
constexpr const char* kTileParts[] = {"Open/Box/Text",          "Open/Stars/Star1/Filled", "Open/Stars/Star2/Filled",
                                      "Open/Stars/Star3/Filled", "Locked/Box/Text"};

}  // namespace

// All checks come before the first copy, so a row that fails them logs why and keeps its single
// tile unchanged.
void ProgressRow::OnSceneStart() {
    core::Engine& engine = GetEngine();
    core::Object* first = tile.Get();
    const progress::LevelLadder* ladder = levels.ladder;
    if (!first || !ladder) {
        engine.GetLog().Error("ProgressRow on \"" + GetObject().Path() + "\" needs its levels and its tile");
        return;
    }
    for (const char* part : kTileParts) {
        if (!first->Find(part)) {
            engine.GetLog().Error("ProgressRow on \"" + GetObject().Path() + "\": the tile \"" + first->Path() +
                                  "\" has no \"" + part + "\"");
            return;
        }
    }
    const int open = progress::OpenLevels(engine.Prefs(), *ladder);
    core::Object* holder = first->Parent();
    const core::ObjectRef holderRef = holder ? holder->Ref() : core::ObjectRef{};
    for (std::size_t i = 0; i < ladder->levels.size(); ++i) {
        // The copies are taken from level 1's tile after it has been filled in, so ShowTile has to
        // set the shown and the hidden parts anew on each one.
        core::Object* t = i == 0 ? first : engine.Copy(tile, holderRef).Get();
        const int level = static_cast<int>(i) + 1;
        const float best = progress::BestScore(engine.Prefs(), ladder->levels[i]);
        ShowTile(*t, level, level <= open, progress::Stars(best, ladder->threshold));
    }
    if (holder) {
        if (const auto* grid = holder->Get<core::GridLayout>()) {
            const float n = static_cast<float>(ladder->levels.size());
            // Ten tiles 100 wide with a spacing of 20 need 10 * 100 + 9 * 20 = 1180; the height is
            // kept.
            holder->SetSize({n * grid->cellSize.x + (n - 1) * grid->spacing.x, holder->Size().y});
        }
    }
}

// Sets parts to hidden as well as shown: with 2 stars, the fillings of Star1 and Star2 show and
// that of Star3 is switched off. Both looks get the number, whichever is visible.
void ProgressRow::ShowTile(core::Object& t, int level, bool open, int stars) {
    t.SetName("Level" + std::to_string(level));
    const std::string number = std::to_string(level);
    core::SetLabel(t.Find("Open/Box/Text"), number);
    core::SetLabel(t.Find("Locked/Box/Text"), number);
    core::SetShown(t.Find("Open"), open);
    core::SetShown(t.Find("Locked"), !open);
    for (int s = 1; s <= 3; ++s) core::SetShown(t.Find("Open/Stars/Star" + std::to_string(s) + "/Filled"), s <= stars);
}

// Registering "levels" with its LadderName type is what brings in the Parse above.
const core::ScriptType& ProgressRow::Type() {
    static const core::ScriptType type = core::ScriptClass<ProgressRow>("ProgressRow")
                                             .Field("levels", &ProgressRow::levels)
                                             .Field("tile", &ProgressRow::tile)
                                             .Build();
    return type;
}
