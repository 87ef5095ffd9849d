// What the renderer puts on screen: real glyphs for Malay and the CJK title, fills, the
// canvas fitted into the output, upright pictures as SDL's triangles drew them, the fingerprint
// that spares redrawing an unchanged screen and the partial redraw of what changed.
#include "app/Renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>

#include "app/Content.hpp"
#include "app/Png.hpp"
#include "core/Limits.hpp"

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
    static long Count(const std::vector<bool>& mask) {
        return std::count(mask.begin(), mask.end(), true);
    }

    // A picture of noise with every kind of alpha, so that a texel out of place shows: its
    // neighbours differ from it by far more than rounding.
    std::string NoisePicture(int w, int h) {
        std::string key = "Test/noise" + std::to_string(w) + "x" + std::to_string(h);
        std::filesystem::path file =
            std::filesystem::path(::testing::TempDir()) / (key.substr(5) + ".png");
        SDL_Surface* noise = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        std::mt19937 random(static_cast<unsigned>(w * 7919 + h));
        auto* p = static_cast<Uint32*>(noise->pixels);
        for (int i = 0; i < w * h; ++i) {
            Uint32 alpha = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : random() % 256;
            p[i] = (random() & 0x00FFFFFF) | alpha << 24;
        }
        std::string error;
        EXPECT_TRUE(SavePng(noise, file.string(), error)) << error;
        SDL_FreeSurface(noise);
        engine.GetResources().Add(core::AssetKind::Picture, key, {file, 0.0f});
        return key;
    }
    Uint32 Pixel(int x, int y) const {
        return static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    }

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
        for (std::size_t j = i + 1; j < masks.size(); ++j)
            EXPECT_NE(masks[i], masks[j]) << i << " " << j;
    }
    for (const char* text : {"成績", "Tahniah"}) {
        core::ObjectRef label = Label(text);
        EXPECT_GT(Count(Draw()), 1000) << text;
        engine.Remove(label);
        engine.Step(0.02f);
    }
}

TEST_F(RendererTest, ABestFitLabelShrinksALongTextIntoItsRectAndLeavesAShortOneAlone) {
    // The rectangle's 400x200 at the canvas's centre, on a 1280x720 output: x 440..840, y 260..460.
    auto darkOutside = [&] {
        long n = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                Uint32 p = Pixel(x, y);
                const bool dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
                n += dark && (x < 440 || x >= 840 || y < 260 || y >= 460);
            }
        }
        return n;
    };
    for (const char* text : {"Kita selamat berteduh di bawah pokok yang tinggi semasa ribut petir.",
                             "Anggota badan manakah yang kita gunakan untuk mendengar bunyi di sekeliling kita?",
                             "Berapakah bilangan kaki seekor labah-labah, seekor ayam dan seekor kucing?",
                             "Kebanyakan kanak-kanak suka bermain bola sepak bersama-sama kawan selepas sekolah."}) {
        SCOPED_TRACE(text);
        core::ObjectRef label = Label(text);
        auto& t = *label->Get<core::Text>();
        t.fontSize = 60;
        Draw();
        EXPECT_GT(darkOutside(), 0) << "at its own size the text runs out of its rect";
        t.bestFit = true;
        t.minFontSize = 20;
        EXPECT_GT(Count(Draw()), 500);
        EXPECT_EQ(darkOutside(), 0);
        engine.Remove(label);
        engine.Step(0.02f);
    }
    // A text that fits at its size is drawn at it.
    core::ObjectRef label = Label("Betul");
    label->Get<core::Text>()->fontSize = 60;
    const std::vector<bool> own = Draw();
    label->Get<core::Text>()->bestFit = true;
    EXPECT_EQ(Draw(), own);
}

TEST_F(RendererTest, NothingOfTheSceneIsDrawnInTheBarsBesideALetterboxedCanvas) {
    // A portrait canvas in a landscape output: 405 pixels wide in the middle, x 437..842.
    engine.SetCanvasSize({720, 1280});
    for (float turn : {0.0f, 10.0f}) {  // upright (fills and copies) and turned (triangles)
        core::ObjectRef strip = engine.CreateObject("Strip");
        strip->Rect().sizeDelta = {3000, 200};
        strip->Rect().localRotation = turn;
        strip->Add<core::Image>().color = {0.9f, 0.1f, 0.1f, 1.0f};
        renderer->Draw(1280, 720, {});
        long inBars = 0, inCanvas = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const bool red = ((Pixel(x, y) >> 16) & 0xFF) > 200 && ((Pixel(x, y) >> 8) & 0xFF) < 80;
                (x < 436 || x > 843 ? inBars : inCanvas) += red;
            }
        }
        EXPECT_EQ(inBars, 0) << turn;
        EXPECT_GT(inCanvas, 20000) << turn;
        engine.Remove(strip);
        engine.Step(0.02f);
    }
}

TEST_F(RendererTest, APictureClippedToItsFrameAndAStripToItsWindowDrawOnlyInside) {
    // A 200x200 window at the canvas's centre (x 540..740, y 260..460) and a 600x100 red strip.
    core::ObjectRef window = engine.CreateObject("Window");
    window->Rect().sizeDelta = {200, 200};
    window->Add<core::Image>().color = {1, 1, 1, 0};
    for (bool asChild : {true, false}) {
        core::ObjectRef strip = engine.CreateObject("Strip", asChild ? window : core::ObjectRef{});
        strip->Rect().sizeDelta = {600, 100};
        auto& image = strip->Add<core::Image>();
        image.color = {0.9f, 0.1f, 0.1f, 1.0f};
        window->Get<core::Image>()->clipChildren = asChild;
        if (!asChild) image.clipTo = window;
        renderer->Draw(1280, 720, {});
        long outside = 0, inside = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const bool red = ((Pixel(x, y) >> 16) & 0xFF) > 200 && ((Pixel(x, y) >> 8) & 0xFF) < 80;
                (x >= 540 && x < 740 && y >= 260 && y < 460 ? inside : outside) += red;
            }
        }
        EXPECT_EQ(outside, 0) << asChild;
        EXPECT_EQ(inside, 200 * 100) << asChild;
        engine.Remove(strip);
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

// An upright radial fill (the timer rings) is copied from the picture's pixels inside its sweep;
// turned, it is a form of its own sampled between texels. Both cover the same pixels but for
// their edges, and at
// eighths of a turn exactly that share of the rect, on the side the clock's hand has swept.
TEST_F(RendererTest, ARadialFillCoversItsSweepUprightAsTurned) {
    core::ObjectRef ring = engine.CreateObject("Ring");
    ring->Rect().sizeDelta = {400, 200};  // just the area Draw() looks at
    auto& image = ring->Add<core::Image>();
    image.color = {0, 0, 0, 1};
    image.type = core::ImageType::Filled;
    image.fillMethod = core::FillMethod::Radial360;
    auto darkLeft = [](const std::vector<bool>& mask) {
        long n = 0;
        for (std::size_t i = 0; i < mask.size(); ++i) n += mask[i] && i % 400 < 200;
        return n;
    };
    for (bool clockwise : {true, false}) {
        for (float fill : {0.125f, 0.25f, 0.5f, 0.625f, 0.875f}) {
            SCOPED_TRACE(std::to_string(fill) + (clockwise ? " clockwise" : " anticlockwise"));
            image.fillClockwise = clockwise;
            image.fillAmount = fill;
            ring->Rect().localRotation = 0;
            std::vector<bool> upright = Draw();
            ring->Rect().localRotation = 360;  // the same place, but not upright to the renderer
            std::vector<bool> turned = Draw();
            long differ = 0;
            for (std::size_t i = 0; i < upright.size(); ++i) differ += upright[i] != turned[i];
            EXPECT_LT(differ, 400 * 200 / 100);
            EXPECT_NEAR(Count(upright) / (400.0 * 200.0), fill, 0.01);
            // Clockwise from the top, the first half of the turn is the right half of the rect.
            double leftShare = darkLeft(upright) / (200.0 * 200.0);
            double expectedLeft = std::max(0.0, fill - 0.5) * 2;
            EXPECT_NEAR(clockwise ? leftShare : Count(upright) / (200.0 * 200.0) - leftShare,
                        expectedLeft, 0.02);
        }
    }
}

// A turned rectangle (the category wheel, its labels, a shaking button) is sampled between texels
// and fades out over a pixel at its outline: its edge has pixels between the rectangle's colour
// and the background's, where SDL's triangles put only the one or the other. Its inside keeps
// the picture's own colour, and the slices of a turned nine-slice picture meet without a seam.
TEST_F(RendererTest, ATurnedRectangleHasASmoothOutlineAndItsSlicesMeetWithoutASeam) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "solid.png";
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(solid, nullptr, SDL_MapRGBA(solid->format, 200, 30, 40, 255));
    std::string error;
    ASSERT_TRUE(SavePng(solid, file.string(), error)) << error;
    SDL_FreeSurface(solid);
    engine.GetResources().Add(core::AssetKind::Picture, "Test/solid", {file, 0.0f});

    core::ObjectRef card = engine.CreateObject("Card");
    card->Rect().sizeDelta = {300, 100};
    auto& image = card->Add<core::Image>();
    image.picture = {"Test/solid"};
    const double kTurn = 30.0;
    card->Rect().localRotation = static_cast<float>(kTurn);
    const double c = std::cos(kTurn * std::numbers::pi / 180), s = std::sin(kTurn * std::numbers::pi / 180);
    // Where a point of the card's own space lands on the 1280x720 output (canvas y runs up).
    auto at = [&](double x, double y) {
        return Pixel(static_cast<int>(std::floor(640 + x * c - y * s)),
                     static_cast<int>(std::floor(360 - (x * s + y * c))));
    };
    const Uint32 red = 0xFFC81E28;
    for (float border : {0.0f, 16.0f}) {
        SCOPED_TRACE(border > 0 ? "nine slices" : "one picture");
        image.sliceBorder = border;
        renderer->Draw(1280, 720, {});
        long wrongInside = 0, between = 0;
        for (double x = -146; x <= 146; x += 2) {
            for (double y = -46; y <= 46; y += 2) wrongInside += at(x, y) != red;
        }
        // Along the long edges, just inside and just outside: a pixel that is neither colour.
        for (double x = -140; x <= 140; x += 1) {
            for (double y : {-50.0, 50.0}) {
                const Uint32 p = at(x, y);
                const int r = static_cast<int>(p >> 16 & 0xFF);
                between += r > 205 && r < 245;
            }
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_GT(between, 100);
    }
}

// A fill that is not a number (a clock divided by a time of zero) draws nothing, in either kind.
TEST_F(RendererTest, AFillThatIsNotANumberDrawsNothing) {
    core::ObjectRef bar = engine.CreateObject("Bar");
    bar->Rect().sizeDelta = {400, 200};
    auto& image = bar->Add<core::Image>();
    image.color = {0, 0, 0, 1};
    image.type = core::ImageType::Filled;
    image.fillAmount = std::numeric_limits<float>::quiet_NaN();
    for (auto method : {core::FillMethod::Horizontal, core::FillMethod::Radial360}) {
        image.fillMethod = method;
        EXPECT_EQ(Count(Draw()), 0);
    }
}

// Every rectangle used to go through two of SDL's triangles. Upright ones now take fills and
// unscaled copies, which must put the same pixels where the triangles did, give or take the
// rounding of SDL's blending (2 of 255) where a picture is partly transparent.
TEST_F(RendererTest, UprightPicturesAndFillsPutThePixelsOfSdlsTriangles) {
    const std::string picture = NoisePicture(37, 23);
    struct Case {
        const char* what;
        core::Vec2 position, size, scale;
        core::Color color;
        bool withPicture;
        float fill;  // below 1: a horizontal fill from the left
    } cases[] = {
        {"at a fraction of a pixel, one texel a pixel",
         {0.3f, 0.7f},
         {37, 23},
         {1, 1},
         {1, 1, 1, 1},
         true,
         1},
        {"stretched and tinted",
         {-100.6f, 40.2f},
         {300.5f, 170.25f},
         {1, 1},
         {0.3f, 0.8f, 0.5f, 0.6f},
         true,
         1},
        {"shrunk", {200.2f, -150.9f}, {20.5f, 11.1f}, {1, 1}, {1, 1, 1, 1}, true, 1},
        {"scaled by its transform",
         {5, 5},
         {100, 60},
         {1.37f, 0.81f},
         {0.9f, 0.2f, 0.4f, 1},
         true,
         1},
        {"over the left and top edges",
         {-600.4f, 330.3f},
         {200.7f, 120.4f},
         {1, 1},
         {1, 1, 1, 1},
         true,
         1},
        {"a horizontal fill", {33.3f, 21.1f}, {250, 90}, {1, 1}, {1, 1, 1, 1}, true, 0.37f},
        {"a see-through colour",
         {-12.5f, 8.25f},
         {333.3f, 77.7f},
         {1, 1},
         {0.1f, 0.5f, 0.9f, 0.45f},
         false,
         1},
        {"an opaque colour", {0.5f, 0.5f}, {10.5f, 10.5f}, {1, 1}, {0.1f, 0.5f, 0.9f, 1}, false, 1},
    };
    SDL_Surface* expected =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* triangles = SDL_CreateSoftwareRenderer(expected);
    std::string error;
    SDL_Surface* loaded =
        LoadPng(engine.GetResources().Find(core::AssetKind::Picture, picture)->file.string(), error);
    ASSERT_NE(loaded, nullptr) << error;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(triangles, loaded);
    SDL_FreeSurface(loaded);
    SDL_Texture* white =
        SDL_CreateTexture(triangles, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    Uint32 opaque = 0xFFFFFFFF;
    SDL_UpdateTexture(white, nullptr, &opaque, 4);
    for (SDL_Texture* t : {texture, white}) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);

    core::ObjectRef o = engine.CreateObject("Image");
    auto& image = o->Add<core::Image>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o->Rect().anchoredPosition = c.position;
        o->Rect().sizeDelta = c.size;
        o->Rect().localScale = c.scale;
        image.color = c.color;
        image.picture = c.withPicture ? core::PictureRef{picture} : core::PictureRef{};
        image.type = c.fill < 1 ? core::ImageType::Filled : core::ImageType::Simple;
        image.fillAmount = c.fill;
        renderer->Draw(1280, 720, {});

        SDL_SetRenderDrawColor(triangles, 0, 0, 0, 255);
        SDL_RenderClear(triangles);
        SDL_SetRenderDrawColor(triangles, 250, 246, 236, 255);
        SDL_FRect canvas{0, 0, 1280, 720};
        SDL_RenderFillRectF(triangles, &canvas);
        CanvasView view = CanvasView::Fit(engine.CanvasSize(), 1280, 720);
        core::Affine m = o->WorldTransform();
        core::Vec2 lo{-0.5f * c.size.x, -0.5f * c.size.y};
        core::Vec2 hi = lo + c.size;
        hi.x = lo.x + (hi.x - lo.x) * c.fill;
        auto byte = [](float v) { return static_cast<Uint8>(std::lround(v * 255.0f)); };
        SDL_Color tint{byte(c.color.r), byte(c.color.g), byte(c.color.b), byte(c.color.a)};
        core::Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
        SDL_FPoint uv[4] = {{0, 1}, {c.fill, 1}, {c.fill, 0}, {0, 0}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {view.ToScreen(m.Apply(corners[i])), tint, uv[i]};
        int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(triangles, c.withPicture ? texture : white, v, 4, indices, 6);

        int worst = 0;
        long differing = 0;
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                Uint32 a = Pixel(x, y), b = static_cast<Uint32*>(expected->pixels)[y * 1280 + x];
                int most = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                   static_cast<int>((b >> shift) & 0xFF)));
                }
                worst = std::max(worst, most);
                differing += most > 0;
            }
        }
        EXPECT_LE(worst, 2) << differing << " pixels differ";
        if (!c.withPicture) {
            EXPECT_EQ(differing, 0);
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyTexture(white);
    SDL_DestroyRenderer(triangles);
    SDL_FreeSurface(expected);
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

// A frame loop that redraws only what changed: after each change the output holds what a whole
// redraw of the same frame holds, pixel for pixel, and a small change redraws a small part.
TEST_F(RendererTest, RedrawingWhatChangedLeavesThePixelsOfAWholeRedraw) {
    const std::string noise = NoisePicture(64, 48);
    auto add = [&](const char* name, core::Vec2 position, core::Vec2 size) {
        core::ObjectRef o = engine.CreateObject(name);
        o->Rect().anchoredPosition = position;
        o->Rect().sizeDelta = size;
        return o;
    };
    core::ObjectRef back = add("Back", {-40.5f, 10.25f}, {1100, 620});
    back->Add<core::Image>().picture = {noise};
    core::ObjectRef panel = add("Panel", {-200.3f, 50.6f}, {500, 300});
    auto& panelImage = panel->Add<core::Image>();
    panelImage.picture = {noise};
    panelImage.sliceBorder = 10;
    panelImage.color = {0.9f, 0.8f, 1.0f, 0.9f};
    core::ObjectRef label = Label("Skor 10");
    label->Rect().anchoredPosition = {-150, 40};
    label->Rect().sizeDelta = {300, 80};
    label->Get<core::Text>()->fontSize = 40;
    core::ObjectRef ring = add("Ring", {500.5f, 280.2f}, {96, 96});
    auto& ringImage = ring->Add<core::Image>();
    ringImage.picture = {noise};
    ringImage.type = core::ImageType::Filled;
    ringImage.fillMethod = core::FillMethod::Radial360;
    ringImage.fillAmount = 0.8f;
    core::ObjectRef turned = add("Turned", {-300, -200}, {150, 60});
    turned->Add<core::Image>().color = {0.2f, 0.6f, 0.3f, 0.7f};
    turned->Rect().localRotation = 20;
    core::ObjectRef button = add("Button", {300, -250}, {200, 80});
    button->Add<core::Image>().color = {1, 0.5f, 0.2f, 1};
    button->Add<core::Button>();
    auto& selection = engine.CreateObject("EventSystem")->Add<core::Selection>();

    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* wholeSdl = SDL_CreateSoftwareRenderer(whole);
    auto reference = std::make_unique<Renderer>(wholeSdl, engine);
    const SDL_Rect all{0, 0, 1280, 720};
    std::vector<SDL_Rect> first = renderer->DrawChanged(1280, 720, {});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(SDL_RectEquals(&first[0], &all));

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool small;  // redraws less than a tenth of the output
    } changes[] = {
        {"a radial fill shrinks", [&] { ringImage.fillAmount = 0.35f; }, true},
        {"a label's text", [&] { label->Get<core::Text>()->text = "Skor 200"; }, true},
        {"a label's colour",
         [&] {
             label->Get<core::Text>()->color = {0.8f, 0.1f, 0.1f, 1};
         },
         true},
        {"moved",
         [&] {
             panel->Rect().anchoredPosition = {-186.9f, 43.4f};
         },
         false},
        {"turned further", [&] { turned->Rect().localRotation = 35; }, true},
        {"hidden", [&] { panel->SetActive(false); }, false},
        {"shown again", [&] { panel->SetActive(true); }, false},
        {"drawn over the label now", [&] { panel->SetAsLastSibling(); }, true},
        {"a button selected", [&] { selection.SetSelected(button); }, true},
        {"a fill of no amount", [&] { ringImage.fillAmount = 0; }, true},
        {"a label removed", [&] { engine.Remove(label); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        engine.Step(0.02f);
        std::vector<SDL_Rect> rects = renderer->DrawChanged(1280, 720, {});
        long long area = 0;
        for (const SDL_Rect& r : rects) area += static_cast<long long>(r.w) * r.h;
        EXPECT_GT(area, 0);
        if (c.small) {
            EXPECT_LT(area, 1280 * 720 / 10);
        }
        reference->Draw(1280, 720, {});
        long differing = 0;
        for (int i = 0; i < 1280 * 720; ++i) {
            differing +=
                static_cast<Uint32*>(surface->pixels)[i] != static_cast<Uint32*>(whole->pixels)[i];
        }
        EXPECT_EQ(differing, 0);
    }
    // Nothing changed: nothing drawn, nothing to present.
    engine.Step(0.02f);
    EXPECT_TRUE(renderer->DrawChanged(1280, 720, {}).empty());
    // The output lost its pixels, or took another size: all of it.
    renderer->Invalidate();
    std::vector<SDL_Rect> again = renderer->DrawChanged(1280, 720, {});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(SDL_RectEquals(&again[0], &all));
    std::vector<SDL_Rect> smaller = renderer->DrawChanged(640, 360, {});
    const SDL_Rect half{0, 0, 640, 360};
    ASSERT_EQ(smaller.size(), 1u);
    EXPECT_TRUE(SDL_RectEquals(&smaller[0], &half));

    reference.reset();
    SDL_DestroyRenderer(wholeSdl);
    SDL_FreeSurface(whole);
}

// The adverts: a banner whose strip the canvas gives up at the bottom, and a picture over all of
// it. As each appears, changes and goes, a partial redraw leaves the pixels of a whole one; a
// still screen with them draws nothing; a banner that turns redraws its strip alone.
TEST_F(RendererTest, OverlaysAndTheCanvasAreaRedrawInPartAsAWholeRedrawDoes) {
    const std::string noise = NoisePicture(64, 48);
    core::ObjectRef back = engine.CreateObject("Back");
    back->Rect().sizeDelta = {1100, 620};
    back->Add<core::Image>().picture = {noise};
    core::ObjectRef label = Label("Skor 10");
    label->Get<core::Text>()->fontSize = 40;
    // Stripes, every other one half clear, so that a blend or a misplaced copy shows.
    std::vector<SDL_Surface*> made;
    auto stripes = [&made](int w, int h, Uint32 colour, bool opaque) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] = (x / 7 + y / 5) % 2 || opaque ? colour | 0xFF000000 : colour | 0x80000000;
        }
        made.push_back(s);
        return s;
    };
    const SDL_Rect strip{0, 655, 1280, 65}, all{0, 0, 1280, 720}, above{0, 0, 1280, 655};
    const Overlay banner{1, 1, stripes(1280, 65, 0x1565c0, true), strip};
    const Overlay turned{1, 2, stripes(1280, 65, 0x8e24aa, true), strip};
    const Overlay cover{2, 1, stripes(1280, 720, 0xffb300, false), all};

    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* wholeSdl = SDL_CreateSoftwareRenderer(whole);
    auto reference = std::make_unique<Renderer>(wholeSdl, engine);
    renderer->DrawChanged(1280, 720, {});

    struct Change {
        const char* what;
        std::optional<SDL_Rect> area;
        std::vector<Overlay> overlays;
        std::function<void()> scene;
        bool inStrip;  // redraws the banner's strip alone
    } changes[] = {
        {"a banner appears", above, {banner}, [] {}, false},
        {"the banner turns", above, {turned}, [] {}, true},
        {"a label changes beside the banner", above, {turned}, [&] { label->Get<core::Text>()->text = "Skor 20"; }, false},
        {"an interstitial over everything", above, {turned, cover}, [] {}, false},
        {"the interstitial goes", above, {turned}, [] {}, false},
        {"the banner goes", std::nullopt, {}, [] {}, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.scene();
        engine.Step(0.02f);
        renderer->SetCanvasArea(c.area);
        renderer->SetOverlays(c.overlays);
        std::vector<SDL_Rect> rects = renderer->DrawChanged(1280, 720, {});
        ASSERT_FALSE(rects.empty());
        for (const SDL_Rect& r : rects) {
            if (c.inStrip) {
                EXPECT_TRUE(SDL_HasIntersection(&r, &strip) && r.y >= strip.y) << r.x << " " << r.y << " " << r.w << " " << r.h;
            }
        }
        reference->SetCanvasArea(c.area);
        reference->SetOverlays(c.overlays);
        reference->Draw(1280, 720, {});
        long differing = 0;
        for (int i = 0; i < 1280 * 720; ++i) {
            differing += static_cast<Uint32*>(surface->pixels)[i] != static_cast<Uint32*>(whole->pixels)[i];
        }
        EXPECT_EQ(differing, 0);
        // And nothing more while it all stands still.
        engine.Step(0.02f);
        EXPECT_TRUE(renderer->DrawChanged(1280, 720, {}).empty());
    }
    reference.reset();
    SDL_DestroyRenderer(wholeSdl);
    SDL_FreeSurface(whole);
    for (SDL_Surface* s : made) SDL_FreeSurface(s);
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

std::string Repeat(const std::string& s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

TEST(DrawnTextTest, ShortTextIsDrawnWholeALongOneCutOnACharacterAfterItsLastWord) {
    constexpr std::size_t kMost = core::limits::kMaxDrawnTextBytes;
    const std::string ellipsis = "\u2026";
    const std::size_t room = kMost - ellipsis.size();  // 4093: bytes of text beside the ellipsis
    struct Case {
        const char* what;
        std::string text;
        std::size_t drawn;  // bytes of the text kept; all of them: no ellipsis
    } cases[] = {
        {"empty", "", 0},
        {"short", "Skor 10", 7},
        {"Malay and the CJK title", "Tahniah! 成績", 15},
        {"at the limit", std::string(kMost, 'a'), kMost},
        {"one byte over", std::string(kMost + 1, 'a'), room},
        {"64 KB", std::string(64 << 10, 'a'), room},
        // 2-, 3- and 4-byte characters: the cut at 4093 falls inside one, which is left out whole.
        {"two-byte characters", Repeat("\u00e9", kMost), 4092},
        {"three-byte characters", Repeat("\u6210", kMost), 4092},
        {"four-byte characters", Repeat("\U0001F600", kMost), 4092},
        {"a space before the cut", std::string(room - 1, 'a') + " " + std::string(100, 'b'),
         room - 1},
        {"blanks before the cut", std::string(room - 4, 'a') + " \t\r\n" + std::string(100, 'b'),
         room - 4},
        {"a word across the cut", std::string(room - 3, 'a') + " " + std::string(100, 'b'), room},
        {"only spaces", std::string(kMost + 10, ' '), 0},
        // Not UTF-8 there: at most three bytes go back.
        {"continuation bytes only", std::string(kMost + 10, '\x80'), room - 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DrawnBytes(c.text), c.drawn);
        std::string drawn = DrawnText(c.text);
        if (c.drawn == c.text.size()) {
            EXPECT_EQ(drawn, c.text);
        } else {
            EXPECT_EQ(drawn, c.text.substr(0, c.drawn) + ellipsis);
            EXPECT_LE(drawn.size(), kMost);
        }
    }
}

TEST_F(RendererTest, LabelsOf64KilobytesAnd4MegabytesAreDrawnFromTheirCutText) {
    core::ObjectRef label = engine.CreateObject("Question");
    label->Rect().sizeDelta = {1000, 600};
    auto& text = label->Add<core::Text>();
    text.fontSize = 24;
    text.color = {0, 0, 0, 1};
    const std::string sentence = "Kucing itu tidur di atas kerusi. ";
    auto longText = [&](std::size_t bytes, const std::string& end) {
        return Repeat(sentence, bytes / sentence.size() + 1).substr(0, bytes) + end;
    };
    for (std::size_t bytes : {std::size_t{64} << 10, std::size_t{4} << 20}) {
        SCOPED_TRACE(bytes);
        auto started = std::chrono::steady_clock::now();
        text.text = longText(bytes, "");
        std::vector<bool> whole = Draw();
        std::size_t textures = renderer->CachedTextures();
        EXPECT_GT(Count(whole), 1000);
        // The cache keys the texture by what was drawn: the cut text, and the same long text with
        // another end, find the texture already made.
        text.text = DrawnText(longText(bytes, ""));
        EXPECT_EQ(Draw(), whole);
        text.text = longText(bytes, " Tamat.");
        EXPECT_EQ(Draw(), whole);
        EXPECT_EQ(renderer->CachedTextures(), textures);
        // Only against a hang: the whole text would take minutes to lay out, or never end.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(2));
    }
}

// A zoom draws its label from one texture and one face however many sizes it passes through
// (two when it grows past its size), and a label no longer shown lets both go within
// kTextFramesKept frames, on a still screen too.
TEST_F(RendererTest, AZoomingLabelUsesOneTextureAndFaceAndAHiddenOneLetsThemGo) {
    core::ObjectRef label = Label("Tahniah");
    label->Get<core::Text>()->fontSize = 48;
    std::size_t mostTextures = 0, mostFaces = 0;
    for (int frame = 0; frame <= 36; ++frame) {
        float t = frame / 36.0f;  // 0.6 up to 1.05, then back to 1, as the menu's intro
        float scale = t < 0.66f ? 0.6f + 0.45f * t / 0.66f : 1.05f - 0.05f * (t - 0.66f) / 0.34f;
        label->Rect().localScale = {scale, scale};
        engine.Step(1.0f / 60.0f);
        renderer->Draw(1280, 720, {});
        mostTextures = std::max(mostTextures, renderer->CachedTextures());
        mostFaces = std::max(mostFaces, renderer->OpenFaces());
    }
    // The text at its size and at 1.5 times it, and the copy of the frame's size.
    EXPECT_LE(mostTextures, 3u);
    EXPECT_LE(mostFaces, 2u);
    label->SetActive(false);
    for (std::uint64_t i = 0; i <= Renderer::kTextFramesKept; ++i) {
        engine.Step(1.0f / 60.0f);
        renderer->Draw(1280, 720, {});
    }
    EXPECT_EQ(renderer->CachedTextures(), 0u);
    EXPECT_EQ(renderer->OpenFaces(), 0u);

    label->SetActive(true);
    renderer->Draw(1280, 720, {});
    EXPECT_EQ(renderer->OpenFaces(), 1u);
    renderer->ReleaseSceneAssets();
    EXPECT_EQ(renderer->OpenFaces(), 0u);
}

// A window's loop on a still screen: DrawChanged draws nothing, keeps what the screen shows
// however long it stays, and still lets go of a text no longer shown after kTextFramesKept.
TEST_F(RendererTest, AStillScreenKeepsWhatItShowsAndLetsGoOfWhatItNoLongerShows) {
    Label("Tahap 1");  // stays shown
    core::ObjectRef gone = Label("Skor 10");
    gone->Rect().anchoredPosition = {0, -250};
    auto frames = [&](std::uint64_t n) {
        std::size_t drawn = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            engine.Step(1.0f / 60.0f);
            drawn += renderer->DrawChanged(1280, 720, {}).size();
        }
        return drawn;
    };
    frames(1);
    const std::size_t both = renderer->CachedTextures();
    EXPECT_EQ(frames(3 * Renderer::kTextFramesKept), 0u);
    EXPECT_EQ(renderer->CachedTextures(), both);
    std::vector<bool> before = Draw();

    gone->SetActive(false);
    EXPECT_GT(frames(1), 0u);
    EXPECT_EQ(frames(Renderer::kTextFramesKept + 1), 0u);
    EXPECT_LT(renderer->CachedTextures(), both);
    EXPECT_EQ(renderer->OpenFaces(), 1u);
    // The label still shown was kept, and draws as before.
    std::size_t kept = renderer->CachedTextures();
    EXPECT_EQ(Draw(), before);
    EXPECT_EQ(renderer->CachedTextures(), kept);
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
