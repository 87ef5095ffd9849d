// Drawing the scene tree.
#include "app/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <unordered_map>
#include <vector>

#include "app/Png.hpp"
#include "core/Limits.hpp"

namespace app {

namespace {

SDL_Color ToSdl(const core::Color& c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

SDL_Color Multiply(SDL_Color c, float r, float g, float b, float a) {
    auto ch = [](Uint8 v, float k) { return static_cast<Uint8>(std::clamp(v * k, 0.0f, 255.0f)); };
    return {ch(c.r, r), ch(c.g, g), ch(c.b, b), ch(c.a, a)};
}

void Mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

void MixFloat(std::uint64_t& h, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Mix(h, bits);
}

// Unicode code points of a UTF-8 text (bad bytes read as U+FFFD).
std::vector<Uint32> CodePoints(const std::string& s) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        Uint32 cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

std::size_t DrawnBytes(std::string_view text) {
    if (text.size() <= core::limits::kMaxDrawnTextBytes) return text.size();
    std::size_t keep = core::limits::kMaxDrawnTextBytes - kEllipsis.size();
    // Back to the start of the character the cut falls in: a UTF-8 character is at most four
    // bytes, so past three continuation bytes the text is not UTF-8 there and any cut will do.
    for (int back = 0;
         back < 3 && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80; ++back) {
        --keep;
    }
    // The ellipsis goes right after the last word, not after the space that followed it.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (keep > 0 && space(text[keep - 1])) --keep;
    return keep;
}

std::string DrawnText(std::string_view text) {
    std::size_t keep = DrawnBytes(text);
    std::string drawn(text.substr(0, keep));
    if (keep < text.size()) drawn += kEllipsis;
    return drawn;
}

CanvasView CanvasView::Fit(core::Vec2 canvas, int w, int h) {
    return Fit(canvas, SDL_Rect{0, 0, w, h});
}

CanvasView CanvasView::Fit(core::Vec2 canvas, const SDL_Rect& area) {
    CanvasView v;
    v.canvasHeight = canvas.y;
    const float w = static_cast<float>(area.w), h = static_cast<float>(area.h);
    v.scale = std::min(w / canvas.x, h / canvas.y);
    v.offsetX = static_cast<float>(area.x) + (w - canvas.x * v.scale) / 2.0f;
    v.offsetY = static_cast<float>(area.y) + (h - canvas.y * v.scale) / 2.0f;
    return v;
}

namespace {

constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// Corners further out than this are left to SDL's triangles, as they always were: a cut to whole
// pixels is only meant for numbers that fit one.
constexpr float kFarOut = 1 << 24;

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void MixRect(std::uint64_t& h, const SDL_Rect& r) {
    Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x)) << 32 |
               static_cast<std::uint32_t>(r.y));
    Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.w)) << 32 |
               static_cast<std::uint32_t>(r.h));
}

void MixSdlColor(std::uint64_t& h, SDL_Color c) {
    Mix(h, static_cast<std::uint64_t>(c.r) << 24 | static_cast<std::uint64_t>(c.g) << 16 |
               static_cast<std::uint64_t>(c.b) << 8 | c.a);
}

// The texel that SDL's software triangles show at pixel `i` of a span of `pixels` pixels
// sampling texels s0 to s1: the nearest, spread over one texel less than the span's.
// A texel times a tint, as SDL's blitters modulate: each channel times the tint's, over 255.
Uint32 Tinted(Uint32 texel, Uint32 tint) {
    if (tint == 0xFFFFFF) return texel;
    const Uint32 tr = tint >> 16 & 0xFF, tg = tint >> 8 & 0xFF, tb = tint & 0xFF;
    return (texel & 0xFF000000) | ((texel >> 16 & 0xFF) * tr / 255) << 16 |
           ((texel >> 8 & 0xFF) * tg / 255) << 8 | (texel & 0xFF) * tb / 255;
}

int SampledTexel(int i, int pixels, int s0, int s1, int texels) {
    long long t = s0 + (2LL * i + 1) * (s1 - s0 - 1) / (2LL * pixels);
    return static_cast<int>(std::clamp<long long>(t, 0, texels - 1));
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, core::Engine& engine)
    : renderer_(renderer), engine_(engine) {
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    Uint32 pixel = 0xFFFFFFFF;
    SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    whitePixel_ = MakeSource(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, kFormat));
    if (whitePixel_.pixels) SDL_FillRect(whitePixel_.pixels, nullptr, 0xFFFFFFFF);
    SDL_RendererInfo info{};
    keepsPixels_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
    ReleaseSceneAssets();
    for (auto& [id, overlay] : overlayTextures_) SDL_DestroyTexture(overlay.texture);
    for (auto& [key, font] : faces_) {
        if (font) TTF_CloseFont(font);
    }
    if (white_) SDL_DestroyTexture(white_);
    Free(whitePixel_);
}

void Renderer::Free(Source& source) {
    if (source.texture) SDL_DestroyTexture(source.texture);
    if (source.pixels) SDL_FreeSurface(source.pixels);
    source = {};
}

void Renderer::ReleaseSceneAssets() {
    // Both frames point at forms and sources about to go; the drawn one is still compared.
    listed_ = {};
    drawn_.texts.clear();
    drawn_.forms.clear();
    drawnState_.reset();
    for (auto& [key, form] : forms_) SDL_DestroyTexture(form.texture);
    forms_.clear();
    for (auto& [key, p] : pictures_) Free(p);
    pictures_.clear();
    for (auto& [key, t] : texts_) Free(t.source);
    texts_.clear();
    fits_.clear();
    CloseUnusedFaces();
}

std::size_t Renderer::CachedTextures() const {
    return pictures_.size() + texts_.size() + forms_.size();
}

std::size_t Renderer::OpenFaces() const {
    std::size_t open = 0;
    for (const auto& [key, font] : faces_) open += font != nullptr;
    return open;
}

namespace {
// The selected control, when the scene shows the selection on it.
core::Object* ShownSelection(const core::Engine& engine) {
    core::Selection* selection = engine.CurrentSelection();
    return selection && selection->showSelection ? selection->Selected().Get() : nullptr;
}
}  // namespace

std::uint64_t Renderer::Frame::Fingerprint() const {
    std::uint64_t hash = 1469598103934665603ULL;
    Mix(hash, static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
    MixFloat(hash, canvas.x);
    MixFloat(hash, canvas.y);
    MixRect(hash, area);
    Mix(hash, items.size());
    for (const Item& item : items) Mix(hash, item.look);
    return hash;
}

std::uint64_t Renderer::Fingerprint(int w, int h, core::ObjectRef pressed) {
    List(w, h, pressed);
    return listed_.Fingerprint();
}

void Renderer::Draw(int w, int h, core::ObjectRef pressed) {
    List(w, h, pressed);
    Paint({0, 0, w, h});
    std::swap(drawn_, listed_);
    drawnState_.reset();
}

std::vector<SDL_Rect> Renderer::DrawChanged(int w, int h, core::ObjectRef pressed) {
    const std::uint64_t state = SceneState(w, h, pressed);
    if (drawn_.valid && drawnState_ == state) {
        // The frame on the output is this one: what it draws from is still in use.
        const std::uint64_t now = Now();
        for (TextEntry* t : drawn_.texts) t->lastUsed = now;
        for (Form* f : drawn_.forms) f->lastUsed = now;
        LetGoUnused();
        return {};
    }
    drawnState_ = state;
    List(w, h, pressed);
    const SDL_Rect all{0, 0, w, h};
    bool sameOutput = drawn_.valid && drawn_.width == w && drawn_.height == h &&
                      drawn_.canvas.x == listed_.canvas.x && drawn_.canvas.y == listed_.canvas.y &&
                      SDL_RectEquals(&drawn_.area, &listed_.area);
    std::vector<SDL_Rect> rects;
    if (!sameOutput) {
        rects = {all};
    } else if (!keepsPixels_) {
        if (drawn_.Fingerprint() != listed_.Fingerprint()) rects = {all};
    } else {
        rects = Changes(drawn_, listed_);
    }
    for (const SDL_Rect& r : rects) Paint(r);
    std::swap(drawn_, listed_);
    return rects;
}

namespace {
long long Area(const SDL_Rect& r) {
    return Empty(r) ? 0 : static_cast<long long>(r.w) * r.h;
}
}  // namespace

std::size_t Renderer::FormKeyHash::operator()(const FormKey& k) const {
    std::uint64_t h = k.source;
    for (int v : {k.s0, k.s1, k.t0, k.t1, k.width, k.height, k.shown.x, k.shown.y, k.shown.w,
                  k.shown.h, static_cast<int>(k.tint), k.sweep, static_cast<int>(k.clockwise),
                  static_cast<int>(k.turned), static_cast<int>(k.softEdges)}) {
        Mix(h, static_cast<std::uint32_t>(v));
    }
    for (int v : k.corners) Mix(h, static_cast<std::uint32_t>(v));
    return static_cast<std::size_t>(h);
}

std::vector<SDL_Rect> Renderer::Changes(const Frame& before, const Frame& after) {
    // A still screen: the same objects drawn alike in the same order.
    if (before.items.size() == after.items.size() &&
        std::equal(before.items.begin(), before.items.end(), after.items.begin(),
                   [](const Item& a, const Item& b) {
                       return a.object == b.object && a.look == b.look &&
                              SDL_RectEquals(&a.box, &b.box);
                   })) {
        return {};
    }
    std::unordered_map<std::uint64_t, std::size_t> at;
    at.reserve(before.items.size());
    for (std::size_t i = 0; i < before.items.size(); ++i) at[before.items[i].object] = i;
    std::vector<SDL_Rect> damage;
    std::vector<bool> kept(before.items.size(), false);
    // Objects drawn alike in both frames, in this frame's order, with their place in the last.
    std::vector<const Item*> same;
    std::vector<std::size_t> place;
    for (const Item& item : after.items) {
        auto it = at.find(item.object);
        if (it == at.end()) {
            damage.push_back(item.box);
            continue;
        }
        const Item& old = before.items[it->second];
        kept[it->second] = true;
        if (old.look != item.look || !SDL_RectEquals(&old.box, &item.box)) {
            damage.push_back(old.box);
            damage.push_back(item.box);
            continue;
        }
        same.push_back(&item);
        place.push_back(it->second);
    }
    for (std::size_t i = 0; i < before.items.size(); ++i) {
        if (!kept[i]) damage.push_back(before.items[i].box);
    }
    // Two unchanged objects drawn in the other order change where both cover.
    if (!std::is_sorted(place.begin(), place.end())) {
        for (std::size_t i = 0; i < same.size(); ++i) {
            for (std::size_t j = i + 1; j < same.size(); ++j) {
                if (place[i] > place[j]) damage.push_back(Intersection(same[i]->box, same[j]->box));
            }
        }
    }
    // A few rectangles: each drawing pass over a rectangle costs a pass over every object
    // that meets it, so near ones go together, and a large change redraws the whole output.
    const SDL_Rect all{0, 0, after.width, after.height};
    std::vector<SDL_Rect> rects;
    long long total = 0;
    for (const SDL_Rect& d : damage) {
        SDL_Rect r = Intersection(d, all);
        if (Empty(r)) continue;
        rects.push_back(r);
        total += Area(r);
    }
    constexpr std::size_t kMostRects = 8;
    if (rects.empty()) return {};
    if (total * 2 >= Area(all)) return {all};
    auto joinAll = [&rects] {
        SDL_Rect box{};
        for (const SDL_Rect& r : rects) box = Union(box, r);
        rects = {box};
    };
    if (rects.size() > kMostRects * kMostRects) joinAll();
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects.size() && !joined; ++j) {
                SDL_Rect both = Union(rects[i], rects[j]);
                // Overlapping, or close enough that one pass costs less than two.
                if (Area(both) <= (Area(rects[i]) + Area(rects[j])) * 5 / 4 + 64 * 64) {
                    rects[i] = both;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    if (rects.size() > kMostRects) joinAll();
    total = 0;
    for (const SDL_Rect& r : rects) total += Area(r);
    if (total * 2 >= Area(all)) return {all};
    return rects;
}

std::uint64_t Renderer::SceneState(int w, int h, core::ObjectRef pressed) const {
    std::uint64_t hash = 1469598103934665603ULL;
    Mix(hash, static_cast<std::uint64_t>(static_cast<std::uint32_t>(w)) << 32 |
                  static_cast<std::uint32_t>(h));
    MixFloat(hash, engine_.CanvasSize().x);
    MixFloat(hash, engine_.CanvasSize().y);
    MixRect(hash, CanvasArea(w, h));
    for (const Overlay& overlay : overlays_) {
        Mix(hash, overlay.id);
        Mix(hash, overlay.version);
        MixRect(hash, overlay.rect);
    }
    const core::Object* selected = ShownSelection(engine_);
    auto mixColor = [&hash](const core::Color& c) {
        MixFloat(hash, c.r);
        MixFloat(hash, c.g);
        MixFloat(hash, c.b);
        MixFloat(hash, c.a);
    };
    auto mixText = [&hash](std::string_view s) { Mix(hash, std::hash<std::string_view>{}(s)); };
    engine_.GetWorld().ForEach([&](core::Object& o) {
        if (!o.ActiveInHierarchy() || o.IsBeingRemoved()) return;
        const core::Image* image = o.Get<core::Image>();
        const core::Text* text = o.Get<core::Text>();
        const core::Button* button = o.Get<core::Button>();
        const core::Slider* slider = o.Get<core::Slider>();
        if (!image && !text && !button && !slider) return;
        Mix(hash, static_cast<std::uint64_t>(o.Ref().Index()) << 32 | o.Ref().Generation());
        const core::Affine m = o.WorldTransform();
        for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) MixFloat(hash, v);
        const core::Vec2 size = o.Size();
        MixFloat(hash, size.x);
        MixFloat(hash, size.y);
        MixFloat(hash, o.Rect().pivot.x);
        MixFloat(hash, o.Rect().pivot.y);
        MixFloat(hash, o.LossyScale().y);
        if (image) {
            Mix(hash, image->enabled);
            Mix(hash, image->clipChildren);
            Mix(hash, static_cast<std::uint64_t>(image->clipTo.Index()) << 32 | image->clipTo.Generation());
            mixText(image->picture.key);
            mixColor(image->color);
            Mix(hash, static_cast<std::uint64_t>(image->type) * 31 +
                          static_cast<std::uint64_t>(image->fillMethod));
            MixFloat(hash, image->fillAmount);
            Mix(hash, static_cast<std::uint64_t>(image->fillOrigin));
            Mix(hash, image->fillClockwise);
            MixFloat(hash, image->sliceBorder);
            Mix(hash, image->preserveAspect);
        }
        if (text) {
            Mix(hash, text->enabled);
            // What is drawn of it, so that a very long text costs no more than a short one.
            const std::size_t drawn = DrawnBytes(text->text);
            mixText(std::string_view(text->text).substr(0, drawn));
            Mix(hash, drawn < text->text.size());
            mixText(text->font ? std::string_view(text->font.key) : "main");
            mixColor(text->color);
            MixFloat(hash, text->fontSize);
            Mix(hash, text->bestFit);
            MixFloat(hash, text->minFontSize);
            Mix(hash, static_cast<std::uint64_t>(text->alignment));
        }
        if (button) {
            Mix(hash, (button->enabled ? 1u : 0u) | (button->CanBeClicked() ? 2u : 0u) |
                          (&o == selected ? 4u : 0u) | (pressed.Get() == &o ? 8u : 0u));
        }
        if (slider) Mix(hash, (slider->CanBeUsed() ? 1u : 0u) | (&o == selected ? 2u : 0u));
    });
    return hash;
}

void Renderer::List(int w, int h, core::ObjectRef pressed) {
    listed_.valid = true;
    listed_.width = w;
    listed_.height = h;
    listed_.canvas = engine_.CanvasSize();
    listed_.area = CanvasArea(w, h);
    listed_.items.clear();
    listed_.ops.clear();
    listed_.vertices.clear();
    listed_.indices.clear();
    listed_.texts.clear();
    listed_.forms.clear();
    CanvasView view = CanvasView::Fit(engine_.CanvasSize(), listed_.area);
    // A strip that scrolls, or a picture that reaches past the canvas's edge, ends at the edge:
    // the bars beside a letterboxed canvas stay bare.
    const int left = static_cast<int>(std::lround(view.offsetX)), top = static_cast<int>(std::lround(view.offsetY));
    listed_.clip = Intersection({left, top,
                                 static_cast<int>(std::lround(view.offsetX + listed_.canvas.x * view.scale)) - left,
                                 static_cast<int>(std::lround(view.offsetY + listed_.canvas.y * view.scale)) - top},
                                {0, 0, w, h});
    core::Object* selected = ShownSelection(engine_);
    engine_.GetWorld().ForEach([&](core::Object& o) {
        if (!o.ActiveInHierarchy() || o.IsBeingRemoved()) return;
        Item item;
        item.object = static_cast<std::uint64_t>(o.Ref().Index()) << 32 | o.Ref().Generation();
        item.look = item.object;
        item.firstOp = static_cast<int>(listed_.ops.size());
        listed_.items.push_back(item);
        objectClip_ = ClipOf(o, view);
        ListObject(o, view, pressed, selected);
        if (listed_.items.back().opCount == 0) listed_.items.pop_back();  // draws nothing
    });
    ListOverlays();
    LetGoUnused();
}

SDL_Rect Renderer::CanvasArea(int w, int h) const {
    return canvasArea_ ? *canvasArea_ : SDL_Rect{0, 0, w, h};
}

void Renderer::ListOverlays() {
    const SDL_Rect all{0, 0, listed_.width, listed_.height};
    std::map<std::uint64_t, OverlayTexture> kept;
    for (const Overlay& overlay : overlays_) {
        const SDL_Surface* pixels = overlay.pixels;
        SDL_Rect inside = Intersection(overlay.rect, all);
        if (!pixels || Empty(overlay.rect) || !SDL_RectEquals(&inside, &overlay.rect) ||
            pixels->w != overlay.rect.w || pixels->h != overlay.rect.h || pixels->format->format != kFormat ||
            kept.count(overlay.id)) {
            continue;
        }
        OverlayTexture made;
        if (auto it = overlayTextures_.find(overlay.id); it != overlayTextures_.end()) {
            if (it->second.version == overlay.version) {
                made = it->second;
            } else {
                SDL_DestroyTexture(it->second.texture);
            }
            overlayTextures_.erase(it);
        }
        if (!made.texture) {
            made.version = overlay.version;
            made.texture = SDL_CreateTextureFromSurface(renderer_, overlay.pixels);
            if (!made.texture) continue;
            Uint32 alpha = 0xFF000000;
            for (int y = 0; y < pixels->h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                                  y * pixels->pitch);
                for (int x = 0; x < pixels->w; ++x) alpha &= row[x];
            }
            made.opaque = alpha == 0xFF000000;
            SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        }
        // Its own kind of item, which no object's index and generation give.
        Item item;
        item.object = 1ULL << 63 | overlay.id;
        item.look = item.object;
        Mix(item.look, overlay.version);
        MixRect(item.look, overlay.rect);
        item.box = overlay.rect;
        item.firstOp = static_cast<int>(listed_.ops.size());
        item.opCount = 1;
        Op op;
        op.kind = Op::Kind::Copy;
        op.color = {255, 255, 255, 255};
        op.rect = overlay.rect;
        op.texture = made.texture;
        op.opaque = made.opaque;
        listed_.ops.push_back(op);
        listed_.items.push_back(item);
        kept[overlay.id] = made;
    }
    // Those no longer shown go; the frame on the output, which still points at them, is only
    // ever compared, never drawn again.
    for (auto& [id, overlay] : overlayTextures_) SDL_DestroyTexture(overlay.texture);
    overlayTextures_ = std::move(kept);
}

void Renderer::LetGoUnused() {
    std::uint64_t now = Now();
    // A form is only the size something is shown at now: one that nothing showed this frame is
    // made again when it is needed (a zoom makes a new one every frame).
    for (auto it = forms_.begin(); it != forms_.end();) {
        if (it->second.lastUsed != now) {
            SDL_DestroyTexture(it->second.texture);
            it = forms_.erase(it);
        } else {
            ++it;
        }
    }
    // Text not shown for a while goes, so a counting score does not pile textures up, and
    // with the last text of a face, the face.
    bool letGo = false;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (now - it->second.lastUsed > kTextFramesKept) {
            Free(it->second.source);
            it = texts_.erase(it);
            letGo = true;
        } else {
            ++it;
        }
    }
    if (letGo) CloseUnusedFaces();
}

void Renderer::CloseUnusedFaces() {
    std::set<FaceKey> used;
    for (const auto& [key, t] : texts_) used.insert(t.face);
    for (auto it = faces_.begin(); it != faces_.end();) {
        // A face that could not be opened stays known, so that it is not tried every frame.
        if (it->second && !used.count(it->first)) {
            TTF_CloseFont(it->second);
            it = faces_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Rect Renderer::ClipOf(const core::Object& o, const CanvasView& view) const {
    SDL_Rect clip = listed_.clip;
    // The box of an object's corners on the output (a turned one clips to the box around it).
    auto cut = [&](const core::Object& by) {
        const auto corners = by.WorldCorners();
        float x0 = kFarOut, y0 = kFarOut, x1 = -kFarOut, y1 = -kFarOut;
        for (const core::Vec2& c : corners) {
            const SDL_FPoint q = view.ToScreen(c);
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        auto pixel = [](float v) { return static_cast<int>(std::clamp(std::round(v), -kFarOut, kFarOut)); };
        clip = Intersection(clip, {pixel(x0), pixel(y0), pixel(x1) - pixel(x0), pixel(y1) - pixel(y0)});
    };
    if (const core::Image* own = o.Get<core::Image>(); own && own->enabled) {
        if (const core::Object* by = own->clipTo.Get()) cut(*by);
    }
    for (const core::Object* p = o.Parent(); p; p = p->Parent()) {
        const core::Image* image = p->Get<core::Image>();
        if (image && image->enabled && image->clipChildren) cut(*p);
    }
    return clip;
}

void Renderer::ListObject(core::Object& o, const CanvasView& view, core::ObjectRef pressed,
                          const core::Object* selectedObject) {
    bool selected = selectedObject == &o;
    const core::Button* button = o.Get<core::Button>();
    // A button switched off is not there for the eye either: only a control that is there but
    // may not be used (not interactable, or hidden behind a closed parent) looks disabled.
    if (button && !button->enabled) button = nullptr;
    if (const core::Image* image = o.Get<core::Image>(); image && image->enabled) {
        SDL_Color tint = ToSdl(image->color);
        if (button) {
            if (!button->CanBeClicked()) {
                // Disabled: faded and grey, so a closed level reads as closed.
                Uint8 grey = static_cast<Uint8>((tint.r * 30 + tint.g * 59 + tint.b * 11) / 100);
                tint = Multiply({grey, grey, grey, tint.a}, 0.75f, 0.75f, 0.75f, 0.55f);
            } else if (pressed.Get() == &o) {
                tint = Multiply(tint, 0.75f, 0.75f, 0.75f, 1.0f);
            } else if (selected) {
                tint = Multiply(tint, 1.08f, 1.08f, 1.08f, 1.0f);
            }
        }
        ListImage(o, *image, tint, view);
    }
    if (button && selected && button->CanBeClicked()) ListSelectionFrame(o, view);
    if (const core::Slider* slider = o.Get<core::Slider>();
        slider && selected && slider->CanBeUsed()) {
        ListSelectionFrame(o, view);
    }
    if (const core::Text* text = o.Get<core::Text>();
        text && text->enabled && !text->text.empty()) {
        ListText(o, *text, view);
    }
}

void Renderer::AddOp(const Op& op, std::uint64_t look) {
    Item& item = listed_.items.back();
    Mix(item.look, look);
    item.box = Union(item.box, op.rect);
    ++item.opCount;
    listed_.ops.push_back(op);
}

bool Renderer::Quad(Source* source, const core::Affine& m, const CanvasView& view, core::Vec2 lo,
                    core::Vec2 hi, SDL_FPoint uvLo, SDL_FPoint uvHi, SDL_Color color, int sweep,
                    bool clockwise, unsigned softEdges) {
    if (color.a == 0) return true;  // blends to nothing
    core::Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    // Texture rows run downwards while local y runs upwards.
    SDL_FPoint uv[4] = {{uvLo.x, uvHi.y}, {uvHi.x, uvHi.y}, {uvHi.x, uvLo.y}, {uvLo.x, uvLo.y}};
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = view.ToScreen(m.Apply(corners[i]));
    bool near = true;
    for (const SDL_FPoint& q : p)
        near = near && std::fabs(q.x) < kFarOut && std::fabs(q.y) < kFarOut;
    // Upright and not mirrored: corner 0 at the lower left of the output, 3 above it.
    bool upright = near && p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x &&
                   p[1].x == p[2].x && p[0].x < p[1].x && p[3].y < p[0].y;
    if (!upright) {
        if (!near) {
            if (sweep < kWholeTurn) return false;
            std::vector<SDL_Vertex> v(4);
            for (int i = 0; i < 4; ++i) v[i] = {p[i], color, uv[i]};
            Triangles(source, std::move(v), {0, 1, 2, 0, 2, 3});
            return true;
        }
        return TurnedQuad(source ? *source : whitePixel_, p, uvLo, uvHi, color, softEdges, sweep,
                          clockwise);
    }
    // What SDL's software renderer drew of these two triangles, without their cost: the corners
    // cut to whole pixels towards zero, the pixels between them, each showing one texel (see
    // SampledTexel). A fill and an unscaled copy of a texture sampled so put the same pixels
    // there, and stay exact when a clip rectangle cuts them.
    int x0 = static_cast<int>(p[0].x), x1 = static_cast<int>(p[1].x);
    int y0 = static_cast<int>(p[3].y), y1 = static_cast<int>(p[0].y);
    if (x1 <= x0 || y1 <= y0) return true;
    SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect shown = Intersection(whole, objectClip_);
    if (Empty(shown)) return true;
    // A radial fill of a plain colour is a form of the white texture's pixel.
    if (sweep < kWholeTurn && !source) source = &whitePixel_;
    Op op;
    op.color = color;
    op.rect = shown;
    std::uint64_t look = 0;
    if (source) {
        int w = source->pixels->w, h = source->pixels->h;
        FormKey key{source->id,
                    static_cast<int>(uvLo.x * static_cast<float>(w)),
                    static_cast<int>(uvHi.x * static_cast<float>(w)),
                    static_cast<int>(uvLo.y * static_cast<float>(h)),
                    static_cast<int>(uvHi.y * static_cast<float>(h)),
                    whole.w,
                    whole.h,
                    {shown.x - whole.x, shown.y - whole.y, shown.w, shown.h},
                    static_cast<Uint32>(color.r) << 16 | static_cast<Uint32>(color.g) << 8 | color.b,
                    sweep,
                    clockwise};
        op.kind = Op::Kind::Copy;
        Form* form = FormFor(*source, key);
        if (!form) return true;
        listed_.forms.push_back(form);
        op.texture = form->texture;
        op.opaque = form->opaque && color.a == 255;
        Mix(look, key.source);
        Mix(look, static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.s0)) << 32 |
                      static_cast<std::uint32_t>(key.s1));
        Mix(look, static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.t0)) << 32 |
                      static_cast<std::uint32_t>(key.t1));
        MixRect(look, whole);
        Mix(look, static_cast<std::uint64_t>(sweep) << 1 | clockwise);
    }
    Mix(look, static_cast<std::uint64_t>(op.kind));
    MixSdlColor(look, color);
    MixRect(look, shown);
    AddOp(op, look);
    return true;
}

bool Renderer::TurnedQuad(Source& source, const SDL_FPoint (&p)[4], SDL_FPoint uvLo,
                          SDL_FPoint uvHi, SDL_Color color, unsigned softEdges, int sweep,
                          bool clockwise) {
    if (!source.pixels) return true;
    // The points that bound what is drawn, in the rectangle's own terms (0 to 1 across and up):
    // its corners, or for a radial fill the middle, where the sweep's two sides meet the edge,
    // and the corners inside the sweep.
    // At most the middle, the two sides' ends and four corners: no allocation while listing.
    std::array<std::array<double, 2>, 7> outline{};
    std::size_t points = 0;
    if (sweep < kWholeTurn) {
        const double whole = 2 * std::numbers::pi;
        auto toEdge = [&](double turn) {
            double px = std::sin(turn), py = std::cos(turn);
            if (!clockwise) px = -px;
            double k = 1.0 / std::max(std::fabs(px), std::fabs(py));
            return std::array<double, 2>{(1 + px * k) / 2, (1 + py * k) / 2};
        };
        const double end = whole * sweep / kWholeTurn;
        outline[points++] = {0.5, 0.5};
        outline[points++] = toEdge(0);
        outline[points++] = toEdge(end);
        // The corners, an eighth of a turn past each side of the square seen from its middle.
        for (int corner = 0; corner < 4 && whole / 8 + corner * whole / 4 < end; ++corner)
            outline[points++] = toEdge(whole / 8 + corner * whole / 4);
    } else {
        outline = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        points = 4;
    }
    float x0 = kFarOut, x1 = -kFarOut, y0 = kFarOut, y1 = -kFarOut;
    for (std::size_t i = 0; i < points; ++i) {
        const auto [a, b] = outline[i];
        const float x = p[0].x + static_cast<float>(a) * (p[1].x - p[0].x) +
                        static_cast<float>(b) * (p[3].x - p[0].x);
        const float y = p[0].y + static_cast<float>(a) * (p[1].y - p[0].y) +
                        static_cast<float>(b) * (p[3].y - p[0].y);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Every pixel the rectangle touches, with its softened edges' pixel of fade.
    SDL_Rect whole{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
    whole.w = static_cast<int>(std::ceil(x1)) + 1 - whole.x;
    whole.h = static_cast<int>(std::ceil(y1)) + 1 - whole.y;
    SDL_Rect shown = Intersection(whole, objectClip_);
    if (Empty(shown)) return true;
    const int w = source.pixels->w, h = source.pixels->h;
    FormKey key{source.id,
                static_cast<int>(uvLo.x * static_cast<float>(w)),
                static_cast<int>(uvHi.x * static_cast<float>(w)),
                static_cast<int>(uvLo.y * static_cast<float>(h)),
                static_cast<int>(uvHi.y * static_cast<float>(h)),
                0,
                0,
                shown,
                static_cast<Uint32>(color.r) << 16 | static_cast<Uint32>(color.g) << 8 | color.b};
    key.turned = true;
    key.softEdges = softEdges;
    key.sweep = sweep;
    key.clockwise = clockwise;
    for (int i = 0; i < 4; ++i) {
        key.corners[static_cast<std::size_t>(2 * i)] = static_cast<int>(std::lround(p[i].x * 8));
        key.corners[static_cast<std::size_t>(2 * i + 1)] = static_cast<int>(std::lround(p[i].y * 8));
    }
    Form* form = FormFor(source, key);
    if (!form) return true;
    listed_.forms.push_back(form);
    Op op;
    op.kind = Op::Kind::Copy;
    op.color = color;
    op.rect = shown;
    op.texture = form->texture;
    op.opaque = false;
    std::uint64_t look = FormKeyHash{}(key);
    Mix(look, static_cast<std::uint64_t>(op.kind));
    MixSdlColor(look, color);
    AddOp(op, look);
    return true;
}

void Renderer::Triangles(Source* source, std::vector<SDL_Vertex> vertices,
                         std::vector<int> indices) {
    if (vertices.empty() || indices.empty()) return;
    Op op;
    op.kind = Op::Kind::Triangles;
    op.texture = source ? TextureFor(*source) : white_;
    if (!op.texture) return;
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    std::uint64_t look = static_cast<std::uint64_t>(op.kind);
    Mix(look, source ? source->id : 0);
    for (const SDL_Vertex& v : vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
        MixFloat(look, v.position.x);
        MixFloat(look, v.position.y);
        MixSdlColor(look, v.color);
        MixFloat(look, v.tex_coord.x);
        MixFloat(look, v.tex_coord.y);
    }
    for (int i : indices) Mix(look, static_cast<std::uint64_t>(i));
    // Every pixel SDL may fill, with a pixel to spare on each side for its cut to whole pixels.
    auto clampPixel = [](float v) {
        return static_cast<int>(std::clamp(std::floor(v), -kFarOut, kFarOut));
    };
    SDL_Rect bounds{clampPixel(minX) - 1, clampPixel(minY) - 1, 0, 0};
    bounds.w = clampPixel(maxX) + 2 - bounds.x;
    bounds.h = clampPixel(maxY) + 2 - bounds.y;
    op.rect = Intersection(bounds, objectClip_);
    if (Empty(op.rect)) return;
    op.firstVertex = static_cast<int>(listed_.vertices.size());
    op.vertexCount = static_cast<int>(vertices.size());
    op.firstIndex = static_cast<int>(listed_.indices.size());
    op.indexCount = static_cast<int>(indices.size());
    listed_.vertices.insert(listed_.vertices.end(), vertices.begin(), vertices.end());
    listed_.indices.insert(listed_.indices.end(), indices.begin(), indices.end());
    AddOp(op, look);
}

void Renderer::Paint(const SDL_Rect& area) {
    const Frame& f = listed_;
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &area);
    // The canvas itself: a soft background under scenes that leave parts of it bare.
    CanvasView view = CanvasView::Fit(f.canvas, f.area);
    SDL_FRect canvas{view.offsetX, view.offsetY, f.canvas.x * view.scale, f.canvas.y * view.scale};
    SDL_SetRenderDrawColor(renderer_, 250, 246, 236, 255);
    SDL_RenderFillRectF(renderer_, &canvas);
    for (const Item& item : f.items) {
        if (Empty(Intersection(item.box, area))) continue;
        for (int i = item.firstOp; i < item.firstOp + item.opCount; ++i) {
            const Op& op = f.ops[static_cast<std::size_t>(i)];
            switch (op.kind) {
                case Op::Kind::Fill:
                    SDL_SetRenderDrawBlendMode(
                        renderer_, op.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b,
                                           op.color.a);
                    SDL_RenderFillRect(renderer_, &op.rect);
                    break;
                case Op::Kind::Copy:
                    // Blending an opaque copy gives its own pixels: they are copied, far faster.
                    SDL_SetTextureBlendMode(op.texture,
                                            op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetTextureAlphaMod(op.texture, op.color.a);  // the tint is in the form
                    SDL_RenderCopy(renderer_, op.texture, nullptr, &op.rect);
                    break;
                case Op::Kind::Triangles: {
                    // Triangles are cut to their box, which the canvas and the objects that
                    // clip them cut.
                    const SDL_Rect cut = Intersection(area, op.rect);
                    SDL_RenderSetClipRect(renderer_, &cut);
                    SDL_RenderGeometry(
                        renderer_, op.texture,
                        &f.vertices[static_cast<std::size_t>(op.firstVertex)], op.vertexCount,
                        &f.indices[static_cast<std::size_t>(op.firstIndex)], op.indexCount);
                    SDL_RenderSetClipRect(renderer_, &area);
                    break;
                }
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::ListImage(core::Object& o, const core::Image& image, SDL_Color tint,
                         const CanvasView& view) {
    Source* picture = image.picture ? PictureOf(image.picture.key) : nullptr;
    if (image.picture && !picture) return;  // a picture that cannot be read is left out
    core::Affine m = o.WorldTransform();
    core::Vec2 size = o.Size();
    const auto& pivot = o.Rect().pivot;
    core::Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    core::Vec2 hi = lo + size;
    int pictureWidth = picture ? picture->pixels->w : 0,
        pictureHeight = picture ? picture->pixels->h : 0;
    if (picture && image.preserveAspect && pictureHeight > 0 && size.y > 0) {
        float aspect = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
        core::Vec2 mid = (lo + hi) * 0.5f;
        core::Vec2 fit = size.x / size.y > aspect ? core::Vec2{size.y * aspect, size.y}
                                                  : core::Vec2{size.x, size.x / aspect};
        lo = mid - fit * 0.5f;
        hi = mid + fit * 0.5f;
    }
    if (image.type == core::ImageType::Filled) {
        float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (!(fill > 0.0f)) return;  // nothing to fill, or not a number
        if (image.fillMethod == core::FillMethod::Radial360) {
            if (tint.a == 0) return;
            // A form of the picture's pixels inside the sweep, from the top, clockwise as a
            // clock's hand sweeps (or the other way round); out of reach of whole pixels, a fan
            // of triangles from the centre.
            int sweep = static_cast<int>(std::lround(fill * kWholeTurn));
            if (sweep >= kWholeTurn) {
                Quad(picture, m, view, lo, hi, {0, 0}, {1, 1}, tint);
                return;
            }
            if (sweep == 0) return;
            if (Quad(picture, m, view, lo, hi, {0, 0}, {1, 1}, tint, sweep, image.fillClockwise)) {
                return;
            }
            core::Vec2 mid = (lo + hi) * 0.5f;
            core::Vec2 half = (hi - lo) * 0.5f;
            int steps = std::max(2, static_cast<int>(std::ceil(fill * 64)));
            std::vector<SDL_Vertex> verts;
            auto vertex = [&](core::Vec2 local) {
                SDL_Vertex v;
                v.position = view.ToScreen(m.Apply(local));
                v.color = tint;
                v.tex_coord = {(local.x - lo.x) / (hi.x - lo.x),
                               1.0f - (local.y - lo.y) / (hi.y - lo.y)};
                return v;
            };
            verts.push_back(vertex(mid));
            for (int i = 0; i <= steps; ++i) {
                float turned = static_cast<float>(2 * std::numbers::pi * fill * i / steps);
                float a = static_cast<float>(std::numbers::pi / 2) +
                          (image.fillClockwise ? -turned : turned);
                // Out to the rect's edge along the ray, so corners fill too.
                float cx = std::cos(a), cy = std::sin(a);
                float k = 1.0f / std::max(std::fabs(cx), std::fabs(cy));
                verts.push_back(vertex({mid.x + cx * k * half.x, mid.y + cy * k * half.y}));
            }
            std::vector<int> indices;
            for (int i = 1; i <= steps; ++i) {
                indices.insert(indices.end(), {0, i, i + 1});
            }
            Triangles(picture, std::move(verts), std::move(indices));
            return;
        }
        SDL_FPoint uvLo{0, 0}, uvHi{1, 1};
        if (image.fillMethod == core::FillMethod::Horizontal) {
            float cut = lo.x + (hi.x - lo.x) * fill;
            if (image.fillOrigin == 1) {
                lo.x = hi.x - (hi.x - lo.x) * fill;
                uvLo.x = 1.0f - fill;
            } else {
                hi.x = cut;
                uvHi.x = fill;
            }
        } else {
            if (image.fillOrigin == 1) {
                lo.y = hi.y - (hi.y - lo.y) * fill;
                uvHi.y = fill;
            } else {
                hi.y = lo.y + (hi.y - lo.y) * fill;
                uvLo.y = 1.0f - fill;
            }
        }
        Quad(picture, m, view, lo, hi, uvLo, uvHi, tint);
        return;
    }
    float border = image.sliceBorder;
    if (picture && border > 0 && pictureWidth > 2 * border && pictureHeight > 2 * border) {
        // Nine slices: corners keep their size, edges and middle stretch.
        float bx = std::min(border, (hi.x - lo.x) / 2), by = std::min(border, (hi.y - lo.y) / 2);
        float xs[4] = {lo.x, lo.x + bx, hi.x - bx, hi.x};
        float ys[4] = {lo.y, lo.y + by, hi.y - by, hi.y};
        float us[4] = {0, border / pictureWidth, 1 - border / pictureWidth, 1};
        float vs[4] = {1, 1 - border / pictureHeight, border / pictureHeight, 0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Only the outline fades when turned: slices meet without a seam.
                unsigned soft = (c == 0 ? kEdgeLeft : 0) | (c == 2 ? kEdgeRight : 0) |
                                (r == 0 ? kEdgeBottom : 0) | (r == 2 ? kEdgeTop : 0);
                Quad(picture, m, view, {xs[c], ys[r]}, {xs[c + 1], ys[r + 1]}, {us[c], vs[r + 1]},
                     {us[c + 1], vs[r]}, tint, kWholeTurn, true, soft);
            }
        }
        return;
    }
    Quad(picture, m, view, lo, hi, {0, 0}, {1, 1}, tint);
}

void Renderer::ListSelectionFrame(core::Object& o, const CanvasView& view) {
    core::Affine m = o.WorldTransform();
    core::Vec2 size = o.Size();
    const auto& pivot = o.Rect().pivot;
    core::Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    core::Vec2 hi = lo + size;
    // A bright band just outside the rect: seen on any background.
    float t = 5.0f, gap = 3.0f;
    SDL_Color gold{255, 193, 7, 255};
    lo = lo - core::Vec2{gap, gap};
    hi = hi + core::Vec2{gap, gap};
    Quad(nullptr, m, view, {lo.x - t, lo.y - t}, {hi.x + t, lo.y}, {0, 0}, {1, 1}, gold);
    Quad(nullptr, m, view, {lo.x - t, hi.y}, {hi.x + t, hi.y + t}, {0, 0}, {1, 1}, gold);
    Quad(nullptr, m, view, {lo.x - t, lo.y}, {lo.x, hi.y}, {0, 0}, {1, 1}, gold);
    Quad(nullptr, m, view, {hi.x, lo.y}, {hi.x + t, hi.y}, {0, 0}, {1, 1}, gold);
}

Renderer::Source Renderer::MakeSource(SDL_Surface* surface) {
    Source s;
    if (!surface) return s;
    if (surface->format->format != kFormat || SDL_MUSTLOCK(surface)) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kFormat, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return s;
    }
    s.pixels = surface;
    s.id = nextSourceId_++;
    return s;
}

SDL_Texture* Renderer::TextureFor(Source& source) {
    if (!source.texture && source.pixels) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, source.pixels);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        source.texture = t;
    }
    return source.texture;
}

Renderer::Form* Renderer::FormFor(const Source& source, const FormKey& key) {
    if (auto it = forms_.find(key); it != forms_.end()) {
        it->second.lastUsed = Now();
        return &it->second;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, key.shown.w,
                                       key.shown.h);
    if (!t) return nullptr;
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &out, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    if (key.turned) {
        const bool painted = PaintTurnedForm(source, key, static_cast<Uint32*>(out), pitch);
        SDL_UnlockTexture(t);
        if (!painted) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return &(forms_[key] = {t, Now(), false});
    }
    const SDL_Surface* src = source.pixels;
    std::vector<int> columns(static_cast<std::size_t>(key.shown.w));
    for (int i = 0; i < key.shown.w; ++i) {
        columns[static_cast<std::size_t>(i)] =
            SampledTexel(key.shown.x + i, key.width, key.s0, key.s1, src->w);
    }
    bool opaque = true;
    // A radial fill keeps the pixels whose centre lies inside the sweep, as seen from the
    // middle of the rectangle with its sides scaled to a square, the sweep from straight up.
    const bool radial = key.sweep < kWholeTurn;
    const double turn = 2 * std::numbers::pi * key.sweep / kWholeTurn;
    const double dx = std::sin(turn), dy = std::cos(turn);
    const bool sweepPastHalf = key.sweep * 2 >= kWholeTurn;
    auto inSweep = [&](int x, int y) {
        double px = static_cast<double>(2 * x + 1 - key.width) / key.width;
        double py = static_cast<double>(key.height - 2 * y - 1) / key.height;
        if (!key.clockwise) px = -px;
        // The half of the turn a direction lies in, then its order within that half.
        bool pastHalf = !(px > 0 || (px == 0 && py > 0));
        if (pastHalf != sweepPastHalf) return !pastHalf;
        return px * dy - py * dx < 0;
    };
    for (int j = 0; j < key.shown.h; ++j) {
        int row = SampledTexel(key.shown.y + j, key.height, key.t0, key.t1, src->h);
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                         row * src->pitch);
        auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + j * pitch);
        Uint32 alpha = 0xFF000000;
        for (int i = 0; i < key.shown.w; ++i) {
            Uint32 texel = Tinted(in[columns[static_cast<std::size_t>(i)]], key.tint);
            if (radial && !inSweep(key.shown.x + i, key.shown.y + j)) texel = 0;
            line[i] = texel;
            alpha &= texel;
        }
        opaque = opaque && alpha == 0xFF000000;
    }
    SDL_UnlockTexture(t);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return &(forms_[key] = {t, Now(), opaque});
}

bool Renderer::PaintTurnedForm(const Source& source, const FormKey& key, Uint32* out,
                               int pitch) const {
    const SDL_Surface* src = source.pixels;
    auto corner = [&](int i) {
        return std::array<double, 2>{key.corners[static_cast<std::size_t>(2 * i)] / 8.0,
                                     key.corners[static_cast<std::size_t>(2 * i + 1)] / 8.0};
    };
    const auto c0 = corner(0), c1 = corner(1), c3 = corner(3);
    // Along the rectangle's width (a) and up its height (b), as output vectors.
    const double ax = c1[0] - c0[0], ay = c1[1] - c0[1];
    const double bx = c3[0] - c0[0], by = c3[1] - c0[1];
    const double det = ax * by - ay * bx;
    const double widthPixels = std::hypot(ax, ay), heightPixels = std::hypot(bx, by);
    if (!(std::fabs(det) > 1e-9) || widthPixels <= 0 || heightPixels <= 0) return false;
    // How far apart, in output pixels, the two pairs of opposite edges are.
    const double across = std::fabs(det) / heightPixels, up = std::fabs(det) / widthPixels;
    // The texels shown: from s0 to s1 across, and from t1 (the bottom row of the part, as texture
    // rows run downwards) to t0 going up; never sampled outside them, so slices do not bleed.
    const double s0 = key.s0, s1 = key.s1, t0 = key.t0, t1 = key.t1;
    const int lastColumn = std::clamp(key.s1 - 1, 0, src->w - 1), firstColumn = std::clamp(key.s0, 0, lastColumn);
    const int lastRow = std::clamp(key.t1 - 1, 0, src->h - 1), firstRow = std::clamp(key.t0, 0, lastRow);
    const float tr = static_cast<float>(key.tint >> 16 & 0xFF) / 255.0f,
                tg = static_cast<float>(key.tint >> 8 & 0xFF) / 255.0f,
                tb = static_cast<float>(key.tint & 0xFF) / 255.0f;
    auto texel = [&](int x, int y) {
        x = std::clamp(x, firstColumn, lastColumn);
        y = std::clamp(y, firstRow, lastRow);
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                               y * src->pitch)[x];
    };
    // A radial fill keeps the points inside the sweep, seen from the rectangle's middle with its
    // sides scaled to a square, from straight up (as the upright form's pixels are kept).
    const bool radial = key.sweep < kWholeTurn;
    const double turn = 2 * std::numbers::pi * key.sweep / kWholeTurn;
    const double dx = std::sin(turn), dy = std::cos(turn);
    const bool sweepPastHalf = key.sweep * 2 >= kWholeTurn;
    auto inSweep = [&](double a, double b) {
        double px = 2 * a - 1, py = 2 * b - 1;
        if (!key.clockwise) px = -px;
        bool pastHalf = !(px > 0 || (px == 0 && py > 0));
        if (pastHalf != sweepPastHalf) return !pastHalf;
        return px * dy - py * dx < 0;
    };
    auto edge = [&](double distance, unsigned which) {
        if (key.softEdges & which) return std::clamp(distance + 0.5, 0.0, 1.0);
        return distance >= 0 ? 1.0 : 0.0;
    };
    // Across a row of pixels, a and b change by the same steps.
    const double stepA = by / det, stepB = -ay / det;
    // How far past each edge a pixel's centre may lie and still be drawn: half a pixel when the
    // edge is softened.
    const double aLo = key.softEdges & kEdgeLeft ? -0.5 / across : 0,
                 aHi = 1 + (key.softEdges & kEdgeRight ? 0.5 / across : 0),
                 bLo = key.softEdges & kEdgeBottom ? -0.5 / up : 0,
                 bHi = 1 + (key.softEdges & kEdgeTop ? 0.5 / up : 0);
    // The pixels of a row whose value v + i * step lies in [lo, hi], a pixel to spare each side;
    // the test of each pixel below is the exact one.
    auto span = [](double v, double step, double lo, double hi, int& first, int& last) {
        if (step == 0) {
            if (v < lo || v > hi) last = -1;
            return;
        }
        double i0 = (lo - v) / step, i1 = (hi - v) / step;
        if (i0 > i1) std::swap(i0, i1);
        first = std::max(first, static_cast<int>(std::max(-1.0, std::floor(i0) - 1)));
        last = std::min(last, static_cast<int>(std::min(1e9, std::ceil(i1) + 1)));
    };
    const float texelsAcross = static_cast<float>(s1 - s0), texelsUp = static_cast<float>(t0 - t1);
    for (int j = 0; j < key.shown.h; ++j) {
        auto* line = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + j * pitch);
        const double qx = key.shown.x + 0.5 - c0[0], qy = key.shown.y + j + 0.5 - c0[1];
        const double rowA = (qx * by - qy * bx) / det, rowB = (ax * qy - ay * qx) / det;
        int first = 0, last = key.shown.w - 1;
        span(rowA, stepA, aLo, aHi, first, last);
        span(rowB, stepB, bLo, bHi, first, last);
        if (radial && !sweepPastHalf) {
            // Up to half a turn, the sweep is where two half planes meet: right of straight up
            // (as the hand turns) and short of the hand.
            const double sign = key.clockwise ? 1 : -1;
            const double px = sign * (2 * rowA - 1), pxStep = sign * 2 * stepA;
            const double py = 2 * rowB - 1, pyStep = 2 * stepB;
            span(px, pxStep, 0, 1e9, first, last);
            span(px * dy - py * dx, pxStep * dy - pyStep * dx, -1e9, 0, first, last);
        }
        first = std::max(first, 0);
        last = std::min(last, key.shown.w - 1);
        std::fill(line, line + key.shown.w, Uint32{0});
        for (int i = first; i <= last; ++i) {
            const double a = rowA + i * stepA, b = rowB + i * stepB;
            const double coverage = edge(a * across, kEdgeLeft) * edge((1 - a) * across, kEdgeRight) *
                                    edge(b * up, kEdgeBottom) * edge((1 - b) * up, kEdgeTop);
            if (coverage <= 0 || (radial && !inSweep(a, b))) continue;
            // Between the four texels around the point, weighted by their alpha, so that a clear
            // texel's colour does not darken an edge.
            const float sx = static_cast<float>(s0) + static_cast<float>(a) * texelsAcross - 0.5f,
                        sy = static_cast<float>(t1) + static_cast<float>(b) * texelsUp - 0.5f;
            const float floorX = std::floor(sx), floorY = std::floor(sy);
            const int x = static_cast<int>(floorX), y = static_cast<int>(floorY);
            const float fx = sx - floorX, fy = sy - floorY;
            const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const Uint32 around[4] = {texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1)};
            if (around[0] == around[1] && around[0] == around[2] && around[0] == around[3] &&
                coverage >= 1) {
                // Inside a patch of one colour (most of a flat drawing): that colour.
                line[i] = around[0] >> 24 == 0 ? 0 : Tinted(around[0], key.tint);
                continue;
            }
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const float alpha = static_cast<float>(around[k] >> 24) * weights[k];
                sum[0] += alpha;
                sum[1] += static_cast<float>(around[k] >> 16 & 0xFF) * alpha;
                sum[2] += static_cast<float>(around[k] >> 8 & 0xFF) * alpha;
                sum[3] += static_cast<float>(around[k] & 0xFF) * alpha;
            }
            if (sum[0] <= 0) continue;
            auto channel = [](float v) { return static_cast<Uint32>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            const float per = 1.0f / sum[0];
            line[i] = channel(sum[0] * static_cast<float>(coverage)) << 24 |
                      channel(sum[1] * per * tr) << 16 | channel(sum[2] * per * tg) << 8 |
                      channel(sum[3] * per * tb);
        }
    }
    return true;
}

Renderer::Source* Renderer::PictureOf(const std::string& key) {
    if (auto it = pictures_.find(key); it != pictures_.end())
        return it->second.pixels ? &it->second : nullptr;
    Source p;
    const auto* entry = engine_.GetResources().Find(core::AssetKind::Picture, key);
    if (entry && !entry->file.empty()) {
        std::string error;
        if (SDL_Surface* surface = LoadPng(entry->file.string(), error)) p = MakeSource(surface);
        if (!p.pixels) {
            engine_.GetLog().Warning("Picture \"" + key + "\" could not be read: " +
                                     (error.empty() ? std::string(SDL_GetError()) : error));
        }
    }
    auto& slot = pictures_[key] = p;
    return slot.pixels ? &slot : nullptr;
}

TTF_Font* Renderer::FaceFor(const std::string& key, int px) {
    FaceKey id{key, px};
    if (auto it = faces_.find(id); it != faces_.end()) return it->second;
    const auto* entry = engine_.GetResources().Find(core::AssetKind::Font, key);
    TTF_Font* font = entry ? TTF_OpenFont(entry->file.c_str(), px) : nullptr;
    if (!font && entry)
        engine_.GetLog().Warning("Font \"" + key + "\" could not be opened: " + TTF_GetError());
    faces_[id] = font;
    return font;
}

Renderer::TextEntry* Renderer::TextureOf(const core::Text& text, int px, int wrap) {
    int align = static_cast<int>(text.alignment) % 3;
    const std::string_view fontKey = text.font ? std::string_view(text.font.key) : "main";
    // A text short enough to draw whole is looked up as it is, without a copy.
    std::string cut;
    std::string_view drawn = text.text;
    if (DrawnBytes(text.text) != text.text.size()) drawn = cut = DrawnText(text.text);
    if (auto it = texts_.find(TextKeyView{fontKey, px, drawn, wrap, align}); it != texts_.end()) {
        it->second.lastUsed = Now();
        return &it->second;
    }
    TextKey key{std::string(fontKey), px, std::string(drawn), wrap, align};
    FaceKey face{key.font, px};
    TTF_Font* font = FaceFor(face.first, px);
    if (!font) return nullptr;
    // Glyphs the main font lacks (the CJK title) come from the fallback font.
    for (Uint32 cp : CodePoints(key.text)) {
        if (cp > 0x20 && !TTF_GlyphIsProvided32(font, cp)) {
            if (TTF_Font* fallback = FaceFor("fallback", px)) {
                font = fallback;
                face.first = "fallback";
            }
            break;
        }
    }
    TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                       static_cast<Uint32>(std::max(wrap, 1)));
    TextEntry entry{MakeSource(surface), face, Now()};
    if (!entry.source.pixels) return nullptr;
    return &(texts_[std::move(key)] = entry);
}

int Renderer::FittingSize(const core::Text& text, int px, int least, int wrap, int height) {
    if (least >= px) return px;
    const std::string_view fontKey = text.font ? std::string_view(text.font.key) : "main";
    FitKey key{std::string(fontKey), DrawnText(text.text), px, least, wrap, height,
               static_cast<int>(text.alignment) % 3};
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    // Steps of about a twelfth: a handful of layouts the first time a text is shown, none after.
    int size = px;
    while (size > least) {
        const TextEntry* t = TextureOf(text, size, wrap);
        if (!t || (t->source.pixels->h <= height && t->source.pixels->w <= wrap)) break;
        size = std::max(least, size - std::max(1, size / 12));
    }
    if (fits_.size() >= kFitsKept) fits_.clear();
    fits_.emplace(std::move(key), size);
    return size;
}

void Renderer::ListText(core::Object& o, const core::Text& text, const CanvasView& view) {
    core::Vec2 size = o.Size();
    // A label is laid out at its unscaled size and its texture scaled with the object, so a
    // zoom or a pulse renders its text once, not at every size it passes: shrunk from the
    // unscaled texture, and grown from one made for the next half step up (1.5, 2...).
    float grown = o.LossyScale().y;
    float renderScale = grown > 1.0f && std::isfinite(grown) ? std::ceil(grown * 2.0f) / 2.0f : 1.0f;
    float pixelsPerUnit = view.scale * renderScale;
    int px = std::max(1, static_cast<int>(std::lround(text.fontSize * pixelsPerUnit)));
    int wrap = std::max(1, static_cast<int>(std::lround(size.x * pixelsPerUnit)));
    if (text.bestFit) {
        const int least = std::max(1, static_cast<int>(std::lround(text.minFontSize * pixelsPerUnit)));
        px = FittingSize(text, px, least, wrap, static_cast<int>(std::lround(size.y * pixelsPerUnit)));
    }
    TextEntry* t = TextureOf(text, px, wrap);
    if (!t) return;
    listed_.texts.push_back(t);
    // The texture's size back in local units, placed in the rect by the alignment.
    float w = static_cast<float>(t->source.pixels->w) / pixelsPerUnit;
    float h = static_cast<float>(t->source.pixels->h) / pixelsPerUnit;
    const auto& pivot = o.Rect().pivot;
    core::Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    core::Vec2 hi = lo + size;
    int column = static_cast<int>(text.alignment) % 3;
    int row = static_cast<int>(text.alignment) / 3;
    float x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - w) / 2 : hi.x - w;
    float y = row == 0 ? hi.y - h : row == 1 ? (lo.y + hi.y - h) / 2 : lo.y;
    Quad(&t->source, o.WorldTransform(), view, {x, y}, {x + w, y + h}, {0, 0}, {1, 1},
         ToSdl(text.color));
}

}  // namespace app
