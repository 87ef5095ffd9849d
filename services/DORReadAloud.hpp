// The read-aloud label of the word screens.
#pragma once

#include "services/ReadAloudFamily.hpp"

namespace Dorlune {

class DORReadAloud : public services::ReadAloudFamily<DORReadAloud> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Dorlune
