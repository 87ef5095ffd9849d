// What both play-sound scripts do: a one-shot on the source of a tagged object.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

// The sound source of the first shown object with the tag, or nullptr.
core::SoundSource* TaggedSoundSource(core::Engine& engine, const std::string& tag);

}  // namespace services
