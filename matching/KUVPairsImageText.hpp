// Hands the matching controller on the same object a set of pictures, each matched with its own
// name, when the object is created, before any scene start.
#pragma once

#include "core/Engine.hpp"
#include "matching/Types/PairSets.hpp"

namespace Kuvesta {

class KUVPairsImageText : public core::Script {
public:
    static const core::ScriptType& Type();
    Types::PictureList pairs = std::make_shared<std::vector<core::PictureRef>>();
    void OnCreate() override;
};

}  // namespace Kuvesta
