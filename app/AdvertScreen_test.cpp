// The adverts on the window: the banner's strip and the canvas never overlap whatever the window
// and the canvas; while the interstitial shows, scripted taps, clicks, keys, buttons and axes do
// not reach the scene, and its close control, Escape and Cancel close it at once; the banner
// takes taps on itself; the dump's "view" and "adverts"; the pictures handed to the renderer.
#include "app/AdvertScreen.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/Content.hpp"
#include "app/Dump.hpp"
#include "app/InputScript.hpp"
#include "core/testing/EngineFixture.hpp"

namespace app {
namespace {

using namespace std::chrono_literals;

// Tapping "Press" shows "Pressed"; "Under", larger than any window, is behind everything, so a
// tap that reaches the scene anywhere clicks something.
constexpr const char* kScene = R"({"canvas": [1280, 720], "objects": [
    {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
      {"name": "Under", "rect": {"size": [40000, 40000]}, "image": {"color": "#ffffff"},
       "button": {"onClick": [{"target": "Canvas/UnderPressed", "op": "SetActive", "arg": true}]}},
      {"name": "Press", "rect": {"size": [200, 100]}, "image": {"color": "#3a7bd5"},
       "button": {"onClick": [{"target": "Canvas/Pressed", "op": "SetActive", "arg": true}]}},
      {"name": "Pressed", "active": false},
      {"name": "UnderPressed", "active": false}]}]})";

class AdvertScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    AdvertScreenTest() {
        core::Resources& resources = engine.GetResources();
        resources.IndexFolder(std::filesystem::path(BIJAK_SOURCE_DIR) / "content");
        std::string error;
        EXPECT_TRUE(IndexFonts(resources, error)) << error;
        EXPECT_TRUE(core::testing::LoadSceneText(engine, "S", kScene));
        Use(AdvertMode::House);
    }
    void Use(AdvertMode mode) {
        screen.reset();
        banner.reset();
        auto owned = std::make_unique<HouseAdverts>(mode, 0.01);
        adverts = owned.get();
        engine.SetAdverts(std::move(owned));
        std::string error;
        auto set = ReadHouseAdverts(engine.GetResources(), error);
        EXPECT_TRUE(set) << error;
        if (set) adverts->UseAdverts(std::move(*set));
        screen = std::make_unique<AdvertScreen>(*adverts, engine.GetResources(), engine.GetLog());
        Refresh();
    }
    void Refresh(int w = 1280, int h = 720) { screen->Refresh(w, h, engine.CanvasSize()); }
    void Settle() {
        for (auto until = std::chrono::steady_clock::now() + 10s;
             adverts->InFlight() > 0 && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(adverts->InFlight(), 0u);
        engine.Step(1.0f / 60);
    }
    void ShowBanner() {
        banner = adverts->CreateBanner("banner-unit", adverts->AdaptiveBannerSize(1280));
        banner->Load();
        Settle();
        Refresh();
    }
    // Loaded and shown as a game controller does, straight through the layer.
    void ShowInterstitial() {
        std::shared_ptr<core::Interstitial> loaded;
        adverts->LoadInterstitial("quiz-unit", [&loaded](auto advert, auto) { loaded = std::move(advert); });
        Settle();
        ASSERT_TRUE(loaded);
        loaded->OnClosed([this] { ++closed; });
        loaded->Show();
        interstitial = loaded;
        Refresh();
    }
    // Runs the lines of a script, written for frames from 1, as the next `frames` frames.
    void Play(const std::string& lines, int frames = 2) {
        std::string error;
        InputScript script = InputScript::Parse(lines, "in", error);
        ASSERT_EQ(error, "");
        script.SetWindow(screen.get());
        Keyboard keyboard;
        for (int frame = 1; frame <= frames; ++frame) {
            int exitCode = 0;
            ASSERT_TRUE(script.BeforeFrame(frame, engine, keyboard, exitCode, error)) << error;
            engine.Step(1.0f / 60);
        }
    }
    bool Shown(const char* path) {
        core::Object* o = core::testing::ObjectAt(engine, path);
        return o && o->ActiveInHierarchy();
    }
    // A window tap's line at the centre of a rectangle.
    static std::string WindowTap(const SDL_Rect& r) {
        return R"({"frame": 1, "window": true, "tap": [)" + std::to_string(r.x + r.w / 2) + ", " +
               std::to_string(r.y + r.h / 2) + "]}\n";
    }

    core::Engine engine;
    HouseAdverts* adverts = nullptr;
    std::shared_ptr<core::Banner> banner;
    std::shared_ptr<core::Interstitial> interstitial;
    std::unique_ptr<AdvertScreen> screen;
    int closed = 0;
};

TEST_F(AdvertScreenTest, TheBannersStripAndTheCanvasNeverOverlap) {
    ShowBanner();
    const core::Vec2 canvases[] = {{1280, 720}, {720, 1280}};
    const SDL_Point windows[] = {{1280, 720}, {720, 1280}, {540, 1170}, {1920, 1080}, {800, 600}};
    for (core::Vec2 canvas : canvases) {
        for (SDL_Point window : windows) {
            SCOPED_TRACE(std::to_string(static_cast<int>(canvas.x)) + "x" + std::to_string(static_cast<int>(canvas.y)) +
                         " in " + std::to_string(window.x) + "x" + std::to_string(window.y));
            const SDL_Rect strip = BannerStrip(window.x, window.y);
            EXPECT_EQ(strip.x, 0);
            EXPECT_EQ(strip.w, window.x);
            EXPECT_EQ(strip.y + strip.h, window.y);
            EXPECT_GE(strip.h, 40);
            EXPECT_LE(strip.h, 90);
            const double share = 0.09 * std::min(window.x, window.y);
            if (share > 40 && share < 90) {
                EXPECT_NEAR(strip.h, share, 1.0);
            }
            for (bool withBanner : {true, false}) {
                if (!withBanner) banner.reset();
                screen->Refresh(window.x, window.y, canvas);
                const CanvasView& view = screen->View();
                const float x0 = view.offsetX, y0 = view.offsetY;
                const float x1 = x0 + canvas.x * view.scale, y1 = y0 + canvas.y * view.scale;
                const float bottom = withBanner ? static_cast<float>(strip.y) : static_cast<float>(window.y);
                EXPECT_GE(x0, -0.01f);
                EXPECT_GE(y0, -0.01f);
                EXPECT_LE(x1, window.x + 0.01f);
                EXPECT_LE(y1, bottom + 0.01f) << withBanner;
                // Fitted: as large as the room allows, and centred in it.
                EXPECT_TRUE(std::fabs(x1 - x0 - window.x) < 0.01f || std::fabs(y1 - y0 - bottom) < 0.01f);
                EXPECT_NEAR(x0, window.x - x1, 0.01f);
                EXPECT_NEAR(y0, bottom - y1, 0.01f);
                // The view maps both ways: the canvas's lower corners to the strip's top or above.
                core::Vec2 corner = screen->ToWindow({canvas.x, 0});
                EXPECT_LE(corner.y, bottom + 0.01f);
                core::Vec2 back = screen->ToCanvas(corner);
                EXPECT_NEAR(back.x, canvas.x, 0.01f);
                EXPECT_NEAR(back.y, 0.0f, 0.01f);
            }
            ShowBanner();
            // The close control: in the window's top right, a finger's size.
            const SDL_Rect close = CloseControl(window.x, window.y);
            EXPECT_GE(close.x, window.x / 2);
            EXPECT_LE(close.x + close.w, window.x);
            EXPECT_GE(close.y, 0);
            EXPECT_LE(close.y + close.h, window.y / 4);
            EXPECT_GE(close.h, 48);
        }
    }
}

TEST_F(AdvertScreenTest, WhileTheInterstitialShowsNoInputReachesTheSceneAndItsCloseControlClosesItAtOnce) {
    ShowInterstitial();
    Play(R"({"frame": 1, "tap": [640, 360]}
{"frame": 1, "click": "Canvas/Press"}
{"frame": 1, "key": "Return"}
{"frame": 1, "button": "Submit"}
{"frame": 1, "axis": "Horizontal", "value": 1}
)",
         1);
    const core::Input& input = engine.GetInput();
    EXPECT_FALSE(input.GetKeyDown("Return"));
    EXPECT_FALSE(input.GetButtonDown("Submit"));
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    Play("", 2);
    EXPECT_FALSE(Shown("Canvas/Pressed"));
    EXPECT_FALSE(Shown("Canvas/UnderPressed"));
    EXPECT_TRUE(screen->InterstitialShown());
    // No wait, no countdown: the first frame's tap on "Tutup" closes it, and the tap goes no
    // further.
    std::string error;
    InputScript script = InputScript::Parse(WindowTap(CloseControl(1280, 720)), "in", error);
    script.SetWindow(screen.get());
    Keyboard keyboard;
    int exitCode = 0;
    ASSERT_TRUE(script.BeforeFrame(1, engine, keyboard, exitCode, error)) << error;
    EXPECT_FALSE(screen->InterstitialShown());
    EXPECT_EQ(closed, 1);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(Shown("Canvas/UnderPressed"));
    // Then the scene has its input again.
    Play(R"({"frame": 1, "tap": [640, 360]})");
    EXPECT_TRUE(Shown("Canvas/Pressed"));
}

TEST_F(AdvertScreenTest, EscapeAndCancelCloseItAndOtherKeysDoNot) {
    struct Case {
        std::string line;
        bool closes;
    } cases[] = {
        {R"({"frame": 1, "key": "Escape"})", true},
        {R"({"frame": 1, "button": "Cancel"})", true},
        {R"({"frame": 1, "key": "Space"})", false},
        {R"({"frame": 1, "tap": [1000, 600]})", false},
        // A canvas tap that lands on the close control is a tap on it.
        {"", true},
    };
    for (Case& c : cases) {
        if (c.line.empty()) {
            const SDL_Rect close = CloseControl(1280, 720);
            core::Vec2 canvas = screen->ToCanvas({close.x + close.w / 2.0f, close.y + close.h / 2.0f});
            c.line = R"({"frame": 1, "tap": [)" + std::to_string(canvas.x) + ", " + std::to_string(720 - canvas.y) + "]}";
        }
        SCOPED_TRACE(c.line);
        closed = 0;
        ShowInterstitial();
        Play(c.line + "\n", 2);
        EXPECT_EQ(!screen->InterstitialShown(), c.closes);
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        // The key that closed it is not also the scene's back key.
        EXPECT_FALSE(engine.GetInput().GetButton("Cancel"));
        EXPECT_FALSE(Shown("Canvas/UnderPressed"));
        if (screen->InterstitialShown()) adverts->Destroy(interstitial);
        Refresh();
    }
}

TEST_F(AdvertScreenTest, TheBannerTakesTapsOnItselfAndAPressTheSceneHadEndsClickingNothing) {
    const SDL_Rect strip = BannerStrip(1280, 720);
    // Without a banner the strip's place is the scene's.
    Play(WindowTap(strip));
    EXPECT_TRUE(Shown("Canvas/UnderPressed"));
    core::testing::ObjectAt(engine, "Canvas/UnderPressed")->SetActive(false);
    ShowBanner();
    Play(WindowTap(strip));
    EXPECT_FALSE(Shown("Canvas/UnderPressed"));
    // A finger on "Press" when the interstitial comes lifts without pressing it.
    const core::Vec2 press = screen->ToWindow({640, 360});
    EXPECT_EQ(screen->Pointer(true, press), SceneWindow::Route::Scene);
    ShowInterstitial();
    EXPECT_EQ(screen->Pointer(false, press), SceneWindow::Route::Released);
    EXPECT_EQ(screen->Pointer(true, press), SceneWindow::Route::Taken);
    EXPECT_EQ(screen->Pointer(false, press), SceneWindow::Route::Taken);
}

TEST_F(AdvertScreenTest, TheDumpSaysWhereTheCanvasIsAndWhatTheAdvertsShow) {
    Use(AdvertMode::Fail);
    ShowBanner();
    core::Json dump = DumpState(engine, {screen.get()});
    EXPECT_EQ(dump["view"], core::Json::parse("[0, 0, 1280, 720]"));
    core::Json a = dump["adverts"];
    EXPECT_EQ(a["mode"], "fail");
    EXPECT_EQ(a["banner"]["state"], "failed");
    EXPECT_EQ(a["banner"]["error"], "No fill");
    EXPECT_TRUE(a["banner"]["rect"].is_null());
    EXPECT_EQ(a["loads"], 1);

    Use(AdvertMode::House);
    ShowBanner();
    ShowInterstitial();
    dump = DumpState(engine, {screen.get()});
    const SDL_Rect strip = BannerStrip(1280, 720), close = CloseControl(1280, 720);
    const double scale = strip.y / 720.0;
    ASSERT_EQ(dump["view"].size(), 4u);
    EXPECT_NEAR(dump["view"][0].get<double>(), (1280 - 1280 * scale) / 2, 1e-3);
    EXPECT_NEAR(dump["view"][1].get<double>(), 0, 1e-3);
    EXPECT_NEAR(dump["view"][2].get<double>(), 1280 * scale, 1e-3);
    EXPECT_NEAR(dump["view"][3].get<double>(), strip.y, 1e-3);
    a = dump["adverts"];
    EXPECT_EQ(a["mode"], "house");
    EXPECT_EQ(a["banner"]["state"], "shown");
    EXPECT_EQ(a["banner"]["unit"], "banner-unit");
    EXPECT_EQ(a["banner"]["text"].get<std::string>().rfind("Cuba permainan ", 0), 0u);
    EXPECT_EQ(a["banner"]["rect"], core::Json::array({strip.x, strip.y, strip.w, strip.h}));
    EXPECT_EQ(a["interstitial"]["state"], "shown");
    EXPECT_EQ(a["interstitial"]["unit"], "quiz-unit");
    EXPECT_NE(a["interstitial"]["text"], a["banner"]["text"]);
    EXPECT_EQ(a["interstitial"]["rect"], core::Json::parse("[0, 0, 1280, 720]"));
    EXPECT_EQ(a["interstitial"]["close"], core::Json::array({close.x, close.y, close.w, close.h}));
    EXPECT_EQ(a["loads"], 2);
    EXPECT_EQ(a["shows"], 1);
    screen->CloseInterstitial();
    dump = DumpState(engine, {screen.get()});
    EXPECT_EQ(dump["adverts"]["interstitial"]["state"], "none");
    EXPECT_TRUE(dump["adverts"]["interstitial"]["close"].is_null());
    EXPECT_EQ(dump["adverts"]["closes"], 1);
    // A dump without a window has neither entry.
    EXPECT_FALSE(DumpState(engine).contains("adverts"));
}

TEST_F(AdvertScreenTest, ThePicturesAreComposedAtTheWindowsSizeAndAgainOnlyWhenTheyChange) {
    EXPECT_TRUE(screen->Overlays().empty());
    ShowBanner();
    std::vector<Overlay> overlays = screen->Overlays();
    ASSERT_EQ(overlays.size(), 1u);
    const SDL_Rect strip = BannerStrip(1280, 720);
    EXPECT_TRUE(SDL_RectEquals(&overlays[0].rect, &strip));
    ASSERT_TRUE(overlays[0].pixels);
    EXPECT_EQ(overlays[0].pixels->w, strip.w);
    EXPECT_EQ(overlays[0].pixels->h, strip.h);
    const std::uint64_t version = overlays[0].version;
    EXPECT_EQ(screen->Overlays()[0].version, version);
    adverts->Advance(HouseAdverts::kBannerTurnSeconds);
    Refresh();
    EXPECT_NE(screen->Overlays()[0].version, version);

    ShowInterstitial();
    overlays = screen->Overlays();
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[1].id, AdvertScreen::kInterstitialOverlay);  // on top of the banner
    const SDL_Surface* s = overlays[1].pixels;
    ASSERT_TRUE(s);
    ASSERT_EQ(s->w, 1280);
    ASSERT_EQ(s->h, 720);
    // The close control is drawn where it takes taps: its corner in its own colour, its middle
    // with the word on it, both unlike the advert's background at the window's corner.
    auto pixel = [s](int x, int y) { return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; };
    const SDL_Rect close = CloseControl(1280, 720);
    const Uint32 background = pixel(0, 719), box = pixel(close.x + 2, close.y + 2);
    EXPECT_NE(box, background);
    int word = 0;
    for (int x = close.x; x < close.x + close.w; ++x) word += pixel(x, close.y + close.h / 2) != box;
    EXPECT_GT(word, 10);
    screen->CloseInterstitial();
    Refresh();
    EXPECT_EQ(screen->Overlays().size(), 1u);
}

}  // namespace
}  // namespace app
