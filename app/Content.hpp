// Where the app finds its content and keeps its data, and the system fonts it draws with.
#pragma once

#include <filesystem>
#include <string>

#include "app/Options.hpp"
#include "core/Resources.hpp"

namespace app {

// --data-dir, else $XDG_DATA_HOME/bijak, else ~/.local/share/bijak.
std::filesystem::path DataDir(const Options& options);
// --content, else $BIJAK_CONTENT, else content/ beside the binary, else the source tree's.
std::filesystem::path ContentDir(const Options& options);
// Adds the fonts "main", "bold" and "fallback" from the installed font packages.
bool IndexFonts(core::Resources& resources, std::string& error);
// Records the length of every WAV sound, read from its header.
void MeasureSounds(core::Resources& resources);

}  // namespace app
