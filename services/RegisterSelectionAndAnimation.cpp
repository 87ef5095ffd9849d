// The selection keepers, the intro animator and the colour cycler, for scene files.
#include "services/RegisterSelectionAndAnimation.hpp"

#include "services/DORSelectButton.hpp"
#include "services/KUVSelectButton.hpp"
#include "services/PictureCardLayout.hpp"
#include "services/UprightLabel.hpp"
#include "services/ZEVAnimateColors.hpp"
#include "services/ZEVAnimateUI.hpp"
#include "services/ZEVSelectButton.hpp"

namespace services {

// The registry's Find gives back the very object that Type() returns, not a copy, and the
// selection tests compare the two addresses.
void RegisterSelectionAndAnimation(core::ScriptRegistry& registry) {
    registry.Add(Zevrana::ZEVSelectButton::Type());
    registry.Add(Dorlune::DORSelectButton::Type());
    registry.Add(Kuvesta::KUVSelectButton::Type());
    registry.Add(PictureCardLayout::Type());
    registry.Add(UprightLabel::Type());
    // Named without Zevrana, unlike the colour cycler below: this class is not in that namespace,
    // despite its prefix.
    registry.Add(ZEVAnimateUI::Type());
    registry.Add(Zevrana::ZEVAnimateColors::Type());
}

}  // namespace services
