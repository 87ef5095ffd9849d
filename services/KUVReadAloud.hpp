// The read-aloud label of the matching screens.
#pragma once

#include "services/ReadAloudFamily.hpp"

namespace Kuvesta {

class KUVReadAloud : public services::ReadAloudFamily<KUVReadAloud> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Kuvesta
