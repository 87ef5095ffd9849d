// The hand-over of a picture set.
#include "matching/KUVPairsImageText.hpp"

#include "matching/KUVGameController.hpp"

namespace Kuvesta {

// Gives the controller on the same object this script's own list, so both work on one set; a null
// list is first replaced by an empty one, and without a controller nothing happens.
void KUVPairsImageText::OnCreate() {
    auto* controller = GetObject().GetScript<KUVGameController>();
    if (!controller) return;
    if (!pairs) pairs = std::make_shared<std::vector<core::PictureRef>>();
    controller->pairs = pairs;
}

const core::ScriptType& KUVPairsImageText::Type() {
    static const core::ScriptType type =
        core::ScriptClass<KUVPairsImageText>("KUVPairsImageText").Field("pairs", &KUVPairsImageText::pairs).Build();
    return type;
}

}  // namespace Kuvesta
