// Hands a plain list of words, without hints, to the word controller on the same object when
// the object is created, before any scene start.
#pragma once

#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace Dorlune {

class DORGameController;

class DORWords : public core::Script {
public:
    static const core::ScriptType& Type();

    DORGameController* gameController = nullptr;
    std::vector<std::string> words;
    std::int32_t index = 0;

    void OnCreate() override;
};

}  // namespace Dorlune
