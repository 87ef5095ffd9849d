// The advertising SDK as the advert scripts see it. Its callbacks and notices may come from a
// thread of its own: the scripts hand them to the main thread through Engine::Post. An SDK stops
// its threads when it is destroyed; adverts it handed out may outlive it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace core {

struct AdSize {
    int width = 0;
    int height = 0;
};

struct AdError {
    std::string message;
};

// An interstitial advert held by a game controller.
class Interstitial {
public:
    virtual ~Interstitial() = default;
    virtual bool CanShow() const = 0;
    virtual void Show() = 0;  // returns at once; the advert covers the app until closed
    virtual void OnClosed(std::function<void()> notice) = 0;
    virtual void OnFailedToShow(std::function<void(const AdError&)> notice) = 0;
};

class Banner {
public:
    virtual ~Banner() = default;
    virtual void Load() = 0;  // an empty request; no result is read
};

class AdvertSdk {
public:
    virtual ~AdvertSdk() = default;
    virtual void Initialize(std::function<void()> done) = 0;
    virtual AdSize AdaptiveBannerSize(int screenWidth) = 0;
    virtual std::shared_ptr<Banner> CreateBanner(const std::string& unitId, AdSize size) = 0;
    // The callback runs once, with an advert or an error (either may be absent).
    using LoadCallback =
        std::function<void(std::shared_ptr<Interstitial>, std::shared_ptr<AdError>)>;
    virtual void LoadInterstitial(const std::string& unitId, LoadCallback callback) = 0;
    virtual void Destroy(std::shared_ptr<Interstitial> advert) = 0;
    static std::string ErrorMessage(const AdError& error) { return error.message; }
};

// Until an SDK is installed: nothing loads, every load reports that adverts are off.
class NoAdverts : public AdvertSdk {
public:
    void Initialize(std::function<void()> done) override {
        if (done) done();
    }
    AdSize AdaptiveBannerSize(int screenWidth) override { return {screenWidth, 0}; }
    std::shared_ptr<Banner> CreateBanner(const std::string&, AdSize) override { return nullptr; }
    void LoadInterstitial(const std::string&, LoadCallback callback) override {
        if (callback) callback(nullptr, std::make_shared<AdError>(AdError{"adverts are off"}));
    }
    void Destroy(std::shared_ptr<Interstitial>) override {}
};

}  // namespace core
