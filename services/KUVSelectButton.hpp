// The selection keeper of the matching game screens.
#pragma once

#include "services/SelectButtonFamily.hpp"

namespace Kuvesta {

class KUVSelectButton : public services::SelectButtonFamily<KUVSelectButton> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Kuvesta
