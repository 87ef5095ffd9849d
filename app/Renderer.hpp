// Draws the engine's scene tree with an SDL renderer: images with tint, fills, nine slices,
// rotation and scale about the pivot; text labels through a cache of text textures; buttons in
// their normal, selected, pressed and disabled looks.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "core/Engine.hpp"

namespace app {

// Where the canvas sits in the output: scaled to fit, centred, y turned downwards.
struct CanvasView {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float canvasHeight = 720.0f;

    static CanvasView Fit(core::Vec2 canvas, int outputWidth, int outputHeight);
    SDL_FPoint ToScreen(core::Vec2 p) const {
        return {offsetX + p.x * scale, offsetY + (canvasHeight - p.y) * scale};
    }
    core::Vec2 ToCanvas(float x, float y) const {
        return {(x - offsetX) / scale, canvasHeight - (y - offsetY) / scale};
    }
};

// How many bytes of a label's text are laid out and drawn: all of them up to
// core::limits::kMaxDrawnTextBytes; past that a start cut on a character boundary, leaving room
// for the ellipsis that DrawnText puts after it. Laying text out costs far more than its length,
// so a label longer than anything a screen can show must not reach the text renderer whole.
std::size_t DrawnBytes(std::string_view text);
// The text a label shows: the whole of it, or its first DrawnBytes and an ellipsis.
std::string DrawnText(std::string_view text);

class Renderer {
public:
    Renderer(SDL_Renderer* renderer, core::Engine& engine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A fingerprint of everything drawn; the same fingerprint twice means nothing changed.
    std::uint64_t Fingerprint(int outputWidth, int outputHeight, core::ObjectRef pressed) const;
    void Draw(int outputWidth, int outputHeight, core::ObjectRef pressed);
    // Pictures and text textures of the scene that ended go with it.
    void ReleaseSceneAssets();
    std::size_t CachedTextures() const { return pictures_.size() + texts_.size(); }

private:
    struct TextKey {
        std::string font;
        int pixelSize;
        std::string text;
        int wrapWidth;
        int align;
        auto Tie() const { return std::tie(font, pixelSize, text, wrapWidth, align); }
        bool operator<(const TextKey& o) const { return Tie() < o.Tie(); }
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    void DrawObject(core::Object& object, const CanvasView& view, core::ObjectRef pressed,
                    const core::Object* selected);
    void DrawImage(core::Object& object, const core::Image& image, SDL_Color tint, const CanvasView& view);
    void DrawText(core::Object& object, const core::Text& text, const CanvasView& view);
    void DrawSelectionFrame(core::Object& object, const CanvasView& view);
    // Draws a rectangle of the object's local space with a part of a texture.
    void Quad(SDL_Texture* texture, const core::Affine& toCanvas, const CanvasView& view, core::Vec2 lo,
              core::Vec2 hi, SDL_FPoint uvLo, SDL_FPoint uvHi, SDL_Color color);
    const Picture* PictureOf(const std::string& key);
    TTF_Font* FontFor(const std::string& key, int pixelSize);
    const TextTexture* TextureOf(const core::Text& text, int pixelSize, int wrapWidth);
    std::string FontKeyFor(const core::Text& text) const;

    SDL_Renderer* renderer_;
    core::Engine& engine_;
    SDL_Texture* white_ = nullptr;
    std::map<std::string, Picture> pictures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<TextKey, TextTexture> texts_;
    std::uint64_t frame_ = 0;
};

}  // namespace app
