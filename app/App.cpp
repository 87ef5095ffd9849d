// One run of the bijak binary.
#include "app/App.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/AdvertScreen.hpp"
#include "app/Audio.hpp"
#include "app/Autoplay.hpp"
#include "app/Content.hpp"
#include "app/CurlDownloader.hpp"
#include "app/Dump.hpp"
#include "app/EspeakSpeech.hpp"
#include "app/FrameClock.hpp"
#include "app/HouseAdverts.hpp"
#include "app/InputScript.hpp"
#include "app/Png.hpp"
#include "app/Renderer.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr double kFrameTime = FrameClock::kFrameTime;
// After this many steps of a still window, the loop wakes for kStillBatch steps at a time.
constexpr long long kStillBeforeBatching = 60;
constexpr int kStillBatch = 3;
// Steps (ten seconds) an autoplayer looks at an interstitial before it closes it: longer than
// any end screen takes to settle, so a run that ends on one ends with the advert over it.
constexpr int kAdvertLookFrames = 600;

// Input from the real devices, into the engine's named inputs, through the window: what it
// shows over the scene (an advert) takes input first.
class Devices {
public:
    Devices(core::Engine& engine, Keyboard& keyboard, SceneWindow& window)
        : engine_(engine), keyboard_(keyboard), window_(window) {}
    ~Devices() {
        for (auto* pad : pads_) SDL_GameControllerClose(pad);
    }

    // Returns false when the window asks to close.
    bool Handle(const SDL_Event& e) {
        core::Input& input = engine_.GetInput();
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_KEYDOWN:
                if (!e.key.repeat) {
                    const char* key = SDL_GetKeyName(e.key.keysym.sym);
                    if (!window_.Press(key)) keyboard_.Down(key, input);
                    keysChanged_ = true;
                }
                break;
            case SDL_KEYUP:
                keyboard_.Up(SDL_GetKeyName(e.key.keysym.sym), input);
                keysChanged_ = true;
                break;
            case SDL_MOUSEMOTION:
                mouseDx_ += static_cast<float>(e.motion.xrel);
                mouseDy_ -= static_cast<float>(e.motion.yrel);
                if (!window_.Holds()) {
                    input.PointerMove(window_.ToCanvas({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    Pointer(e.type == SDL_MOUSEBUTTONDOWN, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                            true);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP: {
                touches_ += e.type == SDL_FINGERDOWN ? 1 : -1;
                if (touches_ < 0) touches_ = 0;
                input.SetTouchCount(touches_);
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(SDL_GetRenderer(SDL_GetWindowFromID(e.tfinger.windowID)), &w, &h);
                Pointer(e.type == SDL_FINGERDOWN, {e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)},
                        false);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
                const char* named = button == SDL_CONTROLLER_BUTTON_A   ? "Submit"
                                    : button == SDL_CONTROLLER_BUTTON_B ? "Cancel"
                                                                        : nullptr;
                // Cancel closes an advert over the scene; the scene gets no button while it shows,
                // nor the release of one it did not get.
                if (down && window_.Press(named ? named : SDL_GameControllerGetStringForButton(button))) {
                    takenButtons_.insert(button);
                    break;
                }
                if (!down && takenButtons_.erase(button)) break;
                if (named) down ? input.PressButton(named) : input.ReleaseButton(named);
                if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) dpadX_ = down ? -1.0f : 0.0f;
                if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) dpadX_ = down ? 1.0f : 0.0f;
                if (button == SDL_CONTROLLER_BUTTON_DPAD_UP) dpadY_ = down ? 1.0f : 0.0f;
                if (button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) dpadY_ = down ? -1.0f : 0.0f;
                keysChanged_ = true;
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                if (std::fabs(v) < 0.2f) v = 0.0f;  // the stick's rest is never quite 0
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = v;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = -v;
                keysChanged_ = true;
                break;
            }
            default: break;
        }
        return true;
    }

    // Once per frame, before the step.
    void EndOfEvents() {
        core::Input& input = engine_.GetInput();
        const bool held = window_.Holds();
        input.SetAxis("Mouse X", held ? 0.0f : mouseDx_ * 0.1f);
        input.SetAxis("Mouse Y", held ? 0.0f : mouseDy_ * 0.1f);
        mouseDx_ = mouseDy_ = 0.0f;
        if (held) {
            // At rest while the window holds the scene's input; as the devices are once it ends.
            input.SetAxis("Horizontal", 0.0f);
            input.SetAxis("Vertical", 0.0f);
            keysChanged_ = true;
        } else if (keysChanged_) {
            auto pick = [](float a, float b, float c) {
                float best = a;
                if (std::fabs(b) > std::fabs(best)) best = b;
                if (std::fabs(c) > std::fabs(best)) best = c;
                return best;
            };
            input.SetAxis("Horizontal", pick(keyboard_.Axis("Horizontal"), stickX_, dpadX_));
            input.SetAxis("Vertical", pick(keyboard_.Axis("Vertical"), stickY_, dpadY_));
            keysChanged_ = false;
        }
    }

    // The button under the mouse's press, drawn pressed; none when the press was not the scene's.
    core::ObjectRef Pressed() const { return pressed_; }

private:
    void Pointer(bool down, core::Vec2 windowPixel, bool mouse) {
        core::Input& input = engine_.GetInput();
        const SceneWindow::Route route = window_.Pointer(down, windowPixel);
        if (route == SceneWindow::Route::Taken) {
            if (mouse) pressed_ = {};
            return;
        }
        const core::Vec2 at = route == SceneWindow::Route::Released ? kNowhere : window_.ToCanvas(windowPixel);
        if (down) {
            input.PointerDown(at);
            if (mouse) {
                core::Object* hit = engine_.ButtonAt(at);
                pressed_ = hit ? hit->Ref() : core::ObjectRef{};
            }
        } else {
            input.PointerUp(at);
            if (mouse) pressed_ = {};
        }
    }

    core::Engine& engine_;
    Keyboard& keyboard_;
    SceneWindow& window_;
    core::ObjectRef pressed_;
    std::set<SDL_GameControllerButton> takenButtons_;
    std::vector<SDL_GameController*> pads_;
    float mouseDx_ = 0, mouseDy_ = 0, stickX_ = 0, stickY_ = 0, dpadX_ = 0, dpadY_ = 0;
    int touches_ = 0;
    bool keysChanged_ = false;
};

// The signal that asked the run to stop, or 0: the process's one piece of state outside the
// engine, because a signal handler can reach nothing else. The handler only sets it; the frame
// loop looks at it once a frame and ends the run as a quit does.
volatile std::sig_atomic_t stopSignal = 0;
// The write end of the frame loop's StopPipe while the loop runs, else -1.
volatile std::sig_atomic_t wakeFd = -1;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
    int fd = wakeFd;
    if (fd >= 0) {
        int saved = errno;  // the interrupted code may be about to read it
        char byte = 1;
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
        errno = saved;
    }
}

// SIGTERM and SIGINT for the length of a run. The first one restores the default action, so a
// second one ends the process at once, whatever the run is busy with.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;  // and no SA_RESTART: a blocking wait returns early
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &old_[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool Asked() { return stopSignal != 0; }
    static const char* Name() { return stopSignal == SIGINT ? "SIGINT" : "SIGTERM"; }

private:
    static constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};
    std::array<struct sigaction, 2> old_{};
};

// The frame loop's sleep between steps, which a stop signal ends at once: the handler writes a
// byte to a pipe (as much as a handler may do) and the sleep waits on the pipe. One system call
// a frame; input that comes meanwhile waits in SDL's queue for the next step, which is when it
// would be handled anyway. Lives while the loop does.
class StopPipe {
public:
    StopPipe() {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) == 0) wakeFd = fds_[1];
    }
    ~StopPipe() {
        wakeFd = -1;
        // The pipe stays open to the process's end: a handler that read wakeFd just before it
        // was cleared may still write, and must not reach a descriptor opened since.
    }
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;

    // Sleeps up to `seconds`, less when a stop signal comes.
    void Sleep(double seconds) const {
        int ms = static_cast<int>(std::ceil(seconds * 1000.0));
        if (ms <= 0) return;
        if (fds_[0] < 0) {
            SDL_Delay(static_cast<Uint32>(ms));
            return;
        }
        pollfd in{fds_[0], POLLIN, 0};
        if (poll(&in, 1, ms) > 0) {
            char bytes[16];
            while (read(fds_[0], bytes, sizeof bytes) > 0) {
            }
        }
    }

private:
    std::array<int, 2> fds_{-1, -1};
};

// SDL's video and events, and the text renderer. Sound and game controllers are started later,
// once the first frame is on screen.
struct SdlLibraries {
    bool ok = false;
    explicit SdlLibraries(bool video) {
        if (SDL_Init(video ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS) != 0) {
            std::cerr << "bijak: " << SDL_GetError() << "\n";
            return;
        }
        if (TTF_Init() != 0) {
            std::cerr << "bijak: " << TTF_GetError() << "\n";
            return;
        }
        ok = true;
    }
    ~SdlLibraries() {
        TTF_Quit();
        // SDL's sound is left to the process's exit: stopping it waits for its threads (ALSA's
        // device watcher sleeps in tenths of a second), which the exit ends at once. The device
        // itself was paused when the Audio went.
        Uint32 started = SDL_WasInit(SDL_INIT_EVERYTHING);
        if (started & SDL_INIT_AUDIO) {
            SDL_QuitSubSystem(started & ~SDL_INIT_AUDIO);
        } else {
            SDL_Quit();
        }
    }
};

AdvertMode AdvertModeOf(Options::Ads ads) {
    switch (ads) {
        case Options::Ads::House: return AdvertMode::House;
        case Options::Ads::Fail: return AdvertMode::Fail;
        case Options::Ads::Empty: return AdvertMode::Empty;
        case Options::Ads::Off: return AdvertMode::Off;
    }
    return AdvertMode::Off;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int Run(const Options& options) {
    // Software rendering without SDL's hidden OpenGL copy of the window: far lighter here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SIGTERM and SIGINT are the run's own (StopSignals), not turned into a window's close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    StopSignals stopSignals;
    if (options.headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlLibraries sdl(!options.headless);
    if (!sdl.ok) return 1;

    fs::path dataDir = DataDir(options);
    core::EngineServices services;
    core::Log* urlLog = nullptr;  // the engine's, once it exists
    services.downloader = std::make_unique<CurlDownloader>();
    services.random = std::make_unique<core::SeededRandom>(options.seed ? *options.seed : std::random_device{}());
    auto houseAdverts = std::make_unique<HouseAdverts>(AdvertModeOf(options.ads));
    HouseAdverts& adverts = *houseAdverts;  // the engine's, which outlives the frame loop
    services.adverts = std::move(houseAdverts);
    if (!options.headless) {
        auto start = std::chrono::steady_clock::now();
        services.realClock = [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        services.openUrl = [&log = urlLog](const std::string& url) {
            // Only web addresses go to the desktop's opener, and never through a shell.
            if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
                SDL_OpenURL(url.c_str());
            } else if (log) {
                log->Warning("Not opened: \"" + url + "\" is not an http or https address");
            }
        };
    }
    core::Engine engine(std::move(services));
    urlLog = &engine.GetLog();
    // Speech is made on the synthesiser's thread and reaches the audio through the channel; the
    // one line it may have to say (it could not start) goes to the log on the main thread.
    auto speechChannel = std::make_shared<SpeechChannel>();
    auto espeak = std::make_unique<EspeakSpeech>(speechChannel, [&engine](const std::string& line) {
        engine.Post([&engine, line] { engine.GetLog().Warning(line); });
    });
    EspeakSpeech& speech = *espeak;  // the engine's, which outlives the frame loop
    engine.SetSpeech(std::move(espeak));
    // Every log line goes to stderr as it is written, from the start: a run killed at any
    // moment has said which of its saves are on disk.
    engine.GetLog().SetSink([](const core::LogLine& line) {
        std::cerr << "[" << core::LogLevelName(line.level) << "] " << line.text << "\n";
    });
    auto prefs = std::make_unique<core::FilePreferences>(dataDir / "preferences", engine.GetLog());
    prefs->ReportSaves(true);
    engine.SetPreferences(std::move(prefs));
    engine.SetProfiles(std::make_unique<core::Profiles>(dataDir / "profiles.json", engine.GetLog()));
    // The child who played last plays on, whatever screen the run opens on.
    if (const core::ChildProfile* last = engine.GetProfiles().Last()) engine.ChooseChild(last->id);
    RegisterScripts(engine.Scripts());
    fs::path content = ContentDir(options);
    engine.GetResources().IndexFolder(content);
    std::string error;
    if (!IndexFonts(engine.GetResources(), error)) {
        std::cerr << "bijak: " << error << "\n";
        return 1;
    }
    MeasureSounds(engine.GetResources());
    if (adverts.Mode() == AdvertMode::House) {
        // A broken file is the content's fault: the run goes on, without house adverts.
        if (auto set = ReadHouseAdverts(engine.GetResources(), error)) {
            adverts.UseAdverts(std::move(*set));
        } else if (!error.empty()) {
            engine.GetLog().Error("House adverts: " + error + "; no house adverts are shown");
            error.clear();
        } else {
            engine.GetLog().Warning("House adverts: the content has no data/HouseAdverts.json; none are shown");
        }
    }
    for (const auto& [key, value] : options.prefs) engine.Prefs().SetFloat(key, value);
    if (options.handheld) engine.GetInput().deviceKind = core::DeviceKind::Handheld;

    InputScript script;
    if (options.inputFile == "-") {
        script = InputScript::Stream(0, "stdin");
        script.StopWaitingWhen(StopSignals::Asked);
    } else if (!options.inputFile.empty()) {
        script = InputScript::Load(options.inputFile, error);
        if (!error.empty()) {
            std::cerr << "bijak: " << error << "\n";
            return 2;
        }
    }

    if (!engine.GetResources().HasScene(options.scene)) {
        std::cerr << "bijak: no scene named \"" << options.scene << "\" in " << content.string() << "\n";
        return 2;
    }
    if (!engine.LoadSceneNow(options.scene)) return 2;  // the log has said why
    std::optional<Autoplayer> autoplayer;
    if (options.autoplay != Options::Autoplay::Off) {
        if (!Autoplayer::CanPlay(engine)) {
            std::cerr << "bijak: --autoplay needs a game scene; \"" << options.scene << "\" has no game to play\n";
            return 2;
        }
        autoplayer.emplace(options.autoplay == Options::Autoplay::Win ? Autoplayer::Goal::Win : Autoplayer::Goal::Lose);
    }
    // A player that cannot finish (a quiz that never ends) stops after half an hour of play.
    const long long frameLimit = options.frames ? *options.frames : (autoplayer ? 60LL * 60 * 30 : -1);  // -1: none

    // The output: a window, or an offscreen surface of the same size.
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    if (options.headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, options.windowWidth, options.windowHeight, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        sdlRenderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else {
        window = SDL_CreateWindow("Bijak", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                                  options.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        sdlRenderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    }
    if (!sdlRenderer) {
        std::cerr << "bijak: no output: " << SDL_GetError() << "\n";
        return 1;
    }
    int exitCode = 0;
    {
        Renderer renderer(sdlRenderer, engine);
        // The adverts on the window; input, scripted input and dumps meet the scene through it.
        AdvertScreen screen(adverts, engine.GetResources(), engine.GetLog());
        script.SetWindow(&screen);
        StopPipe sleeper;
        Audio audio(engine);
        audio.UseSpeech(speechChannel);
        script.AddDumpPart(&audio);
        script.AddDumpPart(&speech);
        // A window's sound device and game controllers are opened after its first frame is on
        // screen; the sounds of the frames before wait for the device.
        bool deviceStartsPending = !options.headless;
        Keyboard keyboard;
        Devices devices(engine, keyboard, screen);
        std::uint64_t loads = engine.SceneLoads();
        bool mustDraw = true;
        long long frame = 0;
        long long framesRun = 0;
        FrameClock clock(Seconds());
        long long stillFrames = 0;  // steps since the window last changed
        int advertFrames = 0;       // steps an interstitial has been shown to the autoplayer
        int w = options.windowWidth, h = options.windowHeight;
        screen.Refresh(w, h, engine.CanvasSize());
        // The canvas where the adverts leave it room, and the adverts over it, for the drawing
        // that follows and the input after it.
        auto showAdverts = [&] {
            screen.Refresh(w, h, engine.CanvasSize());
            renderer.SetCanvasArea(screen.CanvasArea());
            renderer.SetOverlays(screen.Overlays());
        };
        bool open = true;
        auto handle = [&](const SDL_Event& e) {
            if (!devices.Handle(e)) open = false;
            if (e.type == SDL_WINDOWEVENT) mustDraw = true;
        };
        // One step of the game; false when the run ends with it.
        auto step = [&] {
            if (options.headless) {
                // A headless run waits for the downloads, advert loads and speech under way, so
                // that each ends between the same two frames and a run is the same every time; its
                // input then meets the adverts as this frame has them. A window's never waits.
                while ((engine.GetDownloader().InFlight() > 0 || adverts.InFlight() > 0 || speech.InFlight() > 0) &&
                       !StopSignals::Asked()) {
                    SDL_Delay(1);
                }
                if (StopSignals::Asked()) return false;
                screen.Refresh(w, h, engine.CanvasSize());
            }
            devices.EndOfEvents();
            ++frame;
            if (autoplayer) {
                // A child looks at an advert for a while and closes it before playing on (its
                // taps would not reach the game); a run that ends on the end screen under it
                // ends with it shown.
                advertFrames = screen.InterstitialShown() ? advertFrames + 1 : 0;
                if (advertFrames >= kAdvertLookFrames) {
                    screen.CloseInterstitial();
                    advertFrames = 0;
                }
                // It watches the game under the advert, but its taps cannot reach it.
                autoplayer->BeforeFrame(engine);
                if (screen.InterstitialShown()) engine.GetInput().DropPendingPointer();
            }
            if (!script.BeforeFrame(frame, engine, keyboard, exitCode, error)) {
                if (!error.empty()) std::cerr << "bijak: " << error << "\n";
                return false;
            }
            engine.Step(static_cast<float>(kFrameTime));
            adverts.Advance(kFrameTime);
            framesRun = frame;
            audio.Sync(deviceStartsPending);
            if (engine.SceneLoads() != loads) {
                loads = engine.SceneLoads();
                renderer.ReleaseSceneAssets();
                audio.ReleaseUnused();
                mustDraw = true;
            }
            if (!script.AfterFrame(engine, exitCode, error)) {
                std::cerr << "bijak: " << error << "\n";
                return false;
            }
            if (engine.QuitRequested()) return false;
            if (autoplayer && autoplayer->Result()) return false;
            return true;
        };
        while (open && !StopSignals::Asked()) {
            if (window) {
                int outputW = w, outputH = h;
                SDL_GetRendererOutputSize(sdlRenderer, &outputW, &outputH);
                if (outputW != w || outputH != h) {
                    w = outputW;
                    h = outputH;
                    screen.Refresh(w, h, engine.CanvasSize());
                }
            }
            // A window steps on the frame clock and sleeps in between; a headless run steps as
            // fast as it can, one step a turn. The events that came meanwhile go to the step.
            int steps = 1;
            if (window) {
                // A screen that has stood still for a second wakes the loop for a few steps at
                // a time: the game's clock keeps its steps, the machine wakes a third as often,
                // and the first change brings back a wake a step.
                const int batch = stillFrames >= kStillBeforeBatching ? kStillBatch : 1;
                while (!StopSignals::Asked() && clock.UntilDue(Seconds(), batch) > 0) {
                    sleeper.Sleep(clock.UntilDue(Seconds(), batch));
                }
                steps = clock.Due(Seconds());
            }
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle(e);
            if (!open || StopSignals::Asked()) break;
            // Steps the clock gives after a late wake stop at the frame limit; the first one is
            // always run, as --frames 0 runs one.
            bool going = step();
            for (int i = 1; i < steps && going && !(frameLimit >= 0 && frame >= frameLimit); ++i) going = step();
            if (!going) break;
            bool lastFrame = frameLimit >= 0 && frame >= frameLimit;
            if (window) {
                // What the adverts' thread brought (a banner) is drawn at the step after it came.
                showAdverts();
                // Only what changed is drawn, and only that goes to the screen: the software
                // renderer draws into the window's surface, so its rectangles are all there is to
                // copy out. A frame like the one before presents nothing.
                if (mustDraw) renderer.Invalidate();
                mustDraw = false;
                std::vector<SDL_Rect> changed = renderer.DrawChanged(w, h, devices.Pressed());
                stillFrames = changed.empty() ? stillFrames + steps : 0;
                if (!changed.empty()) {
                    SDL_RenderFlush(sdlRenderer);
                    if (SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size())) != 0) {
                        SDL_RenderPresent(sdlRenderer);
                    }
                }
                if (deviceStartsPending) {
                    deviceStartsPending = false;
                    audio.Open();
                    audio.LeaveDeviceToExit();  // the run ends with the process
                    // Pads already plugged in arrive as added devices, as later ones do.
                    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
                        engine.GetLog().Warning(std::string("No game controllers: ") + SDL_GetError());
                    }
                }
            }
            if (lastFrame) break;
            // A headless run without --frames is one frame, unless its input comes as it runs.
            if (options.headless && frameLimit < 0 && !script.Streaming()) break;
        }
        if (StopSignals::Asked()) {
            std::cerr << "bijak: " << StopSignals::Name() << ": stopped after " << framesRun << " frames\n";
        }
        if (!options.screenshot.empty()) {
            if (window) SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
            showAdverts();
            renderer.Draw(w, h, devices.Pressed());
            SDL_RenderPresent(sdlRenderer);
            SDL_Surface* shot = surface;
            bool owned = false;
            if (!shot) {
                shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                owned = true;
                if (shot) SDL_RenderReadPixels(sdlRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
            }
            std::string shotError = shot ? "" : "\"" + options.screenshot + "\": " + SDL_GetError();
            if (!shot || !SavePng(shot, options.screenshot, shotError)) {
                std::cerr << "bijak: cannot write screenshot " << shotError << "\n";
                if (exitCode == 0) exitCode = 1;
            }
            if (owned && shot) SDL_FreeSurface(shot);
        }
        if (!options.dumpFile.empty()) {
            std::string dumpError;
            if (!WriteDump(engine, options.dumpFile, dumpError, {&screen, &audio, &speech})) {
                std::cerr << "bijak: " << dumpError << "\n";
                if (exitCode == 0) exitCode = 1;
            }
        }
    }
    SDL_DestroyRenderer(sdlRenderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    if (autoplayer) {
        if (autoplayer->Result()) {
            std::cout << *autoplayer->Result() << std::endl;
        } else {
            std::cout << "result: unfinished" << std::endl;
            if (exitCode == 0) exitCode = 4;
        }
    }
    return exitCode;
}

}  // namespace app
