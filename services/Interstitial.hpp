// The interstitial advert that the game controllers hold and offer at the end of a game.
#pragma once

#include <memory>

#include "core/Adverts.hpp"

namespace services {

// Shows the advert when one is loaded and can be shown; the game never waits for it.
inline void ShowInterstitialIfReady(const std::shared_ptr<core::Interstitial>& advert) {
    if (advert && advert->CanShow()) advert->Show();
}

}  // namespace services
