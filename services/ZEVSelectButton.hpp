// The selection keeper of the quiz screens.
#pragma once

#include "services/SelectButtonFamily.hpp"

namespace Zevrana {

class ZEVSelectButton : public services::SelectButtonFamily<ZEVSelectButton> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Zevrana
