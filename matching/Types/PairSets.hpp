// The two kinds of pair set of the matching game. Shared, not copied: the hand-over gives the
// controller the script's own list, and the controller's shuffle reorders it in place.
#pragma once

#include <memory>
#include <vector>

#include "core/Assets.hpp"
#include "matching/Types/PairTextText.hpp"

namespace Kuvesta::Types {

using PictureList = std::shared_ptr<std::vector<core::PictureRef>>;  // each matched with its own name
using TextPairList = std::shared_ptr<std::vector<PairTextText>>;

}  // namespace Kuvesta::Types
