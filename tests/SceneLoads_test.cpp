// A long session in one engine: the shipped scenes loaded in turn 1,000 times, each stepped a few
// frames, with the app's scripts. After a warm-up of two rounds, every later visit of a scene
// leaves the engine holding what the same scene left it holding in the warm-up (objects,
// routines, delayed calls, log lines), and the heap in use does not grow past a margin. The
// heap is read from the allocator, not from the resident size, which under AddressSanitizer
// also holds freed memory in quarantine; the resident size is bounded only generously.
// bench/scene_loads.cpp runs the same for 10,000 loads and prints the numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bench/SceneRounds.hpp"

namespace {

constexpr int kLoads = 1000;
constexpr int kFrames = 5;
// A leak of a few hundred bytes a load would pass these over 1,000 loads; one of a scene's
// objects or texts a load would not. The engine's whole heap is about half a megabyte.
constexpr long long kHeapMarginBytes = 256 * 1024;
constexpr long kResidentMarginKiB = 512 * 1024;  // the quarantine alone may take 256 MiB

TEST(SceneLoadsTest, AThousandLoadsInOneEngineHoldNoMoreThanTheFirstRounds) {
    const std::filesystem::path content = std::filesystem::path(BIJAK_SOURCE_DIR) / "content";
    const std::vector<std::string> scenes = bench::ContentScenes(content);
    ASSERT_GT(scenes.size(), 40u);
    core::Engine engine;
    ASSERT_EQ(bench::PrepareContentEngine(engine, content), "");
    // Every game scene says how its advert load went: the log keeps only its latest lines, here
    // fewer than a round writes, so that it holds as many at every visit after the first round.
    engine.GetLog().SetLineLimit(16);

    const int round = static_cast<int>(scenes.size());
    const int warmUp = 2 * round;
    std::map<std::string, bench::Held> heldAfter;  // by scene, from the second round
    long long warmHeap = 0;
    long warmKiB = 0;
    long long lastHeap = 0;
    int lastRound = 0;
    for (int i = 0; i < kLoads; ++i) {
        const std::string& scene = scenes[static_cast<std::size_t>(i % round)];
        ASSERT_TRUE(bench::LoadAndStep(engine, scene, kFrames))
            << "load " << i << ": " << engine.GetLog().Lines().back().text;
        const bench::Held held = bench::HeldBy(engine);
        if (i >= round && i < warmUp) {
            heldAfter[scene] = held;
        } else if (i >= warmUp) {
            ASSERT_EQ(bench::Describe(held), bench::Describe(heldAfter.at(scene)))
                << "load " << i << " of " << scene << " against its load " << (i % round + round);
        }
        const int done = i + 1;
        if (done % round != 0) continue;
        if (done == warmUp) {
            warmHeap = static_cast<long long>(bench::HeapBytes());
            warmKiB = bench::ResidentKiB();
        } else if (done > warmUp) {
            lastHeap = static_cast<long long>(bench::HeapBytes());
            lastRound = done;
        }
    }
    ASSERT_GT(lastRound, warmUp);
    const long long heapGrowth = lastHeap - warmHeap;
    const long residentGrowth = bench::ResidentKiB() - warmKiB;
    EXPECT_LT(heapGrowth, kHeapMarginBytes) << "heap in use " << warmHeap << " bytes after the warm-up, " << lastHeap
                                            << " after " << lastRound << " loads";
    EXPECT_LT(residentGrowth, kResidentMarginKiB);
    std::cout << "[ memory   ] " << lastRound - warmUp << " loads after a warm-up of " << warmUp
              << ": heap in use " << heapGrowth << " bytes more (" << lastHeap << "), resident " << residentGrowth << " KiB more\n";
}

}  // namespace
