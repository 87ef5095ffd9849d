// Drawing the scene tree.
#include "app/Renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/Limits.hpp"

namespace app {

namespace {

SDL_Color ToSdl(const core::Color& c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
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

void MixString(std::uint64_t& h, const std::string& s) { Mix(h, std::hash<std::string>{}(s)); }

void MixColor(std::uint64_t& h, const core::Color& c) {
    MixFloat(h, c.r);
    MixFloat(h, c.g);
    MixFloat(h, c.b);
    MixFloat(h, c.a);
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
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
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
    for (int back = 0; back < 3 && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80; ++back) {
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
    CanvasView v;
    v.canvasHeight = canvas.y;
    v.scale = std::min(static_cast<float>(w) / canvas.x, static_cast<float>(h) / canvas.y);
    v.offsetX = (static_cast<float>(w) - canvas.x * v.scale) / 2.0f;
    v.offsetY = (static_cast<float>(h) - canvas.y * v.scale) / 2.0f;
    return v;
}

Renderer::Renderer(SDL_Renderer* renderer, core::Engine& engine) : renderer_(renderer), engine_(engine) {
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    Uint32 pixel = 0xFFFFFFFF;
    SDL_UpdateTexture(white_, nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
    ReleaseSceneAssets();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    if (white_) SDL_DestroyTexture(white_);
}

void Renderer::ReleaseSceneAssets() {
    for (auto& [key, p] : pictures_) SDL_DestroyTexture(p.texture);
    pictures_.clear();
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    texts_.clear();
}

namespace {
// The selected control, when the scene shows the selection on it.
core::Object* ShownSelection(const core::Engine& engine) {
    core::Selection* selection = engine.CurrentSelection();
    return selection && selection->showSelection ? selection->Selected().Get() : nullptr;
}
}  // namespace

std::uint64_t Renderer::Fingerprint(int w, int h, core::ObjectRef pressed) const {
    std::uint64_t hash = 1469598103934665603ULL;
    Mix(hash, static_cast<std::uint64_t>(w) << 32 | static_cast<std::uint32_t>(h));
    MixFloat(hash, engine_.CanvasSize().x);
    MixFloat(hash, engine_.CanvasSize().y);
    core::Object* selected = ShownSelection(engine_);
    engine_.GetWorld().ForEach([&](core::Object& o) {
        if (!o.ActiveInHierarchy()) return;
        const auto* image = o.Get<core::Image>();
        const auto* text = o.Get<core::Text>();
        if (!image && !text) return;
        Mix(hash, o.Ref().Index());
        for (core::Vec2 c : o.WorldCorners()) {
            MixFloat(hash, c.x);
            MixFloat(hash, c.y);
        }
        if (image && image->enabled) {
            MixString(hash, image->picture.key);
            MixColor(hash, image->color);
            Mix(hash, static_cast<std::uint64_t>(image->type) * 31 + static_cast<std::uint64_t>(image->fillMethod));
            MixFloat(hash, image->fillAmount);
            Mix(hash, static_cast<std::uint64_t>(image->fillOrigin));
            Mix(hash, image->fillClockwise ? 1u : 0u);
            MixFloat(hash, image->sliceBorder);
        }
        if (text && text->enabled) {
            // What is drawn of it, so that a very long text costs no more than a short one.
            std::size_t drawn = DrawnBytes(text->text);
            Mix(hash, std::hash<std::string_view>{}(std::string_view(text->text).substr(0, drawn)));
            Mix(hash, drawn < text->text.size() ? 1u : 0u);
            MixColor(hash, text->color);
            MixFloat(hash, text->fontSize);
            Mix(hash, static_cast<std::uint64_t>(text->alignment));
        }
        if (const auto* b = o.Get<core::Button>()) {
            Mix(hash, (b->CanBeClicked() ? 1u : 0u) | (&o == selected ? 2u : 0u) |
                          (pressed.Get() == &o ? 4u : 0u));
        }
    });
    return hash;
}

void Renderer::Draw(int w, int h, core::ObjectRef pressed) {
    ++frame_;
    CanvasView view = CanvasView::Fit(engine_.CanvasSize(), w, h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // The canvas itself: a soft background under scenes that leave parts of it bare.
    SDL_FRect canvas{view.offsetX, view.offsetY, engine_.CanvasSize().x * view.scale,
                     engine_.CanvasSize().y * view.scale};
    SDL_SetRenderDrawColor(renderer_, 250, 246, 236, 255);
    SDL_RenderFillRectF(renderer_, &canvas);
    core::Object* selected = ShownSelection(engine_);
    engine_.GetWorld().ForEach([&](core::Object& o) {
        if (o.ActiveInHierarchy() && !o.IsBeingRemoved()) DrawObject(o, view, pressed, selected);
    });
    // Text textures not used for a while go, so a counting score does not pile them up.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::DrawObject(core::Object& o, const CanvasView& view, core::ObjectRef pressed,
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
        DrawImage(o, *image, tint, view);
    }
    if (button && selected && button->CanBeClicked()) DrawSelectionFrame(o, view);
    if (const core::Slider* slider = o.Get<core::Slider>(); slider && selected && slider->CanBeUsed()) {
        DrawSelectionFrame(o, view);
    }
    if (const core::Text* text = o.Get<core::Text>(); text && text->enabled && !text->text.empty()) {
        DrawText(o, *text, view);
    }
}

void Renderer::Quad(SDL_Texture* texture, const core::Affine& m, const CanvasView& view, core::Vec2 lo,
                    core::Vec2 hi, SDL_FPoint uvLo, SDL_FPoint uvHi, SDL_Color color) {
    core::Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    // Texture rows run downwards while local y runs upwards.
    SDL_FPoint uv[4] = {{uvLo.x, uvHi.y}, {uvHi.x, uvHi.y}, {uvHi.x, uvLo.y}, {uvLo.x, uvLo.y}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = view.ToScreen(m.Apply(corners[i]));
        v[i].color = color;
        v[i].tex_coord = uv[i];
    }
    int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

void Renderer::DrawImage(core::Object& o, const core::Image& image, SDL_Color tint, const CanvasView& view) {
    const Picture* picture = image.picture ? PictureOf(image.picture.key) : nullptr;
    if (image.picture && !picture) return;  // a picture that cannot be read is left out
    SDL_Texture* texture = picture ? picture->texture : white_;
    core::Affine m = o.WorldTransform();
    core::Vec2 size = o.Size();
    const auto& pivot = o.Rect().pivot;
    core::Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    core::Vec2 hi = lo + size;
    if (picture && image.preserveAspect && picture->height > 0 && size.y > 0) {
        float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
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
            // A fan from the centre, from the top, clockwise as a clock's hand sweeps (or the
            // other way round).
            core::Vec2 mid = (lo + hi) * 0.5f;
            core::Vec2 half = (hi - lo) * 0.5f;
            int steps = std::max(2, static_cast<int>(std::ceil(fill * 64)));
            std::vector<SDL_Vertex> verts;
            auto vertex = [&](core::Vec2 local) {
                SDL_Vertex v;
                v.position = view.ToScreen(m.Apply(local));
                v.color = tint;
                v.tex_coord = {(local.x - lo.x) / (hi.x - lo.x), 1.0f - (local.y - lo.y) / (hi.y - lo.y)};
                return v;
            };
            verts.push_back(vertex(mid));
            for (int i = 0; i <= steps; ++i) {
                float sweep = static_cast<float>(2 * std::numbers::pi * fill * i / steps);
                float a = static_cast<float>(std::numbers::pi / 2) + (image.fillClockwise ? -sweep : sweep);
                // Out to the rect's edge along the ray, so corners fill too.
                float cx = std::cos(a), cy = std::sin(a);
                float k = 1.0f / std::max(std::fabs(cx), std::fabs(cy));
                verts.push_back(vertex({mid.x + cx * k * half.x, mid.y + cy * k * half.y}));
            }
            std::vector<int> indices;
            for (int i = 1; i <= steps; ++i) {
                indices.insert(indices.end(), {0, i, i + 1});
            }
            SDL_RenderGeometry(renderer_, texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                               static_cast<int>(indices.size()));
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
        Quad(texture, m, view, lo, hi, uvLo, uvHi, tint);
        return;
    }
    float border = image.sliceBorder;
    if (picture && border > 0 && picture->width > 2 * border && picture->height > 2 * border) {
        // Nine slices: corners keep their size, edges and middle stretch.
        float bx = std::min(border, (hi.x - lo.x) / 2), by = std::min(border, (hi.y - lo.y) / 2);
        float xs[4] = {lo.x, lo.x + bx, hi.x - bx, hi.x};
        float ys[4] = {lo.y, lo.y + by, hi.y - by, hi.y};
        float us[4] = {0, border / picture->width, 1 - border / picture->width, 1};
        float vs[4] = {1, 1 - border / picture->height, border / picture->height, 0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                Quad(texture, m, view, {xs[c], ys[r]}, {xs[c + 1], ys[r + 1]}, {us[c], vs[r + 1]},
                     {us[c + 1], vs[r]}, tint);
            }
        }
        return;
    }
    Quad(texture, m, view, lo, hi, {0, 0}, {1, 1}, tint);
}

void Renderer::DrawSelectionFrame(core::Object& o, const CanvasView& view) {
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
    Quad(white_, m, view, {lo.x - t, lo.y - t}, {hi.x + t, lo.y}, {0, 0}, {1, 1}, gold);
    Quad(white_, m, view, {lo.x - t, hi.y}, {hi.x + t, hi.y + t}, {0, 0}, {1, 1}, gold);
    Quad(white_, m, view, {lo.x - t, lo.y}, {lo.x, hi.y}, {0, 0}, {1, 1}, gold);
    Quad(white_, m, view, {hi.x, lo.y}, {hi.x + t, hi.y}, {0, 0}, {1, 1}, gold);
}

const Renderer::Picture* Renderer::PictureOf(const std::string& key) {
    if (auto it = pictures_.find(key); it != pictures_.end()) return it->second.texture ? &it->second : nullptr;
    Picture p;
    const auto* entry = engine_.GetResources().Find(core::AssetKind::Picture, key);
    if (entry && !entry->file.empty()) {
        SDL_Surface* surface = IMG_Load(entry->file.c_str());
        if (surface) {
            p.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            p.width = surface->w;
            p.height = surface->h;
            SDL_FreeSurface(surface);
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        } else {
            engine_.GetLog().Warning("Picture \"" + key + "\" could not be read: " + IMG_GetError());
        }
    }
    auto& slot = pictures_[key] = p;
    return slot.texture ? &slot : nullptr;
}

TTF_Font* Renderer::FontFor(const std::string& key, int px) {
    auto id = std::make_pair(key, px);
    if (auto it = fonts_.find(id); it != fonts_.end()) return it->second;
    const auto* entry = engine_.GetResources().Find(core::AssetKind::Font, key);
    TTF_Font* font = entry ? TTF_OpenFont(entry->file.c_str(), px) : nullptr;
    if (!font && entry) engine_.GetLog().Warning("Font \"" + key + "\" could not be opened: " + TTF_GetError());
    fonts_[id] = font;
    return font;
}

std::string Renderer::FontKeyFor(const core::Text& text) const {
    return text.font ? text.font.key : std::string("main");
}

const Renderer::TextTexture* Renderer::TextureOf(const core::Text& text, int px, int wrap) {
    std::string fontKey = FontKeyFor(text);
    TTF_Font* font = FontFor(fontKey, px);
    if (!font) return nullptr;
    std::string drawn = DrawnText(text.text);
    // Glyphs the main font lacks (the CJK title) come from the fallback font.
    for (Uint32 cp : CodePoints(drawn)) {
        if (cp > 0x20 && !TTF_GlyphIsProvided32(font, cp)) {
            if (TTF_Font* fallback = FontFor("fallback", px)) {
                font = fallback;
                fontKey = "fallback";
            }
            break;
        }
    }
    int align = static_cast<int>(text.alignment) % 3;
    TextKey key{fontKey, px, std::move(drawn), wrap, align};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_SetFontWrappedAlign(font, align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                       static_cast<Uint32>(std::max(wrap, 1)));
    if (!surface) return nullptr;
    TextTexture t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.lastUsed = frame_;
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    return &(texts_[key] = t);
}

void Renderer::DrawText(core::Object& o, const core::Text& text, const CanvasView& view) {
    core::Vec2 size = o.Size();
    core::Vec2 scale = o.LossyScale();
    float pixelsPerUnit = view.scale * std::max(scale.y, 0.01f);
    int px = std::max(1, static_cast<int>(std::lround(text.fontSize * pixelsPerUnit)));
    int wrap = std::max(1, static_cast<int>(std::lround(size.x * view.scale * std::max(scale.x, 0.01f))));
    const TextTexture* t = TextureOf(text, px, wrap);
    if (!t || !t->texture) return;
    // The texture's size back in local units, placed in the rect by the alignment.
    float w = t->width / (view.scale * std::max(scale.x, 0.01f));
    float h = t->height / pixelsPerUnit;
    const auto& pivot = o.Rect().pivot;
    core::Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    core::Vec2 hi = lo + size;
    int column = static_cast<int>(text.alignment) % 3;
    int row = static_cast<int>(text.alignment) / 3;
    float x = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - w) / 2 : hi.x - w;
    float y = row == 0 ? hi.y - h : row == 1 ? (lo.y + hi.y - h) / 2 : lo.y;
    Quad(t->texture, o.WorldTransform(), view, {x, y}, {x + w, y + h}, {0, 0}, {1, 1}, ToSdl(text.color));
}

}  // namespace app
