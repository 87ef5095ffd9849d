// The state dump of --dump and of the input's "dump" lines: scene, frame, every object with
// where it is on screen and what it shows, preferences, log; and from the window, when there is
// one, where the canvas is in it and the adverts it shows (SceneWindow::AddToDump).
#pragma once

#include <array>
#include <string>

#include "app/SceneWindow.hpp"
#include "core/Engine.hpp"

namespace app {

// The axis-aligned box around an object's corners in canvas pixels, origin at the top left and
// y down, as a screenshot at the canvas size shows it: x, y, width, height.
std::array<double, 4> ScreenRect(const core::Object& object, core::Vec2 canvasSize);

core::Json DumpState(core::Engine& engine, const SceneWindow* window = nullptr);
// Writes FILE.tmp and renames it to FILE, so that a program watching for FILE never reads a
// part of one.
bool WriteDump(core::Engine& engine, const std::string& file, std::string& error,
               const SceneWindow* window = nullptr);

}  // namespace app
