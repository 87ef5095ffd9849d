// The read-aloud label of the quiz screens.
#pragma once

#include "services/ReadAloudFamily.hpp"

namespace Zevrana {

class ZEVReadAloud : public services::ReadAloudFamily<ZEVReadAloud> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Zevrana
