// An advert SDK whose answers a test gives: what each load brings, when it arrives (held until
// the test lets it go, on the test's thread or another), whether an advert can be shown, and
// whether showing it fails. It records every call, so a test can see what the scripts asked.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Adverts.hpp"

namespace core::testing {

class ScriptedAdverts : public AdvertSdk {
public:
    // An advert handed out by a load. The test closes it as a player would, or lets showing fail.
    class Advert : public Interstitial {
    public:
        bool canShow = true;  // what CanShow answers
        bool failToShow = false;  // Show calls the failed-to-show notice instead of showing
        int shows = 0;
        bool destroyed = false;
        bool Showing() const { return shows > 0 && !closed_ && !destroyed; }
        bool CanShow() const override { return canShow && !destroyed; }
        void Show() override;
        void OnClosed(std::function<void()> notice) override { closedNotice = std::move(notice); }
        void OnFailedToShow(std::function<void(const AdError&)> notice) override { failedNotice = std::move(notice); }
        // The player dismisses it: the closed notice, as the SDK would send it.
        void Close();
        std::function<void()> closedNotice;
        std::function<void(const AdError&)> failedNotice;

    private:
        bool closed_ = false;
    };

    // What the next loads bring, in order; when none is given a load brings a new advert.
    struct Answer {
        bool advert = true;                 // an advert, or none
        std::optional<std::string> error;   // an error with this message
    };
    void WillAnswer(Answer answer) { answers_.push_back(std::move(answer)); }

    // Loads answer when the test says so (false: at once, inside LoadInterstitial).
    bool holdLoads = true;
    // Delivers the oldest held load's answer; false when none is waiting.
    bool CompleteLoad();
    // The same from a thread of its own, joined before it returns, as an SDK's worker would.
    bool CompleteLoadOnOtherThread();
    std::size_t LoadsWaiting() const { return waiting_.size(); }

    // What was asked.
    int initializations = 0;
    std::vector<std::string> bannersCreated;  // their units
    int bannerLoads = 0;
    std::vector<std::string> interstitialLoads;  // their units
    std::vector<std::shared_ptr<Advert>> adverts;  // every advert handed out, oldest first
    int destroys = 0;

    void Initialize(std::function<void()> done) override;
    AdSize AdaptiveBannerSize(int screenWidth) override { return {screenWidth, 60}; }
    std::shared_ptr<Banner> CreateBanner(const std::string& unitId, AdSize size) override;
    void LoadInterstitial(const std::string& unitId, LoadCallback callback) override;
    void Destroy(std::shared_ptr<Interstitial> advert) override;

private:
    struct Waiting {
        Answer answer;
        LoadCallback callback;
    };
    void Deliver(Waiting w);
    std::vector<Answer> answers_;
    std::vector<Waiting> waiting_;
};

}  // namespace core::testing
