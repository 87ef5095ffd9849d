// PNG pictures through libpng's simplified interface, which reads every colour type and bit depth
// into the one layout asked for.
#include "app/Png.hpp"

#include <png.h>

#include <cstring>

namespace app {

namespace {

// Moves pictures between PNG files and SDL surfaces, with 8-bit RGBA as the common layout. Reading
// takes two steps: the header gives the size, a surface is made to fit, and the pixels are then
// decoded straight into it. Writing converts to the same layout first. Failures put the quoted
// file name and a reason in the error, with a fallback text when libpng left no message.
std::string Reason(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("not a PNG file");
}

}  // namespace

SDL_Surface* LoadPng(const std::string& file, std::string& error) {
    png_image image;
    // libpng needs the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = "\"" + file + "\": " + Reason(image);
        png_image_free(&image);
        return nullptr;
    }
    // Set between the two read steps, this makes libpng convert to the byte order of
    // SDL_PIXELFORMAT_RGBA32.
    image.format = PNG_FORMAT_RGBA;
    SDL_Surface* surface = nullptr;
    // At 4 bytes a pixel, a row's length must still fit SDL's int pitch.
    if (image.width <= static_cast<png_uint_32>(SDL_MAX_SINT32 / 4) && image.height <= static_cast<png_uint_32>(SDL_MAX_SINT32)) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                 SDL_PIXELFORMAT_RGBA32);
    }
    if (!surface) {
        error = "\"" + file + "\": a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels cannot be held";
        png_image_free(&image);
        return nullptr;
    }
    // Finishing the read also releases libpng's own state, so the path of success needs no
    // png_image_free.
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        error = "\"" + file + "\": " + Reason(image);
        png_image_free(&image);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool SavePng(SDL_Surface* surface, const std::string& file, std::string& error) {
    // A converted copy, freed below; the caller's surface is left as it was.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = "\"" + file + "\": " + SDL_GetError();
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgba->pixels, rgba->pitch, nullptr) != 0;
    if (!ok) error = "\"" + file + "\": " + (image.message[0] ? std::string(image.message) : std::string("not written"));
    png_image_free(&image);
    SDL_FreeSurface(rgba);
    return ok;
}

}  // namespace app
