// The advert unit identifiers of the app: the banner's and each game's interstitial's.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

struct AdvertUnits {
    std::string banner;
    std::string quiz;
    std::string words;
    std::string matching;
};

// The units of this run: the app's own unless a content folder sets them in its data file
// "AdvertUnits" (a JSON object with any of the keys "banner", "quiz", "words", "matching", each
// a string), read the first time they are asked for. A broken file is logged as an error naming
// it and the field, and the app's own units stand.
const AdvertUnits& AdvertUnitsOf(core::Engine& engine);

}  // namespace services
