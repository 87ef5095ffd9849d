// Scene files (content/scenes/NAME.json) and prefabs (content/prefabs/NAME.json): JSON trees of
// objects with their rects, components and scripts. A scene may start from a template scene
// and override values by path. Everything is checked while building; a problem throws a
// LoadError naming the file, the JSON path and what was expected, before any hook runs.
#pragma once

#include <string>

#include "core/Math.hpp"

namespace core {

class Engine;

// Builds the named scene into the engine's staging area and returns its canvas size. The
// engine commits the staged objects when this returns and discards them when it throws.
Vec2 BuildScene(Engine& engine, const std::string& sceneName);

}  // namespace core
