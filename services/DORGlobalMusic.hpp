// The background-music script of the word game scenes.
#pragma once

#include "services/GlobalMusicFamily.hpp"

namespace Dorlune {

class DORGlobalMusic : public services::GlobalMusicFamily<DORGlobalMusic> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Dorlune
