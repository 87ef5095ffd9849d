// The hand-over of entries with hints.
#include "words/DORWordsWithHints.hpp"

#include "words/DORGameController.hpp"

namespace Dorlune {

// Gives the controller on the same object this script's list and hint settings. OnCreate copies
// hintBonusLoss as it stands, so the load hook registered in Type() must have run before it for
// its change to reach the controller.
void DORWordsWithHints::OnCreate() {
    auto* controller = GetObject().GetScript<DORGameController>();
    if (!controller) return;
    // A null list becomes an empty one here, so the controller receives a list it can dereference.
    if (!wordsWithHints) wordsWithHints = std::make_shared<std::vector<Types::WordWithHints>>();
    controller->wordsWithHints = wordsWithHints;
    controller->showHintAtStart = showHintAtStart;
    controller->hintBonusLoss = hintBonusLoss;
}

namespace {
// The designers' rule: hints shown from the start take the whole bonus with them.
void HintsShownAtStartLoseAll(DORWordsWithHints& script) {
    // Replaces whatever loss was loaded: 0.5 becomes 1.0 when the flag is set, and stays 0.5
    // otherwise.
    if (script.showHintAtStart) script.hintBonusLoss = 1.0f;
}
}  // namespace

const core::ScriptType& DORWordsWithHints::Type() {
    using C = DORWordsWithHints;
    static const core::ScriptType type = core::ScriptClass<C>("DORWordsWithHints")
                                             .Field("showHintAtStart", &C::showHintAtStart)
                                             .Field("hintBonusLoss", &C::hintBonusLoss)
                                             .Field("wordsWithHints", &C::wordsWithHints)
                                             .AfterLoad(&HintsShownAtStartLoseAll)
                                             .Build();
    return type;
}

}  // namespace Dorlune
