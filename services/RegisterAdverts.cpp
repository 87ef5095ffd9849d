/*
 * Makes the advert script types known to the registry that the caller passes in.
 */
#include "services/RegisterAdverts.hpp"

#include "services/AdmobController.hpp"

namespace services {

void RegisterAdverts(core::ScriptRegistry& registry) {
    registry.Add(AdmobController::Type());
    registry.Add(AdmobInterstitial::Type());
}

}  // namespace services
