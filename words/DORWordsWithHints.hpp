// Hands the word controller on the same object its entries with their hints, and the two hint
// settings, when the object is created, before any scene start. The controller gets this
// script's own list, not a copy.
#pragma once

#include "core/Engine.hpp"
#include "words/Types/WordWithHints.hpp"

namespace Dorlune {

class DORWordsWithHints : public core::Script {
public:
    static const core::ScriptType& Type();

    bool showHintAtStart = false;
    float hintBonusLoss = 0.5f;
    Types::WordList wordsWithHints = std::make_shared<std::vector<Types::WordWithHints>>();

    void OnCreate() override;
};

}  // namespace Dorlune
