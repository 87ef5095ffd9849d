// The selection keeper of the word game screens.
#pragma once

#include "services/SelectButtonFamily.hpp"

namespace Dorlune {

class DORSelectButton : public services::SelectButtonFamily<DORSelectButton> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Dorlune
