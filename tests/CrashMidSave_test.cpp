// The bijak binary killed with SIGKILL at random moments while it stores best scores, 300 times:
// after every kill the preference file loads without a word of damage, and it holds exactly the
// contents after one of the writes of the run, no earlier than the last write the run reported
// done.
//
// Each run stores changing values quickly: best scores of other levels given with --pref (one
// save each, from a counter that only grows), the sound setting the scene stores when it starts,
// then the best score of the level the autoplayer wins. What a run reported done is what its
// output says: each "preferences saved" line of its log counts one write, the autoplayer's
// result line all of them. The moment of a kill is drawn (seeded) as a save to wait for, seen
// as the file it wrote is closed, and a delay after it; runs go in several data directories at
// once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.hpp"
#include "core/Preferences.hpp"
#include "tests/Process.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using State = std::map<std::string, float>;

constexpr int kKills = 300;
constexpr int kWorkers = 4;         // data directories killed in at the same time
constexpr int kCounterWrites = 20;  // --pref saves per run, a millisecond or two each
constexpr unsigned kSeed = 1212;
const std::string kLevel = "QB_Game1";  // a quiz the autoplayer wins in half a second
const std::string kBestKey = kLevel + "HighScore";
const std::string kTemp = "preferences.tmp-";
const std::string kSaved = "preferences saved to '";

struct Write {
    std::string key;
    float value;
};

// The writes of one run in their order: the level's best score set back to 0 so that the win
// stores it again, the counters on the best scores of five other levels, the sound setting, the
// win. `counter` is the first counter value of the run.
std::vector<Write> WritesOfRun(long long counter, float bestScore) {
    std::vector<Write> writes{{kBestKey, 0.0f}};
    for (int i = 0; i < kCounterWrites; ++i) {
        writes.push_back({"QB_Game" + std::to_string(2 + i % 5) + "HighScore", static_cast<float>(counter + i)});
    }
    writes.push_back({"SoundVolume", 1.0f});
    writes.push_back({kBestKey, bestScore});
    return writes;
}
constexpr int kPrefSaves = kCounterWrites + 1;  // the saves of the --pref options
constexpr int kSoundSave = kPrefSaves + 1;      // the save of the sound setting, counted from 1

std::vector<std::string> Arguments(const std::string& dataDir, long long counter) {
    std::vector<std::string> args{BIJAK_BINARY, "--headless", "--data-dir", dataDir, "--scene", kLevel,
                                  "--autoplay", "win", "--seed", "1"};
    for (const Write& w : WritesOfRun(counter, 0.0f)) {
        if (w.key == "SoundVolume") break;  // from here on the app writes by itself
        args.push_back("--pref");
        args.push_back(w.key + "=" + std::to_string(static_cast<long long>(w.value)));
    }
    return args;
}

// Leaks are looked for by the other runs of the binary; here the check at exit would only
// lengthen the runs that are not killed.
const std::vector<std::string> kEnvironment = {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};

// When to kill: `delay` after the `save`-th save of the run closed what it wrote (0: after the
// start).
struct KillAt {
    int save = 0;
    std::chrono::microseconds delay{0};
};

struct Run {
    int exitCode = -1;  // 128 + 9 when the kill ended it
    double seconds = 0;
    std::vector<double> saves;  // seconds after the start at which each save closed what it wrote
    std::string out, err;
    bool tempLeft = false;  // a temporary of this run was there after it: killed inside a save
    std::string problem;    // why it could not be started or watched
};

// A descriptor closed when it goes.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Starts a run, kills it at `kill` unless it ends first, and looks at what it left.
Run RunAndKill(const std::vector<std::string>& args, const std::string& scratch, const std::string& dataDir,
               std::optional<KillAt> kill) {
    Run run;
    const std::string outFile = scratch + "/out", errFile = scratch + "/err";
    Fd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch.fd < 0 || ::inotify_add_watch(watch.fd, dataDir.c_str(), IN_CLOSE_WRITE) < 0) {
        run.problem = "cannot watch " + dataDir + ": " + std::strerror(errno);
        return run;
    }
    const auto start = Clock::now();
    const pid_t pid = e2e::Spawn(args, kEnvironment, outFile, errFile);
    if (pid <= 0) {
        run.problem = std::string("cannot start ") + BIJAK_BINARY;
        return run;
    }
    Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));  // readable once it ends
    if (exited.fd < 0) run.problem = std::string("cannot wait for the run: ") + std::strerror(errno);
    // A run that is not killed gets as long as any run that is not stuck could take.
    auto deadline = start + std::chrono::seconds(60);
    if (kill && kill->save == 0) deadline = start + kill->delay;
    bool ended = false;
    while (!ended && exited.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        const timespec wait{static_cast<time_t>(left.count() / 1'000'000'000), left.count() % 1'000'000'000};
        pollfd fds[2] = {{exited.fd, POLLIN, 0}, {watch.fd, POLLIN, 0}};
        if (::ppoll(fds, 2, &wait, nullptr) < 0 && errno != EINTR) break;
        ended = fds[0].revents != 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch.fd, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0) continue;
                run.saves.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                if (kill && kill->save == static_cast<int>(run.saves.size())) deadline = Clock::now() + kill->delay;
            }
        }
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = e2e::ReadFile(outFile);
    run.err = e2e::ReadFile(errFile);
    const std::string temp = kTemp + std::to_string(pid) + "-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        if (entry.path().filename().string().rfind(temp, 0) == 0) run.tempLeft = true;
    }
    return run;
}

// How many of the run's writes its output reported done.
std::size_t Reported(const Run& run, std::size_t writes) {
    if (run.out.find("result: victory") != std::string::npos) return writes;
    std::size_t lines = 0;
    std::istringstream in(run.err.substr(0, run.err.rfind('\n') + 1));  // whole lines only
    for (std::string line; std::getline(in, line);) lines += line.find(kSaved) != std::string::npos;
    return lines;
}

std::string Show(const State& s) {
    std::ostringstream out;
    for (const auto& [k, v] : s) out << k << "=" << v << " ";
    return out.str();
}

struct Loaded {
    State state;
    std::string failure;  // what the load said, or what was wrong with the folder
};

// The file as the app will read it at its next start.
Loaded Load(const std::string& dataDir) {
    Loaded loaded;
    core::Log log;
    core::FilePreferences prefs(fs::path(dataDir) / "preferences", log);
    for (const auto& line : log.Lines()) loaded.failure += line.text + "\n";
    loaded.state = prefs.All();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        if (entry.path().filename() != "preferences") {
            loaded.failure += "left in the folder after a load: " + entry.path().filename().string() + "\n";
        }
    }
    return loaded;
}

struct Tally {
    int kills = 0, insideSave = 0, finished = 0, runs = 0;
    double firstSave = 0, saveGap = 0, full = 0;  // seconds, from the run without a kill
    std::vector<std::string> failures;
};

// One data directory: a run that is not killed tells when its saves come and what it stores,
// then runs killed at seeded random moments until `kills`.
void KillInOneFolder(int worker, int kills, Tally& tally) {
    e2e::TempDir dir;
    const std::string dataDir = dir.File("data"), scratch = dir.Path();
    fs::create_directories(dataDir);
    auto fail = [&](const std::string& what) {
        tally.failures.push_back("folder " + std::to_string(worker) + ": " + what);
    };

    Run full = RunAndKill(Arguments(dataDir, 0), scratch, dataDir, std::nullopt);
    if (!full.problem.empty()) return fail(full.problem);
    float bestScore = 0;
    if (auto at = full.out.find("highscore="); at != std::string::npos) bestScore = std::stof(full.out.substr(at + 10));
    State expected;
    const std::vector<Write> firstWrites = WritesOfRun(0, bestScore);
    for (const Write& w : firstWrites) expected[w.key] = w.value;
    Loaded first = Load(dataDir);
    if (full.exitCode != 0 || bestScore <= 0 || full.saves.size() != firstWrites.size() ||
        !first.failure.empty() || first.state != expected) {
        return fail("a whole run ended with " + std::to_string(full.exitCode) + " after " +
                    std::to_string(full.saves.size()) + " saves and stored " + Show(first.state) +
                    "instead of " + Show(expected) + "\n" + first.failure + full.out + full.err.substr(0, 2000));
    }
    tally.firstSave = full.saves.front();
    tally.saveGap = (full.saves[kPrefSaves - 1] - full.saves[0]) / (kPrefSaves - 1);
    tally.full = full.seconds;
    const auto micros = [](double seconds) { return std::chrono::microseconds(static_cast<long long>(seconds * 1e6)); };

    std::mt19937 random(kSeed + static_cast<unsigned>(worker));
    // Most kills fall in or just after one of the --pref saves; some in the play after the sound
    // setting's save, the win's save included; a few while the app starts and reads the file.
    std::discrete_distribution<int> where({85, 10, 5});
    std::uniform_int_distribution<int> prefSave(1, kPrefSaves);
    std::uniform_real_distribution<double> inSave(0.0, 1.5 * tally.saveGap);
    std::uniform_real_distribution<double> inPlay(0.0, full.seconds - full.saves[kSoundSave - 1]);
    std::uniform_real_distribution<double> inStart(0.0, tally.firstSave);

    State state = first.state;
    long long counter = kCounterWrites;
    int killed = 0;
    for (int attempt = 0; killed < kills; ++attempt) {
        if (attempt > 3 * kills) return fail("too few runs were still going when their kill came");
        KillAt at;
        switch (where(random)) {
            case 0: at = {prefSave(random), micros(inSave(random))}; break;
            case 1: at = {kSoundSave, micros(inPlay(random))}; break;
            default: at = {0, micros(inStart(random))}; break;
        }
        const std::vector<Write> writes = WritesOfRun(counter, bestScore);
        Run run = RunAndKill(Arguments(dataDir, counter), scratch, dataDir, at);
        if (!run.problem.empty()) return fail(run.problem);
        ++tally.runs;
        std::ostringstream what;
        what << "run " << attempt << " (counter " << counter << ", kill " << at.delay.count() << " us after save "
             << at.save << ", ended " << run.exitCode << " after " << run.seconds << " s, " << run.saves.size()
             << " saves): ";
        if (run.exitCode == 128 + SIGKILL) {
            ++killed;
            tally.insideSave += run.tempLeft;
        } else if (run.exitCode == 0) {
            ++tally.finished;
        } else {
            return fail(what.str() + "ended on its own with a failure:\n" + run.err.substr(0, 2000));
        }
        // The app read the file the run before it left without a complaint.
        if (run.err.find("preferences file") != std::string::npos) {
            return fail(what.str() + "the app found fault with the file:\n" + run.err.substr(0, 2000));
        }

        Loaded loaded = Load(dataDir);
        if (!loaded.failure.empty()) return fail(what.str() + "the file did not load cleanly:\n" + loaded.failure);
        // The contents after one of the writes, no earlier than the last one reported done.
        const std::size_t reported = Reported(run, writes.size());
        bool matched = false;
        State after = state;
        for (std::size_t done = 0; done <= writes.size() && !matched; ++done) {
            if (done > 0) after[writes[done - 1].key] = writes[done - 1].value;
            matched = done >= reported && after == loaded.state;
        }
        if (!matched) {
            return fail(what.str() + "after " + std::to_string(reported) + " writes reported done the file holds " +
                        Show(loaded.state) + "\nthe run began from " + Show(state));
        }
        state = loaded.state;
        counter += kCounterWrites;  // the next run's counters are newer than any of this one
    }
    tally.kills = killed;
}

TEST(CrashMidSaveTest, KillsWhileBestScoresAreStoredLeaveTheLastReportedWriteOrALaterOne) {
    std::vector<Tally> tallies(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        const int kills = kKills / kWorkers + (w < kKills % kWorkers ? 1 : 0);
        workers.emplace_back(KillInOneFolder, w, kills, std::ref(tallies[static_cast<std::size_t>(w)]));
    }
    for (auto& t : workers) t.join();

    Tally total;
    for (const Tally& t : tallies) {
        total.kills += t.kills;
        total.insideSave += t.insideSave;
        total.finished += t.finished;
        total.runs += t.runs;
        for (const auto& f : t.failures) ADD_FAILURE() << f;
        std::cout << "[ folder   ] a run without a kill: first save after " << t.firstSave << " s, a save every "
                  << t.saveGap * 1000 << " ms, the win after " << t.full << " s; " << t.kills << " kills\n";
    }
    EXPECT_EQ(total.kills, kKills);
    // Without kills inside saves the test would prove nothing about them.
    EXPECT_GT(total.insideSave, 0);
    std::cout << "[ kills    ] " << total.kills << " kills survived, " << total.insideSave
              << " of them inside a save (its temporary left behind), " << total.finished << " of " << total.runs
              << " runs finished before their kill; seed " << kSeed << "\n";
}

}  // namespace
