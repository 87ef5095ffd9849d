/*
 * Starts the advert SDK and the banner at scene start; RequestBanner can also be reached by its
 * registered name. Both steps are guarded by state that belongs to the engine and not to the
 * script, so the guards outlast the scene that set them. When the SDK gives no banner the pointer
 * stays null, and the next call tries again.
 */
#include "services/AdmobController.hpp"

#include <cmath>

#include "services/AdvertUnits.hpp"

void AdmobController::OnSceneStart() {
    RunWide& run = GetEngine().RunState<RunWide>();
    if (run.init == 0) {
        // Nothing waits for the SDK to report back: the callback is empty, and the banner is
        // requested in the same call.
        GetEngine().Adverts().Initialize([] {});
        run.init = 1;
    }
    RequestBanner();
}

void AdmobController::RequestBanner() {
    core::Engine& engine = GetEngine();
    RunWide& run = engine.RunState<RunWide>();
    if (run.bannerView) return;
    core::AdvertSdk& sdk = engine.Adverts();
    // The whole width of the screen: the canvas's, which the front end fits to the window.
    const core::AdSize size = sdk.AdaptiveBannerSize(static_cast<int>(std::lround(engine.CanvasSize().x)));
    run.bannerView = sdk.CreateBanner(services::AdvertUnitsOf(engine).banner, size);
    if (run.bannerView) run.bannerView->Load();
}

const core::ScriptType& AdmobController::Type() {
    static const core::ScriptType type =
        core::ScriptClass<AdmobController>("AdmobController").Op("RequestBanner", &AdmobController::RequestBanner).Build();
    return type;
}

const core::ScriptType& AdmobInterstitial::Type() {
    static const core::ScriptType type = core::ScriptClass<AdmobInterstitial>("AdmobInterstitial")
                                             .Op("RequestInterstitial", &AdmobInterstitial::RequestInterstitial)
                                             .Build();
    return type;
}
