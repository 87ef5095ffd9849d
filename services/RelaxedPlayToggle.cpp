/*
 * Keeps one on/off state in step with the preferences: creation reads it, a toggle flips and
 * stores it, and both end in the same drawing step.
 */
#include "services/RelaxedPlayToggle.hpp"

#include "services/RelaxedPlay.hpp"
#include "services/ToggleLook.hpp"

void RelaxedPlayToggle::OnCreate() {
    // Must come before Show, which may put pictureOff on the image; the button's own picture would
    // then be lost for switching back on.
    if (auto* image = GetObject().Get<core::Image>()) pictureOn_ = image->picture;
    relaxedPlay = services::RelaxedPlayOn(GetEngine());
    Show();
}

void RelaxedPlayToggle::ToggleRelaxedPlay() {
    relaxedPlay = !relaxedPlay;
    services::SetRelaxedPlay(GetEngine(), relaxedPlay);
    Show();
}

void RelaxedPlayToggle::Show() {
    if (auto* image = GetObject().Get<core::Image>()) {
        services::ShowToggleState(*image, relaxedPlay, pictureOn_, pictureOff);
    }
}

// The state is not a scene field, since OnCreate overwrites it.
const core::ScriptType& RelaxedPlayToggle::Type() {
    using C = RelaxedPlayToggle;
    static const core::ScriptType type = core::ScriptClass<C>("RelaxedPlayToggle")
                                             .Field("pictureOff", &C::pictureOff)
                                             .Op("ToggleRelaxedPlay", &C::ToggleRelaxedPlay)
                                             .Build();
    return type;
}
