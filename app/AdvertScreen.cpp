// The adverts on the window: where they go, their pictures, the input they take, their dump.
#include "app/AdvertScreen.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "app/Png.hpp"

namespace app {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The left and top edges belong to the rectangle, the right and bottom ones do not, so a point on
// the line where the canvas area ends and the banner's strip begins counts as the strip's alone.
bool Inside(const SDL_Rect& r, core::Vec2 p) {
    return p.x >= static_cast<float>(r.x) && p.x < static_cast<float>(r.x + r.w) && p.y >= static_cast<float>(r.y) &&
           p.y < static_cast<float>(r.y + r.h);
}

}  // namespace

SDL_Rect BannerStrip(int w, int h) {
    // In a 1280x720 window 0.09 * 720 = 64.8 rounds to 65, so the strip starts at y 655.
    const int height = std::clamp(Round(0.09 * std::min(w, h)), 40, 90);
    return {0, h - height, w, height};
}

SDL_Rect CloseControl(int w, int h) {
    const int smaller = std::min(w, h);
    // For 1280x720: height 79 (from 79.2), width 190 (from 189.6), margin 18, which gives the
    // rectangle {1072, 18, 190, 79}. Drawing, taps and the dump all take it from here, so what is
    // drawn is what can be tapped.
    const int height = std::clamp(Round(0.11 * smaller), 48, 120);
    const int width = Round(height * 2.4);
    const int margin = std::clamp(Round(0.025 * smaller), 8, 40);
    return {w - margin - width, margin, width, height};
}

SDL_Rect CanvasAreaOf(int w, int h, bool bannerShown) {
    if (!bannerShown) return {0, 0, w, h};
    // The strip is at least 40 pixels high, so in a lower window its y is negative; the canvas
    // still gets one row, and the view is never fitted into an empty area.
    return {0, 0, w, std::max(1, BannerStrip(w, h).y)};
}

namespace {

constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

// Clamped before scaling, since a value outside 0 to 1 would wrap round in eight bits. 0.5 becomes
// 127.5 and rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(const core::Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), 255}; }

void Fill(SDL_Surface* s, const SDL_Rect& r, const core::Color& c) {
    // SDL_FillRect overwrites rather than blends, so the filled area ends up opaque whatever was
    // there.
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Channel(c.r), Channel(c.g), Channel(c.b), 255));
}

// A picture (ARGB8888) at another size: each pixel the average of the texels it covers when
// shrinking, the texels around its centre when growing, weighted by their alpha so that clear
// texels lend no colour to the edges.
SDL_Surface* Resized(const SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat);
    if (!out) return nullptr;
    const int sw = src->w, sh = src->h;
    auto texel = [&](int x, int y) {
        // The pitch is in bytes and may include padding, so it, not the width, gives the step
        // between rows. Reading whole Uint32 texels needs a source in kFormat, which Picture()
        // sees to by converting.
        return static_cast<const Uint32*>(src->pixels)[static_cast<std::size_t>(y) * (src->pitch / 4) + x];
    };
    // Source texels per output pixel along each axis: above 1 the picture shrinks, below 1 it
    // grows.
    const double fx = static_cast<double>(sw) / w, fy = static_cast<double>(sh) / h;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};  // alpha-weighted r, g, b; and alpha
            double weights = 0;
            auto add = [&](int tx, int ty, double weight) {
                // Coordinates beyond the edge repeat the border texel, which the growing branch
                // relies on when it asks for texel -1 or one past the last.
                Uint32 t = texel(std::clamp(tx, 0, sw - 1), std::clamp(ty, 0, sh - 1));
                double a = (t >> 24) / 255.0 * weight;
                sum[0] += (t >> 16 & 0xFF) * a;
                sum[1] += (t >> 8 & 0xFF) * a;
                sum[2] += (t & 0xFF) * a;
                sum[3] += a;
                weights += weight;
            };
            // One shrinking axis is enough to average by area on both. At an unchanged size both
            // factors are 1 and the other branch runs, where each pixel falls exactly on its own
            // texel and is copied.
            if (fx > 1.0 || fy > 1.0) {
                // The span of source texels under this pixel. From 3 texels to 2 pixels the factor
                // is 1.5: pixel 0 spans 0 to 1.5 and takes texel 0 with weight 1 and texel 1 with
                // weight 0.5.
                const double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
                // From the first texel touched to the last one partly covered; the bound by the
                // source height keeps a rounding error in y1 from reaching a row too far.
                for (int ty = static_cast<int>(y0); ty < std::min(sh, static_cast<int>(std::ceil(y1))); ++ty) {
                    double wy = std::min<double>(ty + 1, y1) - std::max<double>(ty, y0);
                    for (int tx = static_cast<int>(x0); tx < std::min(sw, static_cast<int>(std::ceil(x1))); ++tx) {
                        double wx = std::min<double>(tx + 1, x1) - std::max<double>(tx, x0);
                        if (wx > 0 && wy > 0) add(tx, ty, wx * wy);
                    }
                }
            } else {
                // Maps pixel centre to texel centre. From 2 texels to 4 pixels, pixel 0 lands at
                // 0.5 * 0.5 - 0.5 = -0.25, a quarter texel left of texel 0's centre.
                const double cx = (x + 0.5) * fx - 0.5, cy = (y + 0.5) * fy - 0.5;
                // Floor, not a plain cast: -0.25 has to give texel -1 with a fraction of 0.75,
                // where a cast would give 0 and a negative weight.
                const int tx = static_cast<int>(std::floor(cx)), ty = static_cast<int>(std::floor(cy));
                const double ax = cx - tx, ay = cy - ty;
                add(tx, ty, (1 - ax) * (1 - ay));
                add(tx + 1, ty, ax * (1 - ay));
                add(tx, ty + 1, (1 - ax) * ay);
                add(tx + 1, ty + 1, ax * ay);
            }
            Uint32 pixel = 0;
            // A pixel that covers only clear texels stays 0, which also avoids dividing by a zero
            // alpha sum.
            if (sum[3] > 0 && weights > 0) {
                auto c = [&](double v) { return static_cast<Uint32>(std::clamp(std::lround(v), 0L, 255L)); };
                // Alpha is averaged over the full weight, colour only over the alpha. Half opaque
                // red and half clear gives alpha 128 with red still 255, not a darkened red.
                pixel = c(sum[3] / weights * 255.0) << 24 | c(sum[0] / sum[3]) << 16 | c(sum[1] / sum[3]) << 8 |
                        c(sum[2] / sum[3]);
            }
            row[x] = pixel;
        }
    }
    return out;
}

// Draws a picture as large as fits the box, aspect kept, centred in it.
void DrawPicture(SDL_Surface* dst, const SDL_Surface* picture, const SDL_Rect& box) {
    if (!picture || box.w <= 0 || box.h <= 0 || picture->w <= 0 || picture->h <= 0) return;
    const double k = std::min(static_cast<double>(box.w) / picture->w, static_cast<double>(box.h) / picture->h);
    // A very flat picture can round to nothing on one side: 1000x2 in a box of 65 gives a height
    // of 0.13, which is raised to 1.
    const int w = std::max(1, Round(picture->w * k)), h = std::max(1, Round(picture->h * k));
    SDL_Surface* sized = Resized(picture, w, h);
    if (!sized) return;
    // Blending lets the advert's background show through the picture's clear parts.
    SDL_SetSurfaceBlendMode(sized, SDL_BLENDMODE_BLEND);
    SDL_Rect at{box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    SDL_BlitSurface(sized, nullptr, dst, &at);
    SDL_FreeSurface(sized);
}

// A font of the content ("main", "bold"), opened once per picture composed.
class Face {
public:
    Face(const core::Resources& resources, const char* key) {
        // With no such font, or one that does not open, font_ stays null and Line() returns
        // nothing, so the advert is composed without that text. The 32 is only a starting size;
        // Line() sets its own for each text.
        const auto* entry = resources.Find(core::AssetKind::Font, key);
        if (entry) font_ = TTF_OpenFont(entry->file.c_str(), 32);
    }
    ~Face() {
        if (font_) TTF_CloseFont(font_);
    }
    // Two copies would close the same font twice.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // The text laid out on one line, at `pixels` or smaller until it fits `width`; none when
    // the font could not be opened.
    SDL_Surface* Line(const std::string& text, int pixels, int width, SDL_Color color) {
        // The caller owns the surface returned; the compose methods put it straight into a Line,
        // which frees it.
        if (!font_ || text.empty()) return nullptr;
        int px = std::max(6, pixels);
        for (;;) {
            int w = 0, h = 0;
            if (TTF_SetFontSize(font_, px) != 0 || TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) return nullptr;
            if (w <= width || px <= 6) break;
            // Shrinks in proportion to the overrun, and by at least one pixel so that the loop
            // ends: a text 300 wide at 22 px that has 240 to fit tries 17 next. At 6 px it stops,
            // even if the text is still too wide.
            px = std::max(6, std::min(px - 1, static_cast<int>(px * static_cast<double>(width) / w)));
        }
        SDL_Surface* line = TTF_RenderUTF8_Blended(font_, text.c_str(), color);
        if (line) SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        return line;
    }
    bool Open() const { return font_ != nullptr; }

private:
    TTF_Font* font_ = nullptr;
};

struct LineFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Line = std::unique_ptr<SDL_Surface, LineFree>;

// A line that could not be made measures 0 by 0, so the layouts below close up around it without a
// special case.
int Width(const Line& l) { return l ? l->w : 0; }
int Height(const Line& l) { return l ? l->h : 0; }

void Blit(const Line& line, SDL_Surface* dst, int x, int y) {
    if (!line) return;
    SDL_Rect at{x, y, line->w, line->h};
    SDL_BlitSurface(line.get(), nullptr, dst, &at);
}

// A small box with a word in it, marking an advert as one, or the close control.
void Tag(SDL_Surface* dst, const SDL_Rect& box, const Line& word, const core::Color& fill) {
    Fill(dst, box, fill);
    // Without a word this draws nothing, and the filled box alone remains.
    Blit(word, dst, box.x + (box.w - Width(word)) / 2, box.y + (box.h - Height(word)) / 2);
}

}  // namespace

// The three references are kept, not copied, so the layer, the resources and the log must outlive
// the screen.
AdvertScreen::AdvertScreen(HouseAdverts& adverts, const core::Resources& resources, core::Log& log)
    : adverts_(adverts), resources_(resources), log_(log) {}

AdvertScreen::~AdvertScreen() = default;

void AdvertScreen::Refresh(int w, int h, core::Vec2 canvas) {
    // Nothing is taken again while the window, the canvas and the layer's version are all
    // unchanged, so calling this before every frame costs little.
    if (w == width_ && h == height_ && canvas == canvas_ && adverts_.Version() == look_.version) return;
    width_ = w;
    height_ = h;
    canvas_ = canvas;
    // From here Overlays() and the banner's part of Pointer() work from this copy, so they agree
    // on the banner even if the layer moves on before the next Refresh(). The area and then the
    // view are derived from it, in that order.
    look_ = adverts_.Current();
    area_ = CanvasAreaOf(w, h, look_.bannerAdvert >= 0);
    view_ = CanvasView::Fit(canvas, area_);
}

std::vector<Overlay> AdvertScreen::Overlays() {
    std::vector<Overlay> out;
    auto place = [&](Composed& composed, int advert, const SDL_Rect& rect, bool banner, std::uint64_t id) {
        const HouseAdvertSet* set = look_.set.get();
        if (!set || advert < 0 || advert >= static_cast<int>(set->adverts.size())) {
            // Nothing to show: the cached picture is dropped, which frees its pixels.
            composed = {};
            return;
        }
        // The set is compared by address and the advert by index, so the texts themselves are not
        // looked at. Missing pixels also count as a change, so a composition that failed is tried
        // again on the next call.
        if (composed.set != set || composed.advert != advert || composed.width != rect.w ||
            composed.height != rect.h || !composed.pixels) {
            const HouseAdvert& a = set->adverts[static_cast<std::size_t>(advert)];
            composed.pixels = banner ? ComposeBanner(*set, a, rect.w, rect.h) : ComposeInterstitial(*set, a, rect.w, rect.h);
            composed.set = set;
            composed.advert = advert;
            composed.width = rect.w;
            composed.height = rect.h;
            // One counter serves both overlays and only goes up, so recomposed pixels never carry
            // a version used before.
            composed.version = nextVersion_++;
        }
        // The overlay only borrows the pixels; they stay with the screen and last until a later
        // call recomposes or drops them.
        if (composed.pixels) out.push_back({id, composed.version, composed.pixels.get(), rect});
    };
    place(banner_, look_.bannerAdvert, BannerStrip(width_, height_), true, kBannerOverlay);
    // An index of -1 while the interstitial is hidden makes place() release its window-sized
    // picture. The banner is placed first, so the interstitial comes after it in the list.
    place(interstitial_, look_.interstitialShown ? look_.interstitialAdvert : -1, SDL_Rect{0, 0, width_, height_},
          false, kInterstitialOverlay);
    return out;
}

const SDL_Surface* AdvertScreen::Picture(const std::string& key) const {
    for (const auto& [k, s] : pictures_) {
        // A key that failed before is found too, with a null picture, so a bad file is read and
        // warned about only once.
        if (k == key) return s.get();
    }
    Surface pixels;
    const auto* entry = resources_.Find(core::AssetKind::Picture, key);
    std::string error;
    if (entry && !entry->file.empty()) {
        if (SDL_Surface* read = LoadPng(entry->file.string(), error)) {
            // Resized() reads texels as ARGB8888, so whatever layout the PNG came in is converted
            // here once.
            pixels.reset(SDL_ConvertSurfaceFormat(read, kFormat, 0));
            SDL_FreeSurface(read);
        }
    }
    if (!pixels) log_.Warning("House advert picture \"" + key + "\" could not be read" + (error.empty() ? "" : ": " + error));
    pictures_.emplace_back(key, std::move(pixels));
    // The pointer stays good when pictures_ grows: the vector moves its owning pointers, not the
    // surfaces they own.
    return pictures_.back().second.get();
}

AdvertScreen::Surface AdvertScreen::ComposeBanner(const HouseAdvertSet& set, const HouseAdvert& advert, int w,
                                                  int h) const {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat));
    if (!s) return s;
    Fill(s.get(), {0, 0, w, h}, advert.background);
    const int pad = std::max(4, h / 10);
    Face bold(resources_, "bold"), main(resources_, "main");
    const SDL_Color text = ToSdl(advert.textColor), back = ToSdl(advert.background);
    // The mark at the top right corner.
    Line label(main.Line(set.label, Round(h * 0.24), w / 4, back));
    const SDL_Rect tag{w - pad - Width(label) - pad, pad / 2, Width(label) + pad, Height(label)};
    if (label) Tag(s.get(), tag, label, advert.textColor);
    // The picture and the two lines beside it, centred where the mark leaves room.
    const int side = h - 2 * pad;
    // The width left for text: from the left pad, the picture and its gap up to one pad before the
    // mark. With h 65, pad is 6 and side 53, so without a mark in a 1280 wide strip it is 1280 - 6
    // - 65 = 1209.
    const int room = (label ? tag.x : w) - pad - (pad + side + pad);
    Line first(bold.Line(advert.text, Round(h * 0.34), room, text));
    Line second(main.Line(advert.line, Round(h * 0.25), room, text));
    const int group = side + pad + std::max(Width(first), Width(second));
    int x = (w - group) / 2;
    const int right = (label ? tag.x : w) - pad;
    // The group is centred on the whole strip first and moved left only if it would run into the
    // mark, but not past the left pad.
    if (x + group > right) x = std::max(pad, right - group);
    DrawPicture(s.get(), Picture(advert.picture.key), {x, pad, side, side});
    const int lines = Height(first) + Height(second);
    const int y = (h - lines) / 2;
    Blit(first, s.get(), x + side + pad, y);
    Blit(second, s.get(), x + side + pad, y + Height(first));
    return s;
}

AdvertScreen::Surface AdvertScreen::ComposeInterstitial(const HouseAdvertSet& set, const HouseAdvert& advert, int w,
                                                        int h) const {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat));
    if (!s) return s;
    Fill(s.get(), {0, 0, w, h}, advert.background);
    const int smaller = std::min(w, h);
    Face bold(resources_, "bold"), main(resources_, "main");
    const SDL_Color text = ToSdl(advert.textColor), back = ToSdl(advert.background);
    // The close control, and the mark at the top left.
    const SDL_Rect close = CloseControl(w, h);
    // The word keeps about a sixth of the control's height free on either side: at 190x79 it may
    // be 190 - 26 = 164 wide.
    Line closeWord(bold.Line(set.close, Round(close.h * 0.55), close.w - close.h / 3, back));
    Tag(s.get(), close, closeWord, advert.textColor);
    Line label(main.Line(set.label, Round(close.h * 0.34), close.x / 2, back));
    if (label) {
        const int pad = close.h / 6;
        // The control's top margin serves as both left and top margin here, so the mark and the
        // control line up along the top.
        Tag(s.get(), {close.y, close.y, Width(label) + 2 * pad, Height(label) + pad}, label, advert.textColor);
    }
    // The picture and the two lines under it, centred in what is left below the close control.
    const int top = close.y + close.h + close.y / 2, bottom = h - close.y;
    const int width = w * 9 / 10;
    Line first(bold.Line(advert.text, Round(smaller * 0.08), width, text));
    Line second(main.Line(advert.line, Round(smaller * 0.055), width, text));
    const int gap = Round(smaller * 0.04);
    // The lines are rendered first because the picture gets only the height they leave. In a very
    // low window that can fall to 0, and DrawPicture() then draws nothing.
    const int side = std::max(0, std::min({Round(smaller * 0.5), w * 8 / 10,
                                           bottom - top - gap - Height(first) - Height(second)}));
    const int block = side + gap + Height(first) + Height(second);
    // A block taller than the room starts at the top and runs over below, rather than climbing
    // into the close control.
    int y = top + std::max(0, (bottom - top - block) / 2);
    DrawPicture(s.get(), Picture(advert.picture.key), {(w - side) / 2, y, side, side});
    y += side + gap;
    Blit(first, s.get(), (w - Width(first)) / 2, y);
    Blit(second, s.get(), (w - Width(second)) / 2, y + Height(first));
    return s;
}

core::Vec2 AdvertScreen::ToCanvas(core::Vec2 p) const { return view_.ToCanvas(p.x, p.y); }

core::Vec2 AdvertScreen::ToWindow(core::Vec2 p) const {
    SDL_FPoint q = view_.ToScreen(p);
    return {q.x, q.y};
}

SceneWindow::Route AdvertScreen::Pointer(bool down, core::Vec2 p) {
    // Asked of the layer itself, not of the copy in look_, so an interstitial that has just opened
    // or closed counts at once, before the next Refresh().
    const bool shown = adverts_.InterstitialShown();
    const SDL_Rect close = CloseControl(width_, height_);
    if (down) {
        if (shown) {
            // A press elsewhere on the interstitial is remembered as taken, so sliding onto the
            // control before lifting does not close it.
            pressed_ = Inside(close, p) ? Pressed::Close : Pressed::Taken;
        } else if (look_.bannerAdvert >= 0 && Inside(BannerStrip(width_, height_), p)) {
            pressed_ = Pressed::Taken;  // a tap on the banner does nothing
        } else {
            pressed_ = Pressed::Scene;
        }
        return pressed_ == Pressed::Scene ? Route::Scene : Route::Taken;
    }
    // Read and cleared in one step, so a release ends the press and cannot be matched to it twice.
    const Pressed pressed = std::exchange(pressed_, Pressed::None);
    if (shown) {
        // Closing needs both the press and the release on the control; sliding off before lifting
        // cancels it.
        if (pressed == Pressed::Close && Inside(close, p)) adverts_.CloseInterstitial();
        // A press the scene had before the advert came ends without a click behind it.
        return pressed == Pressed::Scene ? Route::Released : Route::Taken;
    }
    // With no interstitial the release follows its press. If Escape closed the advert while a
    // finger was down on it, lifting the finger is still taken and does not reach the scene.
    return pressed == Pressed::Taken || pressed == Pressed::Close ? Route::Taken : Route::Scene;
}

bool AdvertScreen::Press(std::string_view name) {
    if (!adverts_.InterstitialShown()) return false;
    // Escape is the phone's back key too.
    if (name == "Escape" || name == "Cancel" || name == "AC Back") adverts_.CloseInterstitial();
    // The key that closes the interstitial is taken as well, so the scene does not also act on it
    // as its own back key.
    return true;
}

void AdvertScreen::AddToDump(core::Json& dump) const {
    // Read afresh rather than from look_, so the view is fitted again below for the banner as it
    // is now; the window and canvas sizes are still those of the last Refresh().
    const HouseAdverts::Look look = adverts_.Current();
    auto rect = [](const SDL_Rect& r) { return core::Json::array({r.x, r.y, r.w, r.h}); };
    // Rounds to three decimals, so 64.72222 is written as 64.722.
    auto pixels = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    const bool banner = look.bannerAdvert >= 0;
    const CanvasView view = CanvasView::Fit(canvas_, CanvasAreaOf(width_, height_, banner));
    dump["view"] = {pixels(view.offsetX), pixels(view.offsetY), pixels(canvas_.x * view.scale),
                    pixels(canvas_.y * view.scale)};
    auto advert = [&look](int index) -> const HouseAdvert* {
        // No set, or an index outside it, gives null, and the text, line and picture entries then
        // become JSON null.
        if (!look.set || index < 0 || index >= static_cast<int>(look.set->adverts.size())) return nullptr;
        return &look.set->adverts[static_cast<std::size_t>(index)];
    };
    static constexpr const char* kBannerStates[] = {"none", "loading", "shown", "failed"};
    core::Json b;
    // Picked by the numeric value of the banner's state, so the names must stay in the order of
    // that enum, with one for each of its values.
    b["state"] = kBannerStates[static_cast<int>(look.banner)];
    b["unit"] = look.bannerUnit.empty() ? core::Json() : core::Json(look.bannerUnit);
    const HouseAdvert* shown = advert(look.bannerAdvert);
    b["text"] = shown ? core::Json(shown->text) : core::Json();
    b["line"] = shown ? core::Json(shown->line) : core::Json();
    b["picture"] = shown ? core::Json(shown->picture.key) : core::Json();
    b["rect"] = banner ? rect(BannerStrip(width_, height_)) : core::Json();
    b["error"] = look.bannerError.empty() ? core::Json() : core::Json(look.bannerError);
    core::Json i;
    // The index counts only while the interstitial is shown, so an advert that has been closed
    // leaves no texts in the dump.
    const HouseAdvert* over = look.interstitialShown ? advert(look.interstitialAdvert) : nullptr;
    i["state"] = look.interstitialShown ? "shown" : "none";
    i["unit"] = look.interstitialShown ? core::Json(look.interstitialUnit) : core::Json();
    i["text"] = over ? core::Json(over->text) : core::Json();
    i["line"] = over ? core::Json(over->line) : core::Json();
    i["picture"] = over ? core::Json(over->picture.key) : core::Json();
    i["rect"] = look.interstitialShown ? rect({0, 0, width_, height_}) : core::Json();
    i["close"] = look.interstitialShown ? rect(CloseControl(width_, height_)) : core::Json();
    dump["adverts"] = {{"mode", AdvertModeName(look.mode)},
                       {"window", {width_, height_}},
                       {"banner", b},
                       {"interstitial", i},
                       {"loads", look.loads},
                       {"shows", look.shows},
                       {"closes", look.closes},
                       {"inFlight", adverts_.InFlight()}};
}

}  // namespace app
