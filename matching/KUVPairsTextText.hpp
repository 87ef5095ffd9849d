// Hands the matching controller on the same object a set of text pairs when the object is
// created, before any scene start.
#pragma once

#include "core/Engine.hpp"
#include "matching/Types/PairSets.hpp"

namespace Kuvesta {

class KUVPairsTextText : public core::Script {
public:
    static const core::ScriptType& Type();
    Types::TextPairList pairsTextText = std::make_shared<std::vector<Types::PairTextText>>();
    void OnCreate() override;
};

}  // namespace Kuvesta
