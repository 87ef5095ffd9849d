// The hand-over of a plain word list.
#include "words/DORWords.hpp"

#include "words/DORGameController.hpp"

namespace Dorlune {

// Builds a fresh shared list with one entry per plain word, in the same order and with both hints
// left at their defaults, and gives it to the controller; without a controller or words, the
// controller's list stays untouched.
void DORWords::OnCreate() {
    if (auto* controller = GetObject().GetScript<DORGameController>()) gameController = controller;
    if (!gameController || words.empty()) return;
    auto list = std::make_shared<std::vector<Types::WordWithHints>>(words.size());
    for (index = 0; index < static_cast<std::int32_t>(words.size()); ++index) {
        (*list)[static_cast<std::size_t>(index)].word = words[static_cast<std::size_t>(index)];
    }
    gameController->wordsWithHints = std::move(list);
}

const core::ScriptType& DORWords::Type() {
    static const core::ScriptType type =
        core::ScriptClass<DORWords>("DORWords").Field("words", &DORWords::words).Build();
    return type;
}

}  // namespace Dorlune
