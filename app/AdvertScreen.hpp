// The adverts of the house advert layer as the window shows them. The banner has a strip of its
// own at the bottom of the window while it is shown, and the canvas is fitted into the rest, so
// the banner covers nothing of any scene; the interstitial covers the whole window, banner
// included, with its close control ("Tutup") at the top right. Their pictures are composed at
// the window's size (SDL_ttf with the app's fonts, the content's pictures) and handed to the
// renderer as overlays. As the scene's window (SceneWindow) it takes the input that meets them
// before the scene does: everything while the interstitial is shown (a tap on the close control,
// Escape or Cancel closes it), taps on the banner's strip. All of it on the main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/HouseAdverts.hpp"
#include "app/Renderer.hpp"
#include "app/SceneWindow.hpp"
#include "core/Log.hpp"
#include "core/Resources.hpp"

namespace app {

// Where the adverts go, in window pixels (origin top left, y down).
// The banner's strip: the window's whole width at its bottom, 9 % of its smaller side high
// (40 to 90 pixels).
SDL_Rect BannerStrip(int windowWidth, int windowHeight);
// The interstitial's close control, at the window's top right, large enough for a child's finger.
SDL_Rect CloseControl(int windowWidth, int windowHeight);
// The canvas's part of the window: all of it, or what the banner's strip leaves above it.
SDL_Rect CanvasAreaOf(int windowWidth, int windowHeight, bool bannerShown);

class AdvertScreen : public SceneWindow {
public:
    AdvertScreen(HouseAdverts& adverts, const core::Resources& resources, core::Log& log);
    ~AdvertScreen() override;
    AdvertScreen(const AdvertScreen&) = delete;
    AdvertScreen& operator=(const AdvertScreen&) = delete;

    // Takes what the layer shows now, for a window of that size and the scene's canvas; the view,
    // the banner's strip and the drawing go by it until the next call. A window calls it before
    // drawing, so that the input that follows meets what is on the screen; a headless run before
    // each frame.
    void Refresh(int windowWidth, int windowHeight, core::Vec2 canvas);
    const SDL_Rect& CanvasArea() const { return area_; }
    const CanvasView& View() const { return view_; }
    // The banner and the interstitial on screen, for Renderer::SetOverlays; each is composed
    // again only when what it shows or the window's size changes.
    std::vector<Overlay> Overlays();

    bool InterstitialShown() const { return adverts_.InterstitialShown(); }
    // Closes the interstitial on screen, as the player does with its close control.
    void CloseInterstitial() { adverts_.CloseInterstitial(); }

    core::Vec2 ToCanvas(core::Vec2 windowPixel) const override;
    core::Vec2 ToWindow(core::Vec2 canvasPoint) const override;
    Route Pointer(bool down, core::Vec2 windowPixel) override;
    bool Press(std::string_view keyOrButton) override;
    bool Holds() const override { return adverts_.InterstitialShown(); }
    // "view": the canvas's rectangle in window pixels; "adverts": the mode, the banner and the
    // interstitial with their states, units, texts and rectangles, and the counts of loads,
    // shows and closes. What the layer shows at the time of the dump.
    void AddToDump(core::Json& dump) const override;

    // Overlay ids.
    static constexpr std::uint64_t kBannerOverlay = 1;
    static constexpr std::uint64_t kInterstitialOverlay = 2;

private:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
    // A composed picture and what it was composed of.
    struct Composed {
        const HouseAdvertSet* set = nullptr;
        int advert = -1;
        int width = 0, height = 0;
        Surface pixels;
        std::uint64_t version = 0;
    };
    Surface ComposeBanner(const HouseAdvertSet& set, const HouseAdvert& advert, int w, int h) const;
    Surface ComposeInterstitial(const HouseAdvertSet& set, const HouseAdvert& advert, int w, int h) const;
    // The picture at a key, read once and kept while the screen lasts; none when it cannot be read.
    const SDL_Surface* Picture(const std::string& key) const;

    HouseAdverts& adverts_;
    const core::Resources& resources_;
    core::Log& log_;
    int width_ = 0, height_ = 0;
    core::Vec2 canvas_{1280.0f, 720.0f};
    HouseAdverts::Look look_;
    SDL_Rect area_{};
    CanvasView view_;
    // What the press under way went to.
    enum class Pressed { None, Scene, Taken, Close } pressed_ = Pressed::None;
    Composed banner_, interstitial_;
    std::uint64_t nextVersion_ = 1;
    mutable std::vector<std::pair<std::string, Surface>> pictures_;
};

}  // namespace app
