// Draws the engine's scene tree with an SDL renderer: images with tint, fills, nine slices,
// rotation and scale about the pivot; text labels through a cache of text textures; buttons in
// their normal, selected, pressed and disabled looks.
//
// Each frame is first listed: for every shown object, what it draws (upright rectangles as fills
// and unscaled copies, turned rectangles and radial fills as triangles) and the box of output
// pixels that covers it, then the overlays the front end puts over the scene (the adverts). The
// list gives the fingerprint, and set against the list of the frame drawn before it gives the
// rectangles that changed, so that a frame can redraw only those.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/Engine.hpp"

namespace app {

// Where the canvas sits in the output: scaled to fit, centred, y turned downwards.
struct CanvasView {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float canvasHeight = 720.0f;

    static CanvasView Fit(core::Vec2 canvas, int outputWidth, int outputHeight);
    // Fitted into a part of the output, aspect kept, centred in it.
    static CanvasView Fit(core::Vec2 canvas, const SDL_Rect& area);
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

// A picture drawn over the scene in output pixels (an advert). Its giver keeps the pixels as
// they are for as long as it gives the same id and version.
struct Overlay {
    std::uint64_t id = 0;       // one for each thing shown, as long as it is shown
    std::uint64_t version = 0;  // another one whenever its pixels change
    SDL_Surface* pixels = nullptr;  // ARGB8888, the size of `rect`
    SDL_Rect rect{};  // where, inside the output
};

class Renderer {
  public:
    // A text texture not used by the shown labels of this many frames (the engine's steps) is
    // let go, on a still screen too.
    static constexpr std::uint64_t kTextFramesKept = 60;

    Renderer(SDL_Renderer* renderer, core::Engine& engine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A fingerprint of everything drawn; the same fingerprint twice means nothing changed.
    std::uint64_t Fingerprint(int outputWidth, int outputHeight, core::ObjectRef pressed);
    // The whole output drawn afresh.
    void Draw(int outputWidth, int outputHeight, core::ObjectRef pressed);

    // Partial redraw, for a loop that calls it once a frame in place of Fingerprint and Draw:
    // draws into the output only the rectangles that differ from the frame the last Draw or
    // DrawChanged left there, and returns them (in output pixels, inside the output). Empty when
    // nothing changed: the output holds this frame already and need not be presented again.
    // Otherwise present it; the rectangles may also go to SDL_UpdateWindowSurfaceRects.
    //
    // It relies on the output keeping its pixels from one call to the next, as SDL's software
    // renderer does on a window surface or an offscreen surface. On any other renderer, and after
    // Invalidate, a change of output size or of the canvas size, it draws the whole output and
    // returns one rectangle covering it.
    std::vector<SDL_Rect> DrawChanged(int outputWidth, int outputHeight, core::ObjectRef pressed);
    // The output lost what was drawn on it (window exposed, surface made anew): the next
    // DrawChanged draws all of it.
    void Invalidate() { drawn_.valid = false; }

    // Where in the output the canvas is fitted from the next drawing on; none: all of it.
    void SetCanvasArea(std::optional<SDL_Rect> area) { canvasArea_ = area; }
    // What goes over the scene from the next drawing on, the last on top. An overlay that does
    // not lie inside the output, or whose pixels are not its size, is left out.
    void SetOverlays(std::vector<Overlay> overlays) { overlays_ = std::move(overlays); }

    // Pictures and text textures of the scene that ended go with it.
    void ReleaseSceneAssets();
    // Textures held: pictures, text, and the copies of both at the sizes they are drawn.
    std::size_t CachedTextures() const;
    // Font faces open: one for each font and pixel size that a kept text uses.
    std::size_t OpenFaces() const;

  private:
    // Pixels of a picture or of a laid-out text, and an id that no other source ever gets, so
    // that fingerprints of what is drawn never mistake one source for another.
    struct Source {
        SDL_Surface* pixels = nullptr;   // ARGB8888
        SDL_Texture* texture = nullptr;  // made when triangles need it
        std::uint64_t id = 0;
    };
    using FaceKey = std::pair<std::string, int>;  // font key, pixel size
    static constexpr int kWholeTurn = 1 << 16;
    // The edges of a rectangle in its own space.
    static constexpr unsigned kEdgeLeft = 1, kEdgeRight = 2, kEdgeBottom = 4, kEdgeTop = 8,
                              kAllEdges = 15;
    struct TextKey {
        std::string font;  // as the label asks for it; the face may be the fallback
        int pixelSize;
        std::string text;
        int wrapWidth;
        int align;
        auto Tie() const {
            return std::make_tuple(std::string_view(font), pixelSize, std::string_view(text),
                                   wrapWidth, align);
        }
    };
    // A text key as a label has it, looked up without copying its strings.
    struct TextKeyView {
        std::string_view font;
        int pixelSize;
        std::string_view text;
        int wrapWidth;
        int align;
        auto Tie() const { return std::make_tuple(font, pixelSize, text, wrapWidth, align); }
    };
    struct TextOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.Tie() < b.Tie();
        }
    };
    struct TextEntry {
        Source source;
        FaceKey face;
        std::uint64_t lastUsed = 0;
    };
    // A source as one upright rectangle shows it: the texels it samples (s0..s1 across, t0..t1
    // down), the size of the whole rectangle on the output, the part of it inside the output,
    // and the tint its colours are multiplied by (0xRRGGBB), so that SDL copies it unmodulated.
    struct FormKey {
        std::uint64_t source;
        int s0, s1, t0, t1;
        int width, height;
        SDL_Rect shown;  // relative to the rectangle's top left corner
        Uint32 tint;
        // A radial fill: the share of the turn shown from the top, in 1/kWholeTurn, and which
        // way it turns; kWholeTurn for the whole rectangle.
        int sweep = kWholeTurn;
        bool clockwise = true;
        // A turned rectangle: its corners on the output in eighths of a pixel (lower left, lower
        // right, upper right, upper left), `shown` the part of the output it fills, and which of
        // its edges (kEdge...) are softened; an upright one has no corners.
        bool turned = false;
        std::array<int, 8> corners{};
        unsigned softEdges = 0;
        auto Tie() const {
            return std::tie(source, s0, s1, t0, t1, width, height, shown.x, shown.y, shown.w,
                            shown.h, tint, sweep, clockwise, turned, corners, softEdges);
        }
        bool operator==(const FormKey& o) const { return Tie() == o.Tie(); }
    };
    struct FormKeyHash {
        std::size_t operator()(const FormKey& k) const;
    };
    struct Form {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        bool opaque = false;  // every texel of it has full alpha
    };
    // One drawing call.
    struct Op {
        enum class Kind : std::uint8_t { Fill, Copy, Triangles };
        Kind kind = Kind::Fill;
        SDL_Color color{};
        SDL_Rect rect{};                 // Fill, Copy: where; Triangles: a box around them
        SDL_Texture* texture = nullptr;  // Copy: the form; Triangles: the source's texture
        bool opaque = false;             // Copy: a form with full alpha, drawn at full alpha
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    // What one object draws this frame.
    struct Item {
        std::uint64_t object = 0;  // index and generation
        std::uint64_t look = 0;    // hash of its calls
        SDL_Rect box{};            // every output pixel its calls may touch
        int firstOp = 0, opCount = 0;
    };
    struct Frame {
        bool valid = false;
        int width = 0, height = 0;
        core::Vec2 canvas{};
        SDL_Rect area{};  // where the canvas is fitted
        SDL_Rect clip{};  // the canvas's pixels: nothing of the scene is drawn outside them
        std::vector<Item> items;
        std::vector<Op> ops;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        // The cached texts and forms it draws from.
        std::vector<TextEntry*> texts;
        std::vector<Form*> forms;
        std::uint64_t Fingerprint() const;
    };

    // Lists what the frame draws into listed_.
    void List(int outputWidth, int outputHeight, core::ObjectRef pressed);
    // A hash of everything List reads from the scene, far cheaper than a listing: the same hash
    // twice means the same list. Lets a still frame go without one.
    std::uint64_t SceneState(int outputWidth, int outputHeight, core::ObjectRef pressed) const;
    // The pixels an object may draw on: the canvas's, cut by every parent that clips its children.
    SDL_Rect ClipOf(const core::Object& object, const CanvasView& view) const;
    void ListObject(core::Object& object, const CanvasView& view, core::ObjectRef pressed,
                    const core::Object* selected);
    void ListImage(core::Object& object, const core::Image& image, SDL_Color tint,
                   const CanvasView& view);
    void ListText(core::Object& object, const core::Text& text, const CanvasView& view);
    void ListSelectionFrame(core::Object& object, const CanvasView& view);
    void ListOverlays();
    // The canvas's part of an output of that size.
    SDL_Rect CanvasArea(int outputWidth, int outputHeight) const;
    // A rectangle of the object's local space showing a part of a source (none: a plain fill),
    // or of a radial fill of it (`sweep` below kWholeTurn). False, with nothing listed, for a
    // radial fill too far out to cut to pixels, which the caller draws as triangles.
    // Turned, the rectangle is a form of its own, sampled smoothly, whose `softEdges` fade out
    // over a pixel (the others, shared with a neighbouring slice, are cut sharp).
    bool Quad(Source* source, const core::Affine& toCanvas, const CanvasView& view, core::Vec2 lo,
              core::Vec2 hi, SDL_FPoint uvLo, SDL_FPoint uvHi, SDL_Color color,
              int sweep = kWholeTurn, bool clockwise = true, unsigned softEdges = kAllEdges);
    // A rectangle turned on the output, corners `p` as in Quad, listed as a copy of its form.
    bool TurnedQuad(Source& source, const SDL_FPoint (&p)[4], SDL_FPoint uvLo, SDL_FPoint uvHi,
                    SDL_Color color, unsigned softEdges, int sweep, bool clockwise);
    void Triangles(Source* source, std::vector<SDL_Vertex> vertices, std::vector<int> indices);
    // Lists a drawing call of the object being listed, with what it looks like.
    void AddOp(const Op& op, std::uint64_t look);
    // The rectangles of the output where two frames differ, joined into a few.
    static std::vector<SDL_Rect> Changes(const Frame& before, const Frame& after);
    // Draws the listed frame inside `area` of the output.
    void Paint(const SDL_Rect& area);
    // Lets go of what the frame just listed did not use for long enough.
    void LetGoUnused();
    // Closes the faces that no kept text was made with.
    void CloseUnusedFaces();

    Source* PictureOf(const std::string& key);
    TTF_Font* FaceFor(const std::string& key, int pixelSize);
    TextEntry* TextureOf(const core::Text& text, int pixelSize, int wrapWidth);
    // A best-fit label's pixel size: the largest from `px` down to `least` whose wrapped text
    // fits `height` and `wrapWidth`; remembered for the text, its sizes and its rectangle.
    int FittingSize(const core::Text& text, int px, int least, int wrapWidth, int height);
    SDL_Texture* TextureFor(Source& source);
    Form* FormFor(const Source& source, const FormKey& key);
    // The pixels of a turned rectangle: each output pixel's centre mapped back into the source
    // and sampled between its four nearest texels.
    bool PaintTurnedForm(const Source& source, const FormKey& key, Uint32* out, int pitch) const;
    Source MakeSource(SDL_Surface* surface);
    static void Free(Source& source);
    std::uint64_t Now() const { return engine_.GetTime().frameCount; }

    SDL_Renderer* renderer_;
    core::Engine& engine_;
    SDL_Texture* white_ = nullptr;
    Source whitePixel_;  // what a radial fill of a plain colour copies
    std::uint64_t nextSourceId_ = 1;
    std::map<std::string, Source> pictures_;  // a picture that cannot be read: no pixels
    std::map<FaceKey, TTF_Font*> faces_;      // none: it could not be opened
    std::map<TextKey, TextEntry, TextOrder> texts_;
    std::unordered_map<FormKey, Form, FormKeyHash> forms_;
    struct FitKey {
        std::string font, text;
        int px, least, wrap, height, align;
        auto Tie() const { return std::tie(font, text, px, least, wrap, height, align); }
        bool operator<(const FitKey& o) const { return Tie() < o.Tie(); }
    };
    static constexpr std::size_t kFitsKept = 4096;  // a counting score makes a new key a frame
    std::map<FitKey, int> fits_;
    bool keepsPixels_ = false;  // the output holds its pixels between presents
    std::optional<SDL_Rect> canvasArea_;
    std::vector<Overlay> overlays_;
    // The texture of each overlay's pixels at its version, while the overlay is listed.
    struct OverlayTexture {
        std::uint64_t version = 0;
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };
    std::map<std::uint64_t, OverlayTexture> overlayTextures_;
    Frame listed_;              // the frame being drawn
    Frame drawn_;               // what the output holds
    SDL_Rect objectClip_{};     // while an object is listed: ClipOf it
    // SceneState of drawn_ when DrawChanged listed it; none after any other drawing.
    std::optional<std::uint64_t> drawnState_;
};

}  // namespace app
