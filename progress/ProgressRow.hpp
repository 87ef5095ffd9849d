// One game's row on the progress screen (QB_Progress): a tile for each level of the game's
// ladder, the row's own tile being level 1's and copied beside it for the others, each showing
// the level's number and either its stars (progress::Stars of its best score) or, on a level
// that is not open yet (progress::OpenLevels, as the level-select screen decides), a padlock.
//
// A tile has two looks, one of them shown: "Open" ("Box/Text" the number, "Stars/Star1" to
// "Stars/Star3" each with a "Filled" child that shows for an earned star) and "Locked"
// ("Box/Text" the number, and its padlock). Tiles are named "Level1", "Level2" and so on. The
// tile's parent, when it is a grid, is made as wide as its tiles, so that with its pivot on its
// left edge level 1 stands in the same column on every row.
#pragma once

#include <string>

#include "core/Engine.hpp"
#include "core/Reflect.hpp"
#include "progress/LevelLadder.hpp"

namespace progress {

// A ladder named in a scene file; an unknown name is refused while the scene loads.
struct LadderName {
    const LevelLadder* ladder = nullptr;
};

}  // namespace progress

namespace core {

template <>
struct FieldTraits<progress::LadderName> : BasicTraits<progress::LadderName> {
    static std::string Expected();
    static void Parse(const Json& j, progress::LadderName& out, const LoadContext& c);
};

}  // namespace core

class ProgressRow : public core::Script {
public:
    static const core::ScriptType& Type();

    progress::LadderName levels;  // whose levels: a level-select script's name, or "QB_GameVertical"
    core::ObjectRef tile;         // level 1's tile

    void OnSceneStart() override;

private:
    void ShowTile(core::Object& t, int level, bool open, int stars);
};
