// Bounded runs of random input from the start menu: taps over the canvas and on the buttons and
// sliders shown, keys (arrows, Return, Escape, Space, letters) and the stick, for a fixed number
// of frames a seed, following whatever scenes the taps open. The app must never crash (the
// sanitizers of the test build), never log an error, and never be left without a way back to
// the start menu: at each checkpoint (a scene entered, a screen shown or hidden over it, every
// few seconds of play, the end of the run) a copy of the process, made by fork(), drives the way
// back a child knows, and the start menu must load within a bounded time; the run itself goes on
// untouched. What a window would show is drawn offscreen at each scene entered, as the app draws
// it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "app/Autoplay.hpp"
#include "app/Content.hpp"
#include "app/InputScript.hpp"
#include "app/Renderer.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";
const std::string kStartMenu = "QB_StartMenu";
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCheckEvery = 1800;        // frames of play on one screen between two checkpoints
constexpr int kWayBackFrames = 60 * 30;  // the longest the way back may take: 30 s
constexpr int kLayersEvery = 15;         // frames between two looks at the screens shown
constexpr int kLayersGap = 60;  // frames at least between a checkpoint and one for a screen shown
constexpr std::size_t kTrail = 40;  // actions remembered for a failure's message

// One launch of the app on the real content, with the preferences a child's device holds.
std::unique_ptr<core::Engine> Launch(std::uint64_t seed, const std::map<std::string, float>& prefs,
                                     bool handheld) {
    core::EngineServices services;
    services.random = std::make_unique<core::SeededRandom>(seed);
    auto engine = std::make_unique<core::Engine>(std::move(services));
    app::RegisterScripts(engine->Scripts());
    engine->GetResources().IndexFolder(kContent);
    app::MeasureSounds(engine->GetResources());
    for (const auto& [key, value] : prefs) engine->Prefs().SetFloat(key, value);
    if (handheld) engine->GetInput().deviceKind = core::DeviceKind::Handheld;
    return engine;
}

// Best scores that open every level of every level select.
std::map<std::string, float> EveryLevelOpen() {
    std::map<std::string, float> prefs;
    for (const auto& f : fs::directory_iterator(kContent + "/scenes")) {
        const std::string name = f.path().stem().string();
        if (name.rfind("QB_Game", 0) == 0) prefs[name + "HighScore"] = 2000.0f;
    }
    return prefs;
}

// An offscreen picture of the app, drawn as the windowed app draws it, with the same fonts.
class Screen {
  public:
    Screen() { TTF_Init(); }
    ~Screen() {
        Close();
        TTF_Quit();
    }
    // A new launch: a new engine to draw.
    void Open(core::Engine& engine) {
        Close();
        std::string error;
        ASSERT_TRUE(app::IndexFonts(engine.GetResources(), error)) << error;
        engine_ = &engine;
        loads_ = engine.SceneLoads();
    }
    void Draw() {
        const core::Vec2 canvas = engine_->CanvasSize();
        const int w = static_cast<int>(canvas.x), h = static_cast<int>(canvas.y);
        if (!surface_ || surface_->w != w || surface_->h != h) {
            renderer_.reset();
            if (sdl_) SDL_DestroyRenderer(sdl_);
            if (surface_) SDL_FreeSurface(surface_);
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            sdl_ = SDL_CreateSoftwareRenderer(surface_);
            renderer_ = std::make_unique<app::Renderer>(sdl_, *engine_);
        }
        if (engine_->SceneLoads() != loads_) {
            loads_ = engine_->SceneLoads();
            renderer_->ReleaseSceneAssets();
        }
        renderer_->Draw(w, h, {});
        SDL_RenderPresent(sdl_);
    }

  private:
    void Close() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        sdl_ = nullptr;
        surface_ = nullptr;
    }
    core::Engine* engine_ = nullptr;
    std::uint64_t loads_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<app::Renderer> renderer_;
};

std::vector<core::Object*> ShownControls(core::Engine& engine) {
    std::vector<core::Object*> out;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (o.ActiveInHierarchy() && (o.Get<core::Button>() || o.Get<core::Slider>()))
            out.push_back(&o);
    });
    return out;
}

// What the screen offers: the objects at the top two levels of the scene (the canvas and its
// screens: a start screen, the pause screen, an end screen...) that hold a shown button.
std::string Layers(core::Engine& engine) {
    std::set<std::string> layers;
    engine.GetWorld().ForEach([&](core::Object& o) {
        if (!o.Get<core::Button>() || !o.ActiveInHierarchy()) return;
        const core::Object* top = &o;
        while (top->Parent() && top->Parent()->Parent()) top = top->Parent();
        layers.insert(top->Path());
    });
    std::string out = engine.SceneName();
    for (const auto& layer : layers) out += "|" + layer;
    return out;
}

// A child with no idea of the rules: taps, drags, keys and pushes of the stick, and pauses.
class RandomChild {
  public:
    explicit RandomChild(std::uint64_t seed) : draw_(seed) {}

    // This frame's input, fed before the engine steps it. Returns the action begun, if any.
    std::string BeforeFrame(core::Engine& engine);
    // Lets go of the key, the stick and the pointer.
    void LetGo(core::Engine& engine);
    // A new launch has fresh input: nothing is held any more.
    void Relaunched() { *this = RandomChild(draw_()); }

  private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(draw_); }
    float Between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(draw_); }
    core::Vec2 Anywhere(const core::Engine& engine);
    core::Vec2 Within(const core::Object& o);
    std::string Act(core::Engine& engine);
    void Press(core::Engine& engine, core::Vec2 at, core::Vec2 to, int frames, bool finger);
    void SyncAxes(core::Engine& engine);

    std::mt19937_64 draw_;
    app::Keyboard keyboard_;
    std::string key_;  // held, if any
    int keyFrames_ = 0;
    float stickX_ = 0, stickY_ = 0;
    int stickFrames_ = 0;
    bool pointerDown_ = false, finger_ = false;
    core::Vec2 pointer_, pointerTo_;
    int pointerFrames_ = 0;
    int rest_ = 0;                  // frames before the next action
    std::set<std::string> tapped_;  // "scene|path" of each control tapped so far
};

core::Vec2 RandomChild::Anywhere(const core::Engine& engine) {
    // Over the canvas and a little beyond it, where a window wider or taller than it letterboxes.
    core::Vec2 size = engine.CanvasSize();
    return {Between(-0.05f, 1.05f) * size.x, Between(-0.05f, 1.05f) * size.y};
}

core::Vec2 RandomChild::Within(const core::Object& o) {
    auto c = o.WorldCorners();  // lower left, upper left, upper right, lower right
    float u = Between(0.1f, 0.9f), v = Between(0.1f, 0.9f);
    core::Vec2 low = c[0] + (c[3] - c[0]) * u, high = c[1] + (c[2] - c[1]) * u;
    return low + (high - low) * v;
}

void RandomChild::Press(core::Engine& engine, core::Vec2 at, core::Vec2 to, int frames,
                        bool finger) {
    core::Input& input = engine.GetInput();
    finger_ = finger;
    if (finger) input.SetTouchCount(Below(8) == 0 ? 2 : 1);  // now and then a second finger
    input.PointerDown(at);
    if (frames == 0) {
        input.PointerUp(at);
        if (finger) input.SetTouchCount(0);
        return;
    }
    pointerDown_ = true;
    pointer_ = at;
    pointerTo_ = to;
    pointerFrames_ = frames;
}

void RandomChild::SyncAxes(core::Engine& engine) {
    // As the front end mixes them: the keys' axis or the stick, whichever is pushed further.
    auto pick = [](float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; };
    engine.GetInput().SetAxis("Horizontal", pick(keyboard_.Axis("Horizontal"), stickX_));
    engine.GetInput().SetAxis("Vertical", pick(keyboard_.Axis("Vertical"), stickY_));
}

std::string RandomChild::BeforeFrame(core::Engine& engine) {
    core::Input& input = engine.GetInput();
    bool axes = false;
    if (!key_.empty() && --keyFrames_ <= 0) {
        keyboard_.Up(key_, input);
        key_.clear();
        axes = true;
    }
    if (stickFrames_ > 0 && --stickFrames_ == 0) {
        stickX_ = stickY_ = 0.0f;  // the stick springs back to rest
        axes = true;
    }
    if (pointerDown_) {
        if (--pointerFrames_ <= 0) {
            input.PointerUp(pointerTo_);
            if (finger_) input.SetTouchCount(0);
            pointerDown_ = false;
        } else {
            pointer_ = pointer_ +
                       (pointerTo_ - pointer_) * (1.0f / static_cast<float>(pointerFrames_ + 1));
            input.PointerMove(pointer_);
        }
    }
    std::string did;
    if (rest_ > 0) {
        --rest_;
    } else {
        did = Act(engine);
        axes = true;
    }
    if (axes) SyncAxes(engine);
    return did;
}

std::string RandomChild::Act(core::Engine& engine) {
    rest_ = Below(20);
    const int roll = Below(100);
    if (roll < 35) {  // a tap on a control, mostly one not tapped yet
        std::vector<core::Object*> controls = ShownControls(engine);
        if (controls.empty()) return "";
        std::vector<core::Object*> fresh;
        for (core::Object* o : controls) {
            if (!tapped_.count(engine.SceneName() + "|" + o->Path())) fresh.push_back(o);
        }
        const auto& from = !fresh.empty() && Below(4) > 0 ? fresh : controls;
        // The buttons that leave a screen get a tenth of the taps of the others, so that a run
        // stays in a game long enough to see it end.
        auto weight = [](const core::Object* o) {
            return o->Name() == "ButtonKembali" || o->Name() == "ButtonMenu" ? 1 : 10;
        };
        int total = 0;
        for (const core::Object* o : from) total += weight(o);
        core::Object* target = from.back();
        for (int left = Below(total); core::Object * o : from) {
            left -= weight(o);
            if (left < 0) {
                target = o;
                break;
            }
        }
        if (pointerDown_) return "";
        tapped_.insert(engine.SceneName() + "|" + target->Path());
        core::Vec2 at = Within(*target);
        Press(engine, at, at, Below(3), Below(2) == 0);
        return "tap " + target->Path();
    }
    if (roll < 55) {  // a tap anywhere
        if (pointerDown_) return "";
        core::Vec2 at = Anywhere(engine);
        Press(engine, at, at, Below(3), Below(2) == 0);
        return "tap at " + std::to_string(static_cast<int>(at.x)) + "," +
               std::to_string(static_cast<int>(at.y));
    }
    if (roll < 63) {  // a drag, from a control or from anywhere
        if (pointerDown_) return "";
        std::vector<core::Object*> controls = ShownControls(engine);
        core::Vec2 at =
            !controls.empty() && Below(2) == 0
                ? Within(
                      *controls[static_cast<std::size_t>(Below(static_cast<int>(controls.size())))])
                : Anywhere(engine);
        core::Vec2 to = Below(2) == 0 ? Anywhere(engine)
                                      : at + core::Vec2{Between(-200, 200), Between(-60, 60)};
        Press(engine, at, to, 2 + Below(30), Below(2) == 0);
        return "drag from " + std::to_string(static_cast<int>(at.x)) + "," +
               std::to_string(static_cast<int>(at.y));
    }
    if (roll < 83) {  // a key
        static const char* const kNamed[] = {"Left",   "Right",  "Up",    "Down",
                                             "Return", "Escape", "Space", "Keypad Enter"};
        std::string key =
            Below(10) < 6 ? kNamed[Below(8)] : std::string(1, static_cast<char>('A' + Below(26)));
        if (!key_.empty()) keyboard_.Up(key_, engine.GetInput());
        key_ = key;
        keyFrames_ = 1 + Below(12);
        keyboard_.Down(key_, engine.GetInput());
        return "key " + key;
    }
    if (roll < 95) {  // the stick pushed, then let go
        stickX_ = Below(3) == 0 ? 0.0f : Between(-1, 1);
        stickY_ = Below(3) == 0 ? 0.0f : Between(-1, 1);
        stickFrames_ = 1 + Below(40);
        return "stick " + std::to_string(stickX_) + "," + std::to_string(stickY_);
    }
    rest_ = 60 + Below(300);  // a while with the hands off: clocks run out, screens settle
    return "wait " + std::to_string(rest_) + " frames";
}

void RandomChild::LetGo(core::Engine& engine) {
    core::Input& input = engine.GetInput();
    if (!key_.empty()) keyboard_.Up(key_, input);
    key_.clear();
    stickX_ = stickY_ = 0.0f;
    stickFrames_ = 0;
    if (pointerDown_) input.PointerUp(pointerTo_);
    if (finger_) input.SetTouchCount(0);
    pointerDown_ = false;
    SyncAxes(engine);
}

// The first error logged after line `seen`, which moves on to the end of the log.
std::string FirstErrorSince(core::Engine& engine, std::size_t& seen) {
    const auto& lines = engine.GetLog().Lines();
    std::string first;
    for (; seen < lines.size(); ++seen) {
        if (lines[seen].level == core::LogLevel::Error && first.empty()) first = lines[seen].text;
    }
    return first;
}

// The way back a child knows, taken from wherever the app is: the menu button of an end or pause
// screen, else the back button, else the pause button (whose screen has the menu button), else
// the start button of a start screen (the back button shows under the start screens of some
// games, but their dimmed layer takes its taps), on the children's screen the first child's card
// (or a child added, named "A", first), else the back key; each at most three times on one
// screen. Empty when the start menu loads within
// kWayBackFrames, else why not.
std::string WayBack(core::Engine& engine) {
    std::vector<std::string> steps;
    std::map<std::string, int> tries;
    std::string lastScreen;
    std::uint64_t loads = engine.SceneLoads();
    std::size_t logSeen = engine.GetLog().Lines().size();
    int wait = 0;
    auto tried = [&] {
        std::string s;
        for (const auto& step : steps) s += (s.empty() ? "" : ", ") + step;
        return s.empty() ? std::string("nothing") : s;
    };
    for (int f = 0; f < kWayBackFrames; ++f) {
        if (engine.SceneName() == kStartMenu) return "";
        if (std::string error = FirstErrorSince(engine, logSeen); !error.empty()) {
            return "an error on the way back (" + tried() + "): " + error;
        }
        if (engine.QuitRequested())
            return "the app closed on " + engine.SceneName() + " (" + tried() + ")";
        // A new screen (another scene, or other buttons to tap): every way may be tried again.
        std::string screen = std::to_string(engine.SceneLoads());
        for (core::Object* o : ShownControls(engine)) {
            if (app::autoplay::Clickable(o)) screen += "|" + o->Path();
        }
        if (screen != lastScreen) {
            lastScreen = screen;
            tries.clear();
            if (engine.SceneLoads() != loads)
                wait = 0;  // a new scene: on as soon as its buttons stand still
            loads = engine.SceneLoads();
        }
        core::Input& input = engine.GetInput();
        input.ReleaseKey("Escape");
        input.ReleaseButton("Cancel");
        if (wait > 0) {
            --wait;
        } else {
            core::Object* pick = nullptr;
            for (const char* name :
                 {"ButtonMenu", "ButtonKembali", "ButtonJeda", "ButtonStart", "ButtonMula", "Card1",
                  "ButtonSimpan", "KeyA", "AddCard"}) {
                core::Object* o = app::autoplay::ButtonNamed(engine, name);
                if (o && tries[o->Path()] < 3) {
                    pick = o;
                    break;
                }
            }
            if (pick && app::autoplay::Moving(pick)) {
                // It is still flying in: tap once it stands still.
            } else if (pick) {
                ++tries[pick->Path()];
                steps.push_back(engine.SceneName() + ": tap " + pick->Path());
                app::autoplay::Tap(engine, *pick);
                wait = 45;  // longer than any load delay, unless a scene loads first
            } else if (tries["Escape"] < 3) {
                ++tries["Escape"];
                steps.push_back(engine.SceneName() + ": key Escape");
                input.PressKey("Escape");
                input.PressButton("Cancel");
                wait = 45;
            } else {
                return "nothing leads on from " + engine.SceneName() + " (" + tried() + ")";
            }
        }
        engine.Step(kFrame);
    }
    return "the start menu did not load within " + std::to_string(kWayBackFrames / 60) + " s (" +
           tried() + "; left on " + engine.SceneName() + ")";
}

// Runs `prove` in a copy of this process, so the run itself is not touched. Empty when the copy
// reports success, else its report, or how it died (a sanitizer's report is above it then).
std::string InACopy(const std::function<std::string()>& prove) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe for the copy";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(pipeEnds[0]);
        std::string why;
        try {
            why = prove();
        } catch (const std::exception& e) {
            why = std::string("an exception: ") + e.what();
        } catch (...) {
            why = "an exception";
        }
        for (std::size_t at = 0; at < why.size();) {
            ssize_t n = write(pipeEnds[1], why.data() + at, why.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        _exit(why.empty() ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string why;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return "the copy died of signal " + std::to_string(WTERMSIG(status)) + " " + why;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && why.empty()) {
        return "the copy ended with exit code " + std::to_string(WEXITSTATUS(status)) +
               " (a sanitizer's report is above)";
    }
    return why;
}

struct RandomRun {
    std::string start;  // the scene the app opens on
    std::uint64_t seed;
    bool everyLevelOpen;  // a device whose child has won every level, or a new one
    bool handheld;        // a phone or tablet, or a desktop
    int frames;
};

std::string NameOf(const RandomRun& run) {
    return run.start + "_seed" + std::to_string(run.seed) +
           (run.everyLevelOpen ? "_everyLevelOpen" : "_newDevice") +
           (run.handheld ? "_handheld" : "");
}
void PrintTo(const RandomRun& run, std::ostream* os) {
    *os << NameOf(run);
}

class RandomPlayTest : public ::testing::TestWithParam<RandomRun> {};

TEST_P(RandomPlayTest, NeverCrashesLogsAnErrorOrLeavesThePlayerWithoutAWayBackToTheStartMenu) {
    const RandomRun& run = GetParam();
    std::map<std::string, float> prefs;
    if (run.everyLevelOpen) prefs = EveryLevelOpen();
    RandomChild child(run.seed);
    std::unique_ptr<core::Engine> engine = Launch(run.seed, prefs, run.handheld);
    Screen screen;
    screen.Open(*engine);
    ASSERT_TRUE(engine->LoadSceneNow(run.start)) << engine->GetLog().Lines().back().text;

    std::deque<std::string> trail;
    auto trailText = [&] {
        std::string s;
        for (const auto& line : trail) s += "\n  " + line;
        return s;
    };
    std::map<std::string, int> entered{{run.start, 1}};
    std::set<std::string> failed;  // one report of each kind and scene is enough
    std::uint64_t loads = engine->SceneLoads();
    std::size_t logSeen = 0;
    int sinceCheck = 0, launches = 1, checks = 0;
    auto report = [&](const std::string& kind, int frame, const std::string& what) {
        if (!failed.insert(kind + "|" + engine->SceneName()).second) return;
        ADD_FAILURE() << NameOf(run) << ", frame " << frame << ", on " << engine->SceneName()
                      << ": " << what << "\nthe last actions:" << trailText();
    };
    auto checkpoint = [&](int frame, bool draw) {
        ++checks;
        sinceCheck = 0;
        if (draw) screen.Draw();  // what the window shows now
        core::Engine& e = *engine;
        std::string why = InACopy([&] {
            child.LetGo(e);
            return WayBack(e);
        });
        if (!why.empty()) report("way back", frame, "no way back to the start menu: " + why);
    };

    std::string layers = Layers(*engine);
    checkpoint(0, true);
    for (int frame = 1; frame <= run.frames; ++frame) {
        if (std::string did = child.BeforeFrame(*engine); !did.empty()) {
            trail.push_back(std::to_string(frame) + " " + engine->SceneName() + ": " + did);
            if (trail.size() > kTrail) trail.pop_front();
        }
        engine->Step(kFrame);
        if (std::string error = FirstErrorSince(*engine, logSeen); !error.empty())
            report("error", frame, error);
        if (engine->QuitRequested()) {
            // The back key on the start menu closes the app: the child opens it again.
            if (engine->SceneName() != kStartMenu) report("closed", frame, "the app closed");
            prefs = engine->Prefs().All();
            auto next =
                Launch(run.seed + static_cast<std::uint64_t>(launches), prefs, run.handheld);
            screen.Open(*next);
            engine = std::move(next);
            ++launches;
            child.Relaunched();
            ASSERT_TRUE(engine->LoadSceneNow(kStartMenu));
            loads = engine->SceneLoads();
            logSeen = 0;
            trail.push_back(std::to_string(frame) + " the app closed and was opened again");
            continue;
        }
        const bool newScene = engine->SceneLoads() != loads;
        if (newScene) {
            loads = engine->SceneLoads();
            ++entered[engine->SceneName()];
        }
        // Another screen shown or hidden over the scene, looked at now and then (a scene walk).
        bool newLayers = false;
        if (newScene || frame % kLayersEvery == 0) {
            std::string now = Layers(*engine);
            newLayers = now != layers;
            layers = std::move(now);
        }
        if (newScene || (newLayers && sinceCheck >= kLayersGap) || ++sinceCheck >= kCheckEvery) {
            checkpoint(frame, newScene);
        }
    }
    checkpoint(run.frames, true);

    std::ostringstream seen;
    for (const auto& [scene, times] : entered) seen << " " << scene << "x" << times;
    std::cout << NameOf(run) << ": " << run.frames << " frames, " << launches << " launches, "
              << checks << " checkpoints, " << entered.size() << " scenes:" << seen.str() << "\n";
}

// From the start menu, as the app opens: a few seeds, long runs, on a new device and on one
// where every level is open, on a desktop and on a handheld.
INSTANTIATE_TEST_SUITE_P(FromTheStartMenu, RandomPlayTest,
                         ::testing::Values(RandomRun{kStartMenu, 101, false, false, 12000},
                                           RandomRun{kStartMenu, 102, false, true, 12000},
                                           RandomRun{kStartMenu, 103, true, false, 12000},
                                           RandomRun{kStartMenu, 104, true, true, 12000}),
                         [](const auto& info) { return NameOf(info.param); });

// Every screen, the app opened on it as `--scene` opens it: a shorter run each, so that random
// input reaches the screens the runs above did not.
std::vector<RandomRun> EveryScreen() {
    std::vector<std::string> scenes;
    for (const auto& f : fs::directory_iterator(kContent + "/scenes")) {
        if (f.path().extension() == ".json") scenes.push_back(f.path().stem().string());
    }
    std::sort(scenes.begin(), scenes.end());
    std::vector<RandomRun> runs;
    for (const auto& scene : scenes) {
        // A seed of its own that stays the same: FNV-1a of the name.
        std::uint64_t seed = 1469598103934665603ULL;
        for (unsigned char c : scene) seed = (seed ^ c) * 1099511628211ULL;
        runs.push_back({scene, seed % 1000, true, false, 900});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(OnEveryScreen, RandomPlayTest, ::testing::ValuesIn(EveryScreen()),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
