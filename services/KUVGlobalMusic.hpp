// The background-music script of the matching game scenes.
#pragma once

#include "services/GlobalMusicFamily.hpp"

namespace Kuvesta {

class KUVGlobalMusic : public services::GlobalMusicFamily<KUVGlobalMusic> {
public:
    static const core::ScriptType& Type();
};

}  // namespace Kuvesta
