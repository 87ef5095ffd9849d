// The read-aloud setting's button of the word screens.
#pragma once

#include "services/ReadAloudFamily.hpp"

namespace Dorlune {

class DORReadAloudToggle : public services::ReadAloudToggleFamily<DORReadAloudToggle> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Dorlune
