// The background-music script of the quiz scenes.
#pragma once

#include "services/GlobalMusicFamily.hpp"

namespace Zevrana {

class ZEVGlobalMusic : public services::GlobalMusicFamily<ZEVGlobalMusic> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Zevrana
