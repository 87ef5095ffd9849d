// The interstitial advert that each game controller keeps loaded and offers at the end of a
// game: one routine for the quiz, the word game and the matching game, each with its own unit.
#pragma once

#include <memory>
#include <string>

#include "core/Engine.hpp"

namespace services {

// A controller's `_interstitialAd`: the advert loaded and ready to show, or none.
//
// The SDK may answer on a thread of its own. Every load result and notice is handed to the main
// thread through the engine's queue, so the held advert is only ever touched there; one that
// arrives after its InterstitialAd has gone (the scene changed) is dropped, an advert it brings
// destroyed. The advert held when the InterstitialAd goes is destroyed with it.
class InterstitialAd {
public:
    InterstitialAd() = default;
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    // RequestInterstitial: destroys the held advert, if any, and starts loading one for `unit`.
    // The result comes with a later frame: "Interstitial ad loaded." and the advert held, or
    // "Interstitial ad failed to load with error: " and the error's message, or "Interstitial ad
    // failed to load." without either (information lines). Closing the advert shown, or a
    // failure to show it, requests the next one at once.
    void Request(core::Engine& engine, const std::string& unit);
    // The show step: shows the held advert when the SDK says it can be shown, else nothing. It
    // returns at once; the game goes on under the advert.
    void ShowIfReady() const;
    bool Held() const;

private:
    struct Slot;
    std::shared_ptr<Slot> slot_;
};

}  // namespace services
