// What the renderer puts on screen: real glyphs for Malay and the CJK title, fills, the
// canvas fitted into the output, and the fingerprint that spares redrawing an unchanged screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <limits>

#include <chrono>
#include <memory>

#include "app/Content.hpp"
#include "app/Renderer.hpp"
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
        {"a space before the cut", std::string(room - 1, 'a') + " " + std::string(100, 'b'), room - 1},
        {"blanks before the cut", std::string(room - 4, 'a') + " \t\r\n" + std::string(100, 'b'), room - 4},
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
