// The house advert layer: what each mode's loads answer and on which thread, an interstitial from
// its load to its close, the banner's states, the layer going while its adverts are held, and the
// house adverts file (the shipped one and broken ones).
#include "app/HouseAdverts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A quarter of the layer's default delay, so the tests stay quick. It must still be long enough
// for a test to look at the layer between asking and the answer: the checks for one answer in
// flight and for a banner that is Loading rely on that gap.
constexpr double kQuickLoad = 0.05;

// Two adverts, so a turning banner has exactly one other to go to. The empty braces initialise the
// colours from core::Color itself and leave HouseAdvert's own default colours unused.
HouseAdvertSet TwoAdverts() {
    HouseAdvertSet set{"Iklan", "Tutup", {}};
    set.adverts.push_back({"Cuba permainan Susun Huruf!", "Susun huruf menjadi perkataan.", {"Images/krayon"}, {}, {}});
    set.adverts.push_back({"Cuba permainan Padan Gambar!", "Padankan gambar dengan namanya.", {"Images/gajah"}, {}, {}});
    return set;
}

// What one interstitial load answered, and where and when.
struct Answer {
    // Guards the fields below, which the callback fills, in most modes from the layer's thread.
    // Each Answer serves one load, so once Wait has returned true nothing writes them again and a
    // test may read them without the lock.
    std::mutex mutex;
    std::condition_variable came;
    bool answered = false;
    std::shared_ptr<core::Interstitial> advert;
    std::shared_ptr<core::AdError> error;
    std::thread::id thread;
    Clock::time_point at;

    // The callback keeps a bare pointer to this Answer, so the Answer must outlive the call. A
    // test that keeps one in a local variable calls Settle before it goes out of scope.
    core::AdvertSdk::LoadCallback Callback() {
        return [this](std::shared_ptr<core::Interstitial> a, std::shared_ptr<core::AdError> e) {
            std::lock_guard lock(mutex);
            advert = std::move(a);
            error = std::move(e);
            thread = std::this_thread::get_id();
            at = Clock::now();
            answered = true;
            came.notify_all();
        };
    }
    bool Wait() {
        std::unique_lock lock(mutex);
        // The predicate also covers an answer given before the wait began, as in `off`, where the
        // callback runs inside the load call. After 10 seconds without one this returns false, so
        // a lost answer fails the test instead of hanging it.
        return came.wait_for(lock, 10s, [this] { return answered; });
    }
};

// Until the layer has no answer left to give (a headless run waits so before each frame).
void Settle(const HouseAdverts& adverts) {
    // Goes further than Answer::Wait: the count drops only when a callback has returned, while
    // Wait can wake as the callback is still on its way out.
    for (auto until = Clock::now() + 10s; adverts.InFlight() > 0 && Clock::now() < until;) std::this_thread::sleep_for(1ms);
    // A failed ASSERT leaves only this function; the calling test carries on with its next line.
    ASSERT_EQ(adverts.InFlight(), 0u);
}

TEST(HouseAdvertsTest, EachModeAnswersALoadAsARealSdkMight) {
    struct Case {
        AdvertMode mode;
        bool advert;
        // With `advert` false and no error, both pointers come back null: that is the answer of
        // `empty`, distinct from a failure.
        std::optional<std::string> error;
        bool atOnce;  // answered inside the call, on its thread
        int loads;
    } cases[] = {
        {AdvertMode::House, true, std::nullopt, false, 1},
        {AdvertMode::Fail, false, "No fill", false, 1},
        {AdvertMode::Empty, false, std::nullopt, false, 1},
        {AdvertMode::Off, false, "adverts are off", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdvertModeName(c.mode));
        HouseAdverts adverts(c.mode, kQuickLoad);
        adverts.UseAdverts(TwoAdverts());
        Answer answer;
        // Taken before the call, so the measured span includes the whole delay and cannot come out
        // shorter than it.
        const auto asked = Clock::now();
        adverts.LoadInterstitial("unit-a", answer.Callback());
        if (c.atOnce) {
            // Read without waiting or locking: the callback must already have run on this thread
            // by the time the call returned.
            EXPECT_TRUE(answer.answered);
            EXPECT_EQ(adverts.InFlight(), 0u);
        } else {
            EXPECT_EQ(adverts.InFlight(), 1u);
        }
        ASSERT_TRUE(answer.Wait());
        // `answer` is destroyed before `adverts` at the end of the loop body, so the callback has
        // to be completely done with it by then.
        Settle(adverts);
        EXPECT_EQ(answer.advert != nullptr, c.advert);
        EXPECT_EQ(answer.error ? std::optional(answer.error->message) : std::nullopt, c.error);
        // Checks both ways: `off` must answer on this thread, and the other three must not.
        EXPECT_EQ(answer.thread == std::this_thread::get_id(), c.atOnce);
        if (!c.atOnce) {
            EXPECT_GE(answer.at - asked, std::chrono::duration<double>(kQuickLoad));
        }
        if (answer.advert) {
            EXPECT_TRUE(answer.advert->CanShow());
        }
        EXPECT_EQ(adverts.Current().loads, c.loads);
    }
}

TEST(HouseAdvertsTest, ABannerShowsFailsOrStaysAwayByModeAndGoesWithItsHolder) {
    struct Case {
        AdvertMode mode;
        HouseAdverts::BannerState after;
        std::string error;
    } cases[] = {
        {AdvertMode::House, HouseAdverts::BannerState::Shown, ""},
        {AdvertMode::Fail, HouseAdverts::BannerState::Failed, "No fill"},
        {AdvertMode::Empty, HouseAdverts::BannerState::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdvertModeName(c.mode));
        HouseAdverts adverts(c.mode, kQuickLoad);
        adverts.UseAdverts(TwoAdverts());
        std::shared_ptr<core::Banner> banner = adverts.CreateBanner("banner-unit", adverts.AdaptiveBannerSize(1280));
        ASSERT_TRUE(banner);
        banner->Load();
        // Seen before the delay has passed; the Settle that follows lets the load end.
        EXPECT_EQ(adverts.Current().banner, HouseAdverts::BannerState::Loading);
        Settle(adverts);
        HouseAdverts::Look look = adverts.Current();
        EXPECT_EQ(look.banner, c.after);
        EXPECT_EQ(look.bannerError, c.error);
        EXPECT_EQ(look.bannerUnit, "banner-unit");
        // The index is -1 unless a banner is shown, so a failed or empty load must not leave an
        // advert chosen.
        EXPECT_EQ(look.bannerAdvert >= 0, c.after == HouseAdverts::BannerState::Shown);
        // Dropping the last reference is what takes the banner away. After an empty load the state
        // was None already, so there only the cleared unit shows that the layer let go of it.
        banner.reset();
        EXPECT_EQ(adverts.Current().banner, HouseAdverts::BannerState::None);
        EXPECT_EQ(adverts.Current().bannerUnit, "");
    }
    HouseAdverts off(AdvertMode::Off);
    EXPECT_FALSE(off.CreateBanner("banner-unit", {1280, 90}));
    EXPECT_EQ(off.Current().loads, 0);
}

TEST(HouseAdvertsTest, AShownBannerTurnsToTheOtherAdvertNowAndThen) {
    HouseAdverts adverts(AdvertMode::House, kQuickLoad);
    adverts.UseAdverts(TwoAdverts());
    auto banner = adverts.CreateBanner("banner-unit", {1280, 90});
    banner->Load();
    Settle(adverts);
    const int first = adverts.Current().bannerAdvert;
    // Banner time is only what Advance is given, so no real waiting is needed. 24 seconds leave
    // the advert in place, and one more makes the 25 at which it turns.
    adverts.Advance(HouseAdverts::kBannerTurnSeconds - 1);
    EXPECT_EQ(adverts.Current().bannerAdvert, first);
    adverts.Advance(1);
    EXPECT_NE(adverts.Current().bannerAdvert, first);
    // A banner that had vanished would have index -1 and pass the check above, so this rules it
    // out.
    EXPECT_GE(adverts.Current().bannerAdvert, 0);
}

// An interstitial's life as a game controller leads it, with what it sends at each step.
class InterstitialTest : public ::testing::Test {
protected:
    InterstitialTest() : adverts(std::make_unique<HouseAdverts>(AdvertMode::House, kQuickLoad)) {
        adverts->UseAdverts(TwoAdverts());
    }
    // Loads one advert and hooks its notices to the fixture's counters. Settling first makes sure
    // the callback is done with the local `answer`. The result is null when the load brought
    // nothing, so callers check it before use.
    std::shared_ptr<core::Interstitial> Loaded() {
        Answer answer;
        adverts->LoadInterstitial("quiz-unit", answer.Callback());
        EXPECT_TRUE(answer.Wait());
        Settle(*adverts);
        auto advert = answer.advert;
        if (advert) {
            advert->OnClosed([this] { ++closed; });
            advert->OnFailedToShow([this](const core::AdError& e) { failures.push_back(e.message); });
        }
        return advert;
    }
    // Held by pointer so that a test can end the layer while its adverts and banners are still
    // held.
    std::unique_ptr<HouseAdverts> adverts;
    int closed = 0;
    std::vector<std::string> failures;
};

TEST_F(InterstitialTest, ShownUntilClosedThenItCannotShowAgain) {
    auto advert = Loaded();
    ASSERT_TRUE(advert);
    EXPECT_TRUE(advert->CanShow());
    EXPECT_FALSE(adverts->InterstitialShown());
    advert->Show();
    EXPECT_TRUE(adverts->InterstitialShown());
    EXPECT_FALSE(advert->CanShow());
    EXPECT_EQ(adverts->Current().interstitialUnit, "quiz-unit");
    // Closing needs no wait: the first close is taken at once.
    adverts->CloseInterstitial();
    EXPECT_FALSE(adverts->InterstitialShown());
    EXPECT_EQ(closed, 1);
    // With nothing on screen a close does nothing: no second notice, and `closes` below stays at
    // 1.
    adverts->CloseInterstitial();
    EXPECT_EQ(closed, 1);
    advert->Show();
    EXPECT_EQ(failures, std::vector<std::string>{"the advert was shown already"});
    EXPECT_FALSE(adverts->InterstitialShown());
    HouseAdverts::Look look = adverts->Current();
    // Show was called twice, but the refused call does not count as a show.
    EXPECT_EQ(look.shows, 1);
    EXPECT_EQ(look.closes, 1);
}

TEST_F(InterstitialTest, DestroyedItLeavesTheScreenWithoutAClosedNoticeAndCannotShow) {
    auto shown = Loaded();
    auto waiting = Loaded();
    ASSERT_TRUE(shown && waiting);
    shown->Show();
    // One at a time on the screen.
    waiting->Show();
    EXPECT_EQ(failures, std::vector<std::string>{"another advert is on the screen"});
    // Being refused because the screen is taken does not use an advert up; it can still be shown
    // later.
    EXPECT_TRUE(waiting->CanShow());
    adverts->Destroy(shown);
    EXPECT_FALSE(adverts->InterstitialShown());
    EXPECT_EQ(closed, 0);
    adverts->Destroy(waiting);
    EXPECT_FALSE(waiting->CanShow());
    // Clears the refusal from above, so that anything found below comes from the Show after
    // Destroy.
    failures.clear();
    waiting->Show();
    EXPECT_FALSE(adverts->InterstitialShown());
    EXPECT_TRUE(failures.empty());  // its notices went with it
}

TEST_F(InterstitialTest, AdvertsAndBannersOutliveTheLayerAndLoadsStillWaitingNeverAnswer) {
    auto held = Loaded();
    auto shown = Loaded();
    auto banner = adverts->CreateBanner("banner-unit", {1280, 90});
    shown->Show();
    // A load the layer is still making when it goes.
    auto late = std::make_shared<Answer>();
    // Deliberately not settled: the load must still be waiting when the layer is destroyed on the
    // next line.
    adverts->LoadInterstitial("quiz-unit", late->Callback());
    adverts.reset();
    EXPECT_FALSE(held->CanShow());
    // Unlike a destroyed advert, one that outlives the layer keeps its notices and reports why it
    // was refused.
    held->Show();
    EXPECT_EQ(failures, std::vector<std::string>{"the advert layer has stopped"});
    // Nothing is expected of these two calls except that they return with the layer gone.
    banner->Load();
    banner.reset();
    // Twice the load delay, so the late load would have come due by now if it were still going to
    // answer.
    std::this_thread::sleep_for(std::chrono::duration<double>(2 * kQuickLoad));
    EXPECT_FALSE(late->answered);
}

TEST(HouseAdvertsTest, WithoutHouseAdvertsAHouseLoadFindsNoFill) {
    HouseAdverts adverts(AdvertMode::House, kQuickLoad);
    Answer answer;
    adverts.LoadInterstitial("quiz-unit", answer.Callback());
    ASSERT_TRUE(answer.Wait());
    EXPECT_FALSE(answer.advert);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->message, "No fill");
    auto banner = adverts.CreateBanner("banner-unit", {1280, 90});
    banner->Load();
    Settle(adverts);
    EXPECT_EQ(adverts.Current().banner, HouseAdverts::BannerState::Failed);
}

class HouseAdvertsFileTest : public ::testing::Test {
protected:
    // Indexes the real content folder. The broken files below need it too, since an advert's
    // picture is checked against the known pictures: "Images/kucing" passes and "Images/tiada"
    // does not.
    HouseAdvertsFileTest() { resources.IndexFolder(std::filesystem::path(BIJAK_SOURCE_DIR) / "content"); }
    core::Resources resources;
};

// Each game of the start menu has its invitation, with a picture of the content.
TEST_F(HouseAdvertsFileTest, TheShippedAdvertsInviteToEveryGameOfTheMenu) {
    std::string error;
    auto set = ReadHouseAdverts(resources, error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->close, "Tutup");
    EXPECT_EQ(set->label, "Iklan");
    for (const char* game : {"Kuiz Betul/Salah", "Kuiz Bergambar", "Susun Huruf", "Susun Ayat", "Kata Seerti",
                             "Kata Berlawanan", "Padan Gambar"}) {
        // Counts exact matches of the whole sentence, so a missing invitation gives 0 and a
        // repeated one 2, and both fail.
        int found = 0;
        for (const HouseAdvert& a : set->adverts) found += a.text == std::string("Cuba permainan ") + game + "!";
        EXPECT_EQ(found, 1) << game;
    }
    for (const HouseAdvert& a : set->adverts) {
        EXPECT_TRUE(resources.Has(core::AssetKind::Picture, a.picture.key)) << a.text;
        EXPECT_FALSE(a.line.empty()) << a.text;
    }
}

TEST_F(HouseAdvertsFileTest, ABrokenFileNamesTheFileTheFieldAndWhatItNeeds) {
    const std::string file = "HouseAdverts";
    // A valid advert to build the cases from, so that each text has only the one fault it is meant
    // to show.
    const std::string good = R"({"text": "Cuba!", "line": "Ya.", "picture": "Images/kucing"})";
    struct Case {
        std::string text;
        // The start of the expected message: the file, the path to the field, then what it needs.
        // Array positions count from 0, so a bad picture in the second advert is at
        // /adverts/1/picture.
        std::string error;
    } cases[] = {
        {"{", "HouseAdverts: /: "},
        {"[]", R"(HouseAdverts: /: expected an object with "label", "close" and "adverts")"},
        {R"({"close": "Tutup", "adverts": [)" + good + "]}", R"(HouseAdverts: /: needs "label", a text)"},
        {R"({"label": "Iklan", "close": "", "adverts": [)" + good + "]}",
         R"(HouseAdverts: /close: expected a text that is not empty, found "")"},
        {R"({"label": "Iklan", "close": "Tutup"})", R"(HouseAdverts: /: needs "adverts")"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": []})",
         "HouseAdverts: /adverts: expected an array of at least one house advert"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [)" + good + R"(], "tracking": true})",
         R"(HouseAdverts: /tracking: unknown field "tracking")"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [)" + good +
             R"(, {"text": "Cuba!", "line": "Ya.", "picture": "Images/tiada"}]})",
         R"(HouseAdverts: /adverts/1/picture: unknown picture "Images/tiada")"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [{"text": "Cuba!", "line": "Ya."}]})",
         R"(HouseAdverts: /adverts/0: needs "picture")"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [{"line": "Ya.", "picture": "Images/kucing"}]})",
         R"(HouseAdverts: /adverts/0: needs "text", a text)"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [{"text": "Cuba!", "line": "Ya.", "picture": "Images/kucing", "background": [255, 0, 0]}]})",
         "HouseAdverts: /adverts/0/background: expected colour channels from 0 to 1"},
        {R"({"label": "Iklan", "close": "Tutup", "adverts": [{"text": "Cuba!", "line": "Ya.", "picture": "Images/kucing", "link": "http://x"}]})",
         R"(HouseAdverts: /adverts/0/link: unknown field "link" of house advert)"},
    };
    std::string error;
    // Uses empty resources, because the fixture's already hold the shipped file.
    EXPECT_FALSE(ReadHouseAdverts(core::Resources(), error));
    EXPECT_EQ(error, "");  // no file is no error: a content without house adverts
    for (const Case& c : cases) {
        // Relies on each text taking the place of the one before it under the same name, beginning
        // with the shipped file.
        resources.AddDataText(file, c.text);
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(ReadHouseAdverts(resources, error)) << c.text;
        // Compares only as many characters as the case gives. For "{" that is "HouseAdverts: /: ",
        // which leaves the wording of the JSON syntax error open.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

}  // namespace
}  // namespace app
