// The hand-over of a set of text pairs.
#include "matching/KUVPairsTextText.hpp"

#include "matching/KUVGameController.hpp"

namespace Kuvesta {

// Shares this script's list of text pairs with the controller on the same object, so a later
// change through either is seen by both; a null list becomes an empty one, and without a
// controller nothing happens.
void KUVPairsTextText::OnCreate() {
    auto* controller = GetObject().GetScript<KUVGameController>();
    if (!controller) return;
    if (!pairsTextText) pairsTextText = std::make_shared<std::vector<Types::PairTextText>>();
    controller->pairsTextText = pairsTextText;
}

const core::ScriptType& KUVPairsTextText::Type() {
    static const core::ScriptType type = core::ScriptClass<KUVPairsTextText>("KUVPairsTextText")
                                             .Field("pairsTextText", &KUVPairsTextText::pairsTextText)
                                             .Build();
    return type;
}

}  // namespace Kuvesta
