/*
 * Settles the advert units once for each run: the first call of AdvertUnitsOf has ReadUnits lay
 * the data file's keys over the defaults, and later calls return the stored result. A data file
 * added after that first call therefore has no effect. Errors in parsing or in a field are caught
 * and logged here, so callers get a full set of units either way.
 */
#include "services/AdvertUnits.hpp"

#include <optional>

#include "core/Reflect.hpp"

namespace services {

namespace {

// The app's own units, in this one place.
AdvertUnits DefaultUnits() {
    return {"bijak-banner", "bijak-kuiz-interstitial", "bijak-susun-interstitial", "bijak-padan-interstitial"};
}

struct UnitsOfRun {
    std::optional<AdvertUnits> units;
};

AdvertUnits ReadUnits(core::Engine& engine) {
    AdvertUnits units = DefaultUnits();
    std::optional<core::Resources::Document> file = engine.GetResources().Data("AdvertUnits");
    if (!file) return units;
    try {
        core::Json j = core::ParseContentJson(file->text, file->origin);
        if (!j.is_object()) throw core::LoadError(file->origin, "", "expected an object of advert units");
        // Keys are applied to a copy, so a file counts as a whole or not at all: {"banner": "x",
        // "quiz": 7} throws at quiz, and the banner keeps its default too.
        AdvertUnits read = units;
        for (auto& [key, unit] : {std::pair{"banner", &read.banner}, std::pair{"quiz", &read.quiz},
                                  std::pair{"words", &read.words}, std::pair{"matching", &read.matching}}) {
            if (!j.contains(key)) continue;
            if (!j[key].is_string() || j[key].get<std::string>().empty()) {
                throw core::LoadError(file->origin, std::string("/") + key, "expected a unit identifier in a string");
            }
            *unit = j[key].get<std::string>();
        }
        units = read;
    } catch (const std::exception& e) {
        engine.GetLog().Error(std::string("advert units: ") + e.what() + "; the app's own are used");
    }
    return units;
}

}  // namespace

const AdvertUnits& AdvertUnitsOf(core::Engine& engine) {
    auto& state = engine.RunState<UnitsOfRun>();
    if (!state.units) state.units = ReadUnits(engine);
    return *state.units;
}

}  // namespace services
