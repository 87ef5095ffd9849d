// The read-aloud setting's button of the start menu and the quiz screens.
#pragma once

#include "services/ReadAloudFamily.hpp"

namespace Zevrana {

class ZEVReadAloudToggle : public services::ReadAloudToggleFamily<ZEVReadAloudToggle> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Zevrana
