// PNG pictures in and out through libpng: the content's pictures and the command line's
// screenshots. All of the content's pictures are PNG, so this is the only picture format read.
#pragma once

#include <SDL.h>

#include <string>

namespace app {

// Reads a PNG file of any colour type into a new 8-bit RGBA surface (non-premultiplied, sRGB),
// which the caller frees; nullptr and the reason in `error` when the file cannot be read.
SDL_Surface* LoadPng(const std::string& file, std::string& error);

// Writes a surface of any pixel format as an 8-bit RGBA PNG; false and the reason in `error`.
bool SavePng(SDL_Surface* surface, const std::string& file, std::string& error);

}  // namespace app
