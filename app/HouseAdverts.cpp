// The app's own advert layer: its modes, its thread, and the adverts it hands out.
#include "app/HouseAdverts.hpp"

#include <algorithm>
#include <utility>

namespace app {

const char* AdvertModeName(AdvertMode mode) {
    switch (mode) {
        case AdvertMode::House: return "house";
        case AdvertMode::Fail: return "fail";
        case AdvertMode::Empty: return "empty";
        case AdvertMode::Off: return "off";
    }
    return "off";
}

// Built on first use and shared from then on. The names given here are the keys an advert has in
// the data file.
const core::RecordType<HouseAdvert>& HouseAdvert::Record() {
    static const auto type = core::RecordType<HouseAdvert>("house advert")
                                 .Field("text", &HouseAdvert::text)
                                 .Field("line", &HouseAdvert::line)
                                 .Field("picture", &HouseAdvert::picture)
                                 .Field("background", &HouseAdvert::background)
                                 .Field("textColor", &HouseAdvert::textColor);
    return type;
}

namespace {

// Pictures are looked up in the content; a data file refers to no objects.
class ContentAssets : public core::LoadContext::Resolver {
public:
    explicit ContentAssets(const core::Resources& resources) : resources_(resources) {}
    core::ObjectRef ResolveObject(std::string_view, const std::string&) override { return {}; }
    bool HasAsset(core::AssetKind kind, const std::string& key) override { return resources_.Has(kind, key); }

private:
    const core::Resources& resources_;
};

// A text that must be there and say something.
std::string TextField(const core::Json& j, const char* key, const core::LoadContext& c) {
    auto it = j.find(key);
    if (it == j.end()) c.Fail(std::string("needs \"") + key + "\", a text");
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        c.Child(key).Expected("a text that is not empty", *it);
    }
    return it->get<std::string>();
}

}  // namespace

// Two kinds of nothing: without a data file the result is empty and `error` is left as it was;
// with a bad one the result is empty and `error` says where and why. One bad advert rejects the
// whole file, so a set that is returned has a label, a close text and at least one advert.
std::optional<HouseAdvertSet> ReadHouseAdverts(const core::Resources& resources, std::string& error) {
    std::optional<core::Resources::Document> file = resources.Data("HouseAdverts");
    if (!file) return std::nullopt;
    try {
        core::Json j = core::ParseContentJson(file->text, file->origin);
        ContentAssets assets(resources);
        core::LoadContext top(assets, file->origin, "");
        if (!j.is_object()) top.Expected("an object with \"label\", \"close\" and \"adverts\"", j);
        // Unknown keys are refused, so that a misspelt one is named instead of passed over.
        for (const auto& [key, value] : j.items()) {
            if (key != "label" && key != "close" && key != "adverts") {
                top.Child(key).Fail("unknown field " + core::QuoteText(key) + " (fields: label, close, adverts)");
            }
        }
        HouseAdvertSet set;
        set.label = TextField(j, "label", top);
        set.close = TextField(j, "close", top);
        auto adverts = j.find("adverts");
        if (adverts == j.end()) top.Fail("needs \"adverts\", an array of house adverts");
        core::LoadContext list = top.Child("adverts");
        if (!adverts->is_array() || adverts->empty()) list.Expected("an array of at least one house advert", *adverts);
        for (std::size_t i = 0; i < adverts->size(); ++i) {
            core::LoadContext c = list.Child(i);
            const core::Json& a = (*adverts)[i];
            HouseAdvert advert;
            HouseAdvert::Record().Table().ParseObject(advert, a, c, HouseAdvert::Record().Name());
            // Called for their checks alone: ParseObject has already filled the fields, and these
            // make sure that both texts are present and not empty.
            TextField(a, "text", c);
            TextField(a, "line", c);
            if (!advert.picture) c.Fail("needs \"picture\", the name of a picture");
            set.adverts.push_back(std::move(advert));
        }
        return set;
    } catch (const core::LoadError& e) {
        error = e.what();
    }
    return std::nullopt;
}

// What the layer, its banner and its adverts share. Adverts and banners may outlive the layer:
// `sdk` says whether it is still there.
struct HouseAdverts::Shared {
    mutable std::mutex mutex;
    // Read and cleared under the mutex. The destructor of the layer clears it first of all, so
    // whoever holds the mutex and finds it set can use the layer until letting go.
    HouseAdverts* sdk = nullptr;  // none once the layer has gone
    std::shared_ptr<const HouseAdvertSet> set;
    std::size_t nextAdvert = 0;
    std::uint64_t nextId = 1;
    // The banner: which one (0 none), its state and what it shows.
    std::uint64_t banner = 0;
    BannerState bannerState = BannerState::None;
    std::string bannerUnit;
    int bannerAdvert = -1;
    std::string bannerError;
    double bannerShownFor = 0.0;
    // The interstitial on screen: held while it is there, as an SDK holds what it shows.
    std::shared_ptr<HouseInterstitial> shown;
    int loads = 0, shows = 0, closes = 0;
    // Raised with each change that Current would show, so a reader can compare numbers instead of
    // whole states.
    std::uint64_t version = 1;

    // The next house advert, other than `other` when there is another; -1 when there are none.
    int PickAdvert(int other = -1) {
        if (!set || set->adverts.empty()) return -1;
        const std::size_t n = set->adverts.size();
        int pick = static_cast<int>(nextAdvert++ % n);
        if (pick == other && n > 1) pick = static_cast<int>(nextAdvert++ % n);
        return pick;
    }
};

// A handle that holds only an id; the state of the banner is in Shared. It acts only while its id
// is the current one, so a handle that a newer banner has replaced does nothing.
class HouseAdverts::HouseBanner : public core::Banner {
public:
    HouseBanner(std::shared_ptr<Shared> shared, std::uint64_t id) : shared_(std::move(shared)), id_(id) {}
    ~HouseBanner() override {
        std::lock_guard lock(shared_->mutex);
        // If banner 2 was created before banner 1 is let go, the state belongs to 2 and must stay.
        // Otherwise the id is set to 0, which no banner has, so a load still on its way finds no
        // match and changes nothing.
        if (shared_->banner != id_) return;
        shared_->banner = 0;
        shared_->bannerState = BannerState::None;
        shared_->bannerUnit.clear();
        shared_->bannerAdvert = -1;
        shared_->bannerError.clear();
        ++shared_->version;
    }

    void Load() override {
        std::lock_guard lock(shared_->mutex);
        HouseAdverts* sdk = shared_->sdk;
        // A second Load while the first is on its way is dropped and not counted.
        if (!sdk || shared_->banner != id_ || shared_->bannerState == BannerState::Loading) return;
        // A banner on screen stays there until the next advert has come.
        if (shared_->bannerState != BannerState::Shown) {
            shared_->bannerState = BannerState::Loading;
            shared_->bannerError.clear();
        }
        ++shared_->loads;
        ++shared_->version;
        // Chosen now and not when the load ends, to differ from the advert the banner has at this
        // moment. Outside House mode no turn is used up.
        const int advert = sdk->mode_ == AdvertMode::House ? shared_->PickAdvert(shared_->bannerAdvert) : -1;
        // Takes the jobs mutex while the shared one is held. That order is sound because the
        // thread runs its jobs with the jobs mutex released. The job captures Shared and the id,
        // not the banner, which may be gone when it runs.
        sdk->Later(sdk->loadSeconds_, [shared = shared_, id = id_, mode = sdk->mode_, advert] {
            std::lock_guard lock(shared->mutex);
            if (shared->banner != id) return;  // let go meanwhile
            if (mode == AdvertMode::House && advert >= 0) {
                shared->bannerState = BannerState::Shown;
                shared->bannerAdvert = advert;
                shared->bannerShownFor = 0.0;
            } else if (mode == AdvertMode::Empty) {
                if (shared->bannerState != BannerState::Shown) shared->bannerState = BannerState::None;
            } else {
                // Reached in Fail mode, and in House mode when there was no advert to pick.
                shared->bannerState = BannerState::Failed;
                shared->bannerAdvert = -1;
                shared->bannerError = kNoFill;
            }
            ++shared->version;
        });
    }

private:
    std::shared_ptr<Shared> shared_;
    std::uint64_t id_;
};

// An interstitial goes from Ready to Shown to Closed and can be Destroyed from any of these; none
// becomes Ready again. It must be owned by a shared_ptr, as LoadInterstitial makes it, because
// Show stores shared_from_this in Shared.
class HouseAdverts::HouseInterstitial : public core::Interstitial,
                                        public std::enable_shared_from_this<HouseInterstitial> {
public:
    enum class State { Ready, Shown, Closed, Destroyed };
    HouseInterstitial(std::shared_ptr<Shared> shared, std::string unit, int advert)
        : shared_(std::move(shared)), unit_(std::move(unit)), advert_(advert) {}

    // True does not promise that Show will succeed: another advert may be on the screen, which
    // only Show checks.
    bool CanShow() const override {
        std::lock_guard lock(shared_->mutex);
        return state_ == State::Ready && shared_->sdk;
    }

    // Either puts the advert on the screen or tells the failure notice why not. A refusal leaves
    // the state alone, so an advert turned down because another was showing is still Ready and can
    // be tried again once that one closes.
    void Show() override {
        std::function<void(const core::AdError&)> failed;
        std::string why;
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->sdk) {
                why = "the advert layer has stopped";
            } else if (state_ == State::Destroyed) {
                why = "the advert was destroyed";
            } else if (state_ != State::Ready) {
                why = "the advert was shown already";
            } else if (shared_->shown) {
                why = "another advert is on the screen";
            } else {
                state_ = State::Shown;
                shared_->shown = shared_from_this();
                ++shared_->shows;
                ++shared_->version;
                return;
            }
            // Copied, not taken, so a later refusal is reported too. It is called after the lock
            // is released, because the notice may call CanShow or Show, which lock the same mutex.
            failed = failed_;
        }
        if (failed) failed(core::AdError{why});
    }

    void OnClosed(std::function<void()> notice) override {
        std::lock_guard lock(shared_->mutex);
        closed_ = std::move(notice);
    }
    void OnFailedToShow(std::function<void(const core::AdError&)> notice) override {
        std::lock_guard lock(shared_->mutex);
        failed_ = std::move(notice);
    }

    // With the shared mutex held.
    const std::string& Unit() const { return unit_; }
    int Advert() const { return advert_; }
    State& StateHeld() { return state_; }
    // Empties the notice as it hands it over, so it can run once at most.
    std::function<void()> TakeClosedNotice() { return std::exchange(closed_, nullptr); }
    // Hands both notices to the caller instead of clearing them here, so that what they captured
    // is destroyed after the caller has released the mutex.
    void DropNotices(std::function<void()>& closed, std::function<void(const core::AdError&)>& failed) {
        closed = std::exchange(closed_, nullptr);
        failed = std::exchange(failed_, nullptr);
    }
    const Shared* Owner() const { return shared_.get(); }

private:
    std::shared_ptr<Shared> shared_;
    const std::string unit_;
    const int advert_;
    State state_ = State::Ready;
    std::function<void()> closed_;
    std::function<void(const core::AdError&)> failed_;
};

HouseAdverts::HouseAdverts(AdvertMode mode, double loadSeconds)
    : mode_(mode), loadSeconds_(loadSeconds), shared_(std::make_shared<Shared>()) {
    shared_->sdk = this;
}

// The order matters. First the layer is marked as gone, so banners and interstitials stop using
// it; then the waiting jobs are taken away and the thread is joined; last the advert on the screen
// is let go, without its closed notice. Callbacks of dropped jobs are never called. It must not
// run on the layer's own thread, which cannot join itself.
HouseAdverts::~HouseAdverts() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->sdk = nullptr;
    }
    std::deque<Job> dropped;
    {
        std::lock_guard lock(jobsMutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    jobsChanged_.notify_all();
    // No lock is held here: the job being finished may need either mutex, and join would then wait
    // for ever.
    if (thread_.joinable()) thread_.join();
    std::shared_ptr<HouseInterstitial> shown;
    {
        std::lock_guard lock(shared_->mutex);
        shown = std::move(shared_->shown);
        shared_->shown.reset();
        ++shared_->version;
    }
    // `dropped` and `shown` go here, outside every lock: their callbacks may hold anything.
}

// Puts a new set in place and leaves the old one unchanged, so a Look handed out earlier keeps the
// set it was given.
void HouseAdverts::UseAdverts(HouseAdvertSet set) {
    std::lock_guard lock(shared_->mutex);
    shared_->set = std::make_shared<const HouseAdvertSet>(std::move(set));
    ++shared_->version;
}

// Runs `work` on the layer's thread after `delay` seconds, or drops it when the layer is stopping.
// It is counted before it is queued, so the count cannot read zero while the job waits.
void HouseAdverts::Later(double delay, std::function<void()> work) {
    inFlight_.fetch_add(1);
    {
        std::lock_guard lock(jobsMutex_);
        if (stopping_) {
            inFlight_.fetch_sub(1);
            return;
        }
        Job job{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay)),
                std::move(work)};
        // Keeps the queue sorted by due time, and jobs with equal times in the order they came:
        // into jobs due at 1 and 2, a new one due at 1 goes between them.
        auto at = std::upper_bound(jobs_.begin(), jobs_.end(), job.due,
                                   [](Clock::time_point due, const Job& j) { return due < j.due; });
        jobs_.insert(at, std::move(job));
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
    }
    // The thread may be asleep until a later job is due; it has to wake and look at the new front
    // of the queue.
    jobsChanged_.notify_all();
}

// Both waits go without a condition of their own, because the loop checks stopping_, the queue and
// the front job's time again after every wake, including one without cause.
void HouseAdverts::Work() {
    std::unique_lock lock(jobsMutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            jobsChanged_.wait(lock);
            continue;
        }
        if (Clock::now() < jobs_.front().due) {
            jobsChanged_.wait_until(lock, jobs_.front().due);
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The job runs unlocked, so that it can call Later itself and others can queue meanwhile.
        lock.unlock();
        job.work();
        job.work = nullptr;  // what it holds goes before it stops counting
        inFlight_.fetch_sub(1);
        lock.lock();
    }
}

// `done` is called on the layer's thread, after this has returned or even before; with adverts off
// it is called on the caller's thread, before the return.
void HouseAdverts::Initialize(std::function<void()> done) {
    if (mode_ == AdvertMode::Off) {
        if (done) done();
        return;
    }
    Later(0.0, [done = std::move(done)] {
        if (done) done();
    });
}

// Nine hundredths of the width, rounded, between 40 and 90: a width of 320 gives 28.8, so 29,
// raised to 40; 728 gives 65.52, so 66; 1080 gives 97, lowered to 90.
core::AdSize HouseAdverts::AdaptiveBannerSize(int screenWidth) {
    // The strip a banner of that width gets; on screen it takes the window's (AdvertScreen).
    return {screenWidth, std::clamp(static_cast<int>(screenWidth * 0.09 + 0.5), 40, 90)};
}

// The new banner takes over from an earlier one, whose handle has no effect from then on. It shows
// nothing until its Load has finished. The size passed in is not used, and with adverts off there
// is no banner at all.
std::shared_ptr<core::Banner> HouseAdverts::CreateBanner(const std::string& unitId, core::AdSize) {
    if (mode_ == AdvertMode::Off) return nullptr;
    std::lock_guard lock(shared_->mutex);
    const std::uint64_t id = shared_->nextId++;
    shared_->banner = id;
    shared_->bannerState = BannerState::None;
    shared_->bannerUnit = unitId;
    shared_->bannerAdvert = -1;
    shared_->bannerError.clear();
    ++shared_->version;
    return std::make_shared<HouseBanner>(shared_, id);
}

// The callback gets one of three answers: an advert and no error, neither (Empty), or an error
// alone (Fail, or House without adverts). It comes on the layer's thread after the load time,
// except with adverts off, when it is called before this returns.
void HouseAdverts::LoadInterstitial(const std::string& unitId, LoadCallback callback) {
    if (mode_ == AdvertMode::Off) {
        if (callback) callback(nullptr, std::make_shared<core::AdError>(core::AdError{"adverts are off"}));
        return;
    }
    std::shared_ptr<HouseInterstitial> advert;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->loads;
        ++shared_->version;
        if (mode_ == AdvertMode::House) {
            // Avoids the advert of the banner when the set has another, so the two do not show the
            // same one.
            const int pick = shared_->PickAdvert(shared_->bannerAdvert);
            if (pick >= 0) advert = std::make_shared<HouseInterstitial>(shared_, unitId, pick);
        }
    }
    const AdvertMode mode = mode_;
    // The interstitial is made already and waits in the job; mutable lets the job move it on to
    // the callback instead of keeping a share.
    Later(loadSeconds_, [callback = std::move(callback), advert = std::move(advert), mode]() mutable {
        if (!callback) return;
        if (advert) {
            callback(std::move(advert), nullptr);
        } else if (mode == AdvertMode::Empty) {
            callback(nullptr, nullptr);
        } else {
            callback(nullptr, std::make_shared<core::AdError>(core::AdError{kNoFill}));
        }
    });
}

// Null, a foreign type and an interstitial of another layer are ignored. One that is on the screen
// goes from it without its closed notice and without counting as a close.
void HouseAdverts::Destroy(std::shared_ptr<core::Interstitial> advert) {
    auto* ours = dynamic_cast<HouseInterstitial*>(advert.get());
    if (!ours || ours->Owner() != shared_.get()) return;
    // Declared before the lock is taken, so they are destroyed after it is released: what the
    // notices captured may lock the same mutex as it goes.
    std::function<void()> closed;
    std::function<void(const core::AdError&)> failed;
    std::shared_ptr<HouseInterstitial> wasShown;
    {
        std::lock_guard lock(shared_->mutex);
        ours->StateHeld() = HouseInterstitial::State::Destroyed;
        ours->DropNotices(closed, failed);
        if (shared_->shown.get() == ours) {
            wasShown = std::move(shared_->shown);
            shared_->shown.reset();
            ++shared_->version;
        }
    }
}

// Copied under one lock, so that all the fields belong to the same moment and to the version
// beside them. An empty set is given as none, and the advert of a banner that is not shown as -1.
HouseAdverts::Look HouseAdverts::Current() const {
    std::lock_guard lock(shared_->mutex);
    Look look;
    look.mode = mode_;
    if (shared_->set && !shared_->set->adverts.empty()) look.set = shared_->set;
    look.banner = shared_->bannerState;
    look.bannerUnit = shared_->bannerUnit;
    look.bannerAdvert = shared_->bannerState == BannerState::Shown ? shared_->bannerAdvert : -1;
    look.bannerError = shared_->bannerError;
    if (shared_->shown) {
        look.interstitialShown = true;
        look.interstitialUnit = shared_->shown->Unit();
        look.interstitialAdvert = shared_->shown->Advert();
    }
    look.loads = shared_->loads;
    look.shows = shared_->shows;
    look.closes = shared_->closes;
    look.version = shared_->version;
    return look;
}

std::uint64_t HouseAdverts::Version() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->version;
}

bool HouseAdverts::InterstitialShown() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->shown != nullptr;
}

// Does nothing when no interstitial is on the screen, so a second close is neither counted nor
// reported.
void HouseAdverts::CloseInterstitial() {
    std::function<void()> notice;
    std::shared_ptr<HouseInterstitial> closed;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->shown) return;
        closed = std::move(shared_->shown);
        shared_->shown.reset();
        closed->StateHeld() = HouseInterstitial::State::Closed;
        notice = closed->TakeClosedNotice();
        ++shared_->closes;
        ++shared_->version;
    }
    // Called once the screen is free and the mutex released, so the notice can load or show the
    // next advert at once. `closed` keeps the interstitial alive until the notice has returned.
    if (notice) notice();
}

// Adds time to the banner on the screen and turns it to another advert when its time is up; with
// fewer than two adverts there is nothing to turn to.
void HouseAdverts::Advance(double seconds) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->bannerState != BannerState::Shown || !shared_->set || shared_->set->adverts.size() < 2) return;
    shared_->bannerShownFor += seconds;
    if (shared_->bannerShownFor < kBannerTurnSeconds) return;
    // Starts again from zero, without the time left over: one call as long as three turns moves
    // the banner by one turn only.
    shared_->bannerShownFor = 0.0;
    shared_->bannerAdvert = shared_->PickAdvert(shared_->bannerAdvert);
    ++shared_->version;
}

}  // namespace app
