// The banner advert: the first banner script to start in a run initialises the advert SDK and
// puts the run's one banner at the bottom of the screen; later ones, in any scene, find it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Engine.hpp"

class AdmobController : public core::Script {
public:
    static const core::ScriptType& Type();

    void OnSceneStart() override;
    void RequestBanner();

    // The run-wide state the banner scripts share (the engine is the run).
    struct RunWide {
        std::shared_ptr<core::Banner> bannerView;
        std::int32_t init = 0;
    };
    static const RunWide& Of(core::Engine& engine) { return engine.RunState<RunWide>(); }
};

// Holds an interstitial handle that nothing uses; it has no behaviour.
class AdmobInterstitial : public core::Script {
public:
    static const core::ScriptType& Type();

    void RequestInterstitial() {}

private:
    std::shared_ptr<core::Interstitial> interstitial;
};
