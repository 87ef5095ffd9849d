// One pair of the matching game's text levels: two texts that belong together.
#pragma once

#include <string>

#include "core/Reflect.hpp"

namespace Kuvesta::Types {

struct PairTextText {
    std::string firstText;   // shown in the first group, and the key both buttons carry
    std::string secondText;  // shown in the second group

    static const core::RecordType<PairTextText>& Record();
};

}  // namespace Kuvesta::Types
