/*
 * Loads an interstitial advert, holds at most one at a time, and asks for the next when that one
 * closes or fails to show. The state lives in a shared Slot that the callbacks reach only through
 * weak pointers, so a load that ends after its InterstitialAd is gone destroys the advert instead
 * of storing it. The callbacks do no work themselves but post it to the engine. A failed load is
 * logged and not tried again until the next Request.
 */
#include "services/Interstitial.hpp"

namespace services {

struct InterstitialAd::Slot : std::enable_shared_from_this<Slot> {
    core::Engine* engine = nullptr;
    std::string unit;
    std::shared_ptr<core::Interstitial> advert;

    void DestroyHeld() {
        if (!advert) return;
        // The pointer is moved out and then reset, so the slot is empty whatever Destroy does with
        // its argument.
        engine->Adverts().Destroy(std::move(advert));
        advert.reset();
    }

    void Request() {
        DestroyHeld();
        core::Engine* e = engine;
        std::weak_ptr<Slot> self = weak_from_this();
        engine->Adverts().LoadInterstitial(
            unit, [e, self](std::shared_ptr<core::Interstitial> loaded, std::shared_ptr<core::AdError> error) {
                // The engine is captured as a plain pointer because it is needed even when the
                // slot has gone; it has to outlive a pending load.
                e->Post([e, self, loaded = std::move(loaded), error = std::move(error)]() mutable {
                    if (auto slot = self.lock()) {
                        slot->Loaded(std::move(loaded), std::move(error));
                    } else if (loaded) {
                        e->Adverts().Destroy(std::move(loaded));  // its scene has gone
                    }
                });
            });
    }

    void Loaded(std::shared_ptr<core::Interstitial> loaded, std::shared_ptr<core::AdError> error) {
        core::Log& log = engine->GetLog();
        if (error) {
            log.Info("Interstitial ad failed to load with error: " + core::AdvertSdk::ErrorMessage(*error));
            if (loaded) engine->Adverts().Destroy(std::move(loaded));
            return;
        }
        if (!loaded) {
            log.Info("Interstitial ad failed to load.");
            return;
        }
        log.Info("Interstitial ad loaded.");
        DestroyHeld();  // a second load that ended while one was held: only one is kept
        advert = loaded;
        // The notices of this advert, once it is no longer the one held, change nothing.
        std::weak_ptr<core::Interstitial> which = loaded;
        // `which` is weak because the advert keeps these callbacks; with a strong pointer in them
        // it would own itself and stay alive.
        auto next = [e = engine, self = weak_from_this(), which] {
            e->Post([self, which] {
                auto slot = self.lock();
                auto shown = which.lock();
                if (slot && shown && slot->advert == shown) slot->Request();
            });
        };
        loaded->OnClosed(next);
        loaded->OnFailedToShow([next](const core::AdError&) { next(); });
    }
};

InterstitialAd::~InterstitialAd() {
    if (slot_) slot_->DestroyHeld();
}

void InterstitialAd::Request(core::Engine& engine, const std::string& unit) {
    if (!slot_) slot_ = std::make_shared<Slot>();
    slot_->engine = &engine;
    slot_->unit = unit;
    slot_->Request();
}

void InterstitialAd::ShowIfReady() const {
    if (slot_ && slot_->advert && slot_->advert->CanShow()) slot_->advert->Show();
}

bool InterstitialAd::Held() const { return slot_ && slot_->advert; }

}  // namespace services
