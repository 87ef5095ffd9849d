// The app's own advert layer behind core::AdvertSdk, for a machine where no advertising SDK can
// be installed. `--ads house` shows house adverts: invitations, in Malay, to another game of the
// app, each with a picture of the content (content/data/HouseAdverts.json). The other modes try
// the scripts against what a real SDK may do: every load failing with "No fill" (`fail`), loads
// that bring nothing (`empty`), no loads at all (`off`).
//
// Loads end on the layer's own thread after a short delay, as a real SDK's do; the scripts hand
// their callbacks to the main thread. Show, closing and Destroy belong to the main thread, and so
// does what the front end reads of the layer (Current) to draw it and to take input for it
// (AdvertScreen). Nothing here leaves the app: tapping an advert does nothing, and nothing about
// the player is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Adverts.hpp"
#include "core/Assets.hpp"
#include "core/Math.hpp"
#include "core/Reflect.hpp"
#include "core/Resources.hpp"

namespace app {

enum class AdvertMode { House, Fail, Empty, Off };
// "house", "fail", "empty", "off", as --ads names them.
const char* AdvertModeName(AdvertMode mode);

// One house advert: an invitation to one of the app's games.
struct HouseAdvert {
    std::string text;  // "Cuba permainan Susun Huruf!"
    std::string line;  // a second, shorter line under it
    core::PictureRef picture;
    core::Color background{0.12f, 0.45f, 0.8f, 1.0f};
    core::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};

    static const core::RecordType<HouseAdvert>& Record();
};

// What content/data/HouseAdverts.json holds.
struct HouseAdvertSet {
    std::string label;  // marks an advert as one ("Iklan")
    std::string close;  // the interstitial's close control ("Tutup")
    std::vector<HouseAdvert> adverts;
};

// Reads the content's data file "HouseAdverts". None when the content has no such file; none, and
// `error` naming the file, the field and what it needs, when the file is broken.
std::optional<HouseAdvertSet> ReadHouseAdverts(const core::Resources& resources, std::string& error);

class HouseAdverts : public core::AdvertSdk {
public:
    static constexpr double kLoadSeconds = 0.2;
    // A banner on screen turns to the next house advert after this long.
    static constexpr double kBannerTurnSeconds = 25.0;
    // The error of every load that finds no advert.
    static constexpr const char* kNoFill = "No fill";

    // `loadSeconds`: how long a load takes (tests take less).
    explicit HouseAdverts(AdvertMode mode, double loadSeconds = kLoadSeconds);
    // Stops the thread; loads still waiting never answer. Adverts handed out stay safe to hold
    // and to call, and can no longer be shown.
    ~HouseAdverts() override;
    HouseAdverts(const HouseAdverts&) = delete;
    HouseAdverts& operator=(const HouseAdverts&) = delete;

    AdvertMode Mode() const { return mode_; }
    // The house adverts to show. Without any (none given, or a broken file), house loads find
    // nothing and fail with "No fill".
    void UseAdverts(HouseAdvertSet set);

    // core::AdvertSdk. `off` answers at once on the caller's thread: initialised, no banner, and
    // every interstitial load an error ("adverts are off"); the other modes answer on the thread.
    void Initialize(std::function<void()> done) override;
    core::AdSize AdaptiveBannerSize(int screenWidth) override;
    // The layer shows one banner: the last one created that is still held.
    std::shared_ptr<core::Banner> CreateBanner(const std::string& unitId, core::AdSize size) override;
    void LoadInterstitial(const std::string& unitId, LoadCallback callback) override;
    // Takes a shown advert off the screen (without its closed notice); it cannot be shown again.
    void Destroy(std::shared_ptr<core::Interstitial> advert) override;

    // Answers not given yet (loads and the initialisation): each counts until its callback has
    // returned, so a run that waits for none left knows the callback has posted its work.
    std::size_t InFlight() const { return inFlight_.load(); }

    // What the layer shows, for the front end and the dump.
    enum class BannerState { None, Loading, Shown, Failed };
    struct Look {
        AdvertMode mode = AdvertMode::Off;
        std::shared_ptr<const HouseAdvertSet> set;  // the house adverts, when there are any
        BannerState banner = BannerState::None;
        std::string bannerUnit;   // of the banner created, while it is held
        int bannerAdvert = -1;    // an index into set->adverts while the banner is shown
        std::string bannerError;  // of the banner's last load, when it failed
        bool interstitialShown = false;
        std::string interstitialUnit;
        int interstitialAdvert = -1;
        int loads = 0;   // banner and interstitial loads asked for
        int shows = 0;   // interstitials put on screen
        int closes = 0;  // interstitials the player closed
        std::uint64_t version = 0;  // changes with everything above
    };
    Look Current() const;
    // Look::version alone, for a frame that only needs to know whether anything changed.
    std::uint64_t Version() const;
    bool InterstitialShown() const;
    // The player closed the interstitial on screen: it goes, and its closed notice is sent.
    void CloseInterstitial();
    // The front end's frame time: turns a banner on screen to the next advert now and then.
    void Advance(double seconds);

private:
    struct Shared;
    class HouseBanner;
    class HouseInterstitial;
    using Clock = std::chrono::steady_clock;
    struct Job {
        Clock::time_point due;
        std::function<void()> work;
    };
    // Runs `work` on the layer's thread `delay` seconds from now; counts in InFlight until done.
    void Later(double delay, std::function<void()> work);
    void Work();

    const AdvertMode mode_;
    const double loadSeconds_;
    std::shared_ptr<Shared> shared_;
    std::atomic<std::size_t> inFlight_{0};
    std::mutex jobsMutex_;
    std::condition_variable jobsChanged_;
    std::deque<Job> jobs_;  // in the order they are due: every job of a kind waits as long
    bool stopping_ = false;
    std::thread thread_;  // started by the first job
};

}  // namespace app
