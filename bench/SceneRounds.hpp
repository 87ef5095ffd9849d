// The shipped scenes loaded one after another in one engine, as a long session goes from screen
// to screen: for the 10,000-load measurement (bench/scene_loads.cpp) and its bounded test
// (tests/SceneLoads_test.cpp). Header only, so that the test build needs no benchmark library.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/Content.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own count, declared here as its interface header declares it: GCC does
// not ship that header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace bench {

inline constexpr float kSceneFrame = 1.0f / 60.0f;

// The names of the scene files of a content folder (not its templates), sorted.
inline std::vector<std::string> ContentScenes(const std::filesystem::path& content) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(content / "scenes")) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the app gives its engine before the first scene: its scripts, the content's index,
// fonts and sound lengths. Empty, or why the fonts are missing.
inline std::string PrepareContentEngine(core::Engine& engine, const std::filesystem::path& content) {
    app::RegisterScripts(engine.Scripts());
    engine.GetResources().IndexFolder(content);
    std::string error;
    if (!app::IndexFonts(engine.GetResources(), error)) return error;
    app::MeasureSounds(engine.GetResources());
    return {};
}

// Loads the scene and runs `frames` frames of it, the sound events taken each frame as the
// audio output takes them, and `afterFrame` (if given) called after each. False when the scene
// did not load.
inline bool LoadAndStep(core::Engine& engine, const std::string& scene, int frames,
                        const std::function<void()>& afterFrame = {}) {
    if (!engine.LoadSceneNow(scene)) return false;
    for (int i = 0; i < frames; ++i) {
        engine.Step(kSceneFrame);
        engine.TakeSoundEvents();
        if (afterFrame) afterFrame();
    }
    return true;
}

// What the engine holds that a scene load could leave behind.
struct Held {
    std::size_t objects = 0;       // live objects, reachable or not
    std::size_t survivors = 0;     // objects kept across scenes
    std::size_t routines = 0;
    std::size_t invokes = 0;       // delayed calls waiting
    std::size_t logLines = 0;
    std::size_t soundHistory = 0;

    bool operator==(const Held&) const = default;
};

inline Held HeldBy(core::Engine& engine) {
    Held h;
    h.objects = engine.GetWorld().ObjectCount();
    h.survivors = engine.GetWorld().Survivors().size();
    h.routines = engine.GetScheduler().Count();
    h.invokes = engine.PendingInvokes();
    h.logLines = engine.GetLog().Lines().size();
    h.soundHistory = engine.SoundHistory().size();
    return h;
}

inline std::string Describe(const Held& h) {
    return std::to_string(h.objects) + " objects (" + std::to_string(h.survivors) + " kept across scenes), " +
           std::to_string(h.routines) + " routines, " + std::to_string(h.invokes) + " delayed calls, " +
           std::to_string(h.logLines) + " log lines, " + std::to_string(h.soundHistory) + " sound events kept";
}

// The resident size of this process in KiB, from /proc/self/statm; 0 when it cannot be read.
inline long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The bytes the program's allocations hold now. Unlike the resident size it does not count what
// the allocator keeps after a free (glibc's free lists, AddressSanitizer's quarantine).
inline std::size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace bench
