// The state dump of --dump and of the input's "dump" lines: scene, frame, every object with
// where it is on screen and what it shows, what came of the requests to read aloud, preferences,
// log; and what the front end's parts add (DumpPart): from the window, where the canvas is in it
// and the adverts it shows; from the audio and the synthesiser, the speech they made and took.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DumpPart.hpp"
#include "core/Engine.hpp"

namespace app {

// The axis-aligned box around an object's corners in canvas pixels, origin at the top left and
// y down, as a screenshot at the canvas size shows it: x, y, width, height.
std::array<double, 4> ScreenRect(const core::Object& object, core::Vec2 canvasSize);

// Parts that are null are left out.
using DumpParts = std::vector<const DumpPart*>;
core::Json DumpState(core::Engine& engine, const DumpParts& parts = {});
// Writes FILE.tmp and renames it to FILE, so that a program watching for FILE never reads a
// part of one.
bool WriteDump(core::Engine& engine, const std::string& file, std::string& error, const DumpParts& parts = {});

}  // namespace app
