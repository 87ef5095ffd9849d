// One player of a quiz: name, labels, score, lives and colour.
#pragma once

#include <string>

#include "core/Components.hpp"
#include "core/Handle.hpp"
#include "core/Object.hpp"  // for Ref<C>::Get
#include "core/Reflect.hpp"

namespace Zevrana::Types {

struct Player {
    std::string name = "Player 1";
    core::ObjectRef nameText;
    float score = 0.0f;
    float scoreCount = 0.0f;
    core::ObjectRef scoreText;
    float lives = 3.0f;
    core::Ref<core::Image> livesBar;
    core::Color color;

    static const core::RecordType<Player>& Record();
};

}  // namespace Zevrana::Types
