// What the renderer puts on screen: real glyphs for Malay and the CJK title, fills, the
// canvas fitted into the output, and the fingerprint that spares redrawing an unchanged screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/Content.hpp"
#include "app/Renderer.hpp"

namespace app {
namespace {

class RendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    RendererTest() {
        std::string error;
        EXPECT_TRUE(IndexFonts(engine.GetResources(), error)) << error;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl, engine);
    }
    ~RendererTest() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }

    core::ObjectRef Label(const std::string& text) {
        core::ObjectRef o = engine.CreateObject("Label");
        o->Rect().sizeDelta = {400, 200};
        auto& t = o->Add<core::Text>();
        t.text = text;
        t.fontSize = 120;
        t.color = {0, 0, 0, 1};
        return o;
    }

    // The dark pixels of the canvas's centre area, as a mask.
    std::vector<bool> Draw() {
        renderer->Draw(1280, 720, {});
        std::vector<bool> mask;
        auto* pixels = static_cast<Uint32*>(surface->pixels);
        for (int y = 260; y < 460; ++y) {
            for (int x = 440; x < 840; ++x) {
                Uint32 p = pixels[y * (surface->pitch / 4) + x];
                int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                mask.push_back(r + g + b < 300);
            }
        }
        return mask;
    }
    static long Count(const std::vector<bool>& mask) { return std::count(mask.begin(), mask.end(), true); }

    core::Engine engine;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, DrawsRealGlyphsForMalayAndTheCjkTitle) {
    // Missing glyphs would all be the same empty box: different characters must give
    // different, non-empty shapes.
    std::vector<std::vector<bool>> masks;
    for (const char* text : {"成", "績", "T", "h"}) {
        core::ObjectRef label = Label(text);
        masks.push_back(Draw());
        engine.Remove(label);
        engine.Step(0.02f);
        EXPECT_GT(Count(masks.back()), 300) << text;
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
        for (std::size_t j = i + 1; j < masks.size(); ++j) EXPECT_NE(masks[i], masks[j]) << i << " " << j;
    }
    for (const char* text : {"成績", "Tahniah"}) {
        core::ObjectRef label = Label(text);
        EXPECT_GT(Count(Draw()), 1000) << text;
        engine.Remove(label);
        engine.Step(0.02f);
    }
}

TEST_F(RendererTest, HorizontalFillCoversItsShareOfTheRect) {
    core::ObjectRef bar = engine.CreateObject("Bar");
    bar->Rect().sizeDelta = {400, 200};
    auto& image = bar->Add<core::Image>();
    image.color = {0, 0, 0, 1};
    image.type = core::ImageType::Filled;
    for (float fill : {1.0f, 0.5f, 0.25f, 0.0f}) {
        image.fillAmount = fill;
        long dark = Count(Draw());
        EXPECT_NEAR(static_cast<double>(dark) / (400.0 * 200.0), fill, 0.01) << fill;
    }
}

TEST_F(RendererTest, FingerprintChangesWithWhatIsDrawnOnly) {
    core::ObjectRef label = Label("Skor 10");
    std::uint64_t first = renderer->Fingerprint(1280, 720, {});
    engine.Step(0.02f);
    EXPECT_EQ(renderer->Fingerprint(1280, 720, {}), first);
    label->Get<core::Text>()->text = "Skor 20";
    EXPECT_NE(renderer->Fingerprint(1280, 720, {}), first);
    label->Get<core::Text>()->text = "Skor 10";
    EXPECT_EQ(renderer->Fingerprint(1280, 720, {}), first);
    label->SetActive(false);
    EXPECT_NE(renderer->Fingerprint(1280, 720, {}), first);
}

TEST_F(RendererTest, TheSelectedButtonGetsAFrameUnlessTheSceneMarksItItself) {
    core::ObjectRef button = engine.CreateObject("Tile");
    button->Rect().sizeDelta = {200, 100};
    button->Add<core::Image>().color = {1, 1, 1, 1};
    button->Add<core::Button>();
    auto& selection = engine.CreateObject("EventSystem")->Add<core::Selection>();
    auto goldPixels = [&] {
        renderer->Draw(1280, 720, {});
        long n = 0;
        auto* pixels = static_cast<Uint32*>(surface->pixels);
        for (int i = 0; i < 1280 * 720; ++i) {
            Uint32 p = pixels[i];
            n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 60;
        }
        return n;
    };
    EXPECT_EQ(goldPixels(), 0);
    selection.SetSelected(button);
    EXPECT_GT(goldPixels(), 2000);  // the band around the button
    selection.showSelection = false;
    EXPECT_EQ(goldPixels(), 0);
}

TEST(CanvasViewTest, FitsTheCanvasAndMapsBothWays) {
    // A portrait canvas in a landscape window is letterboxed at the sides.
    CanvasView view = CanvasView::Fit({720, 1280}, 1280, 720);
    EXPECT_FLOAT_EQ(view.scale, 720.0f / 1280.0f);
    SDL_FPoint top = view.ToScreen({0, 1280});
    EXPECT_FLOAT_EQ(top.y, 0.0f);
    EXPECT_FLOAT_EQ(top.x, (1280.0f - 720.0f * view.scale) / 2);
    core::Vec2 back = view.ToCanvas(top.x, top.y);
    EXPECT_NEAR(back.x, 0.0f, 1e-3);
    EXPECT_NEAR(back.y, 1280.0f, 1e-3);
}

}  // namespace
}  // namespace app
