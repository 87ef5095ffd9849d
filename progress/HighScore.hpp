// Shows the best score of the vertical quiz on the label named "HighScore".
#pragma once

#include "core/Engine.hpp"

class HighScore : public core::Script {
public:
    static const core::ScriptType& Type();

    core::Ref<core::Text> hs;

    void OnSceneStart() override;
};
