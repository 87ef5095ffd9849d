// The quiz's scripts, for scene files.
#include "quiz/Register.hpp"

#include "quiz/Category.hpp"
#include "quiz/ZEVCategorySelector.hpp"
#include "quiz/ZEVGameController.hpp"

namespace Zevrana {

void RegisterScripts(core::ScriptRegistry& registry) {
    registry.Add(ZEVGameController::Type());
    registry.Add(Types::Category::Type());
    registry.Add(ZEVCategorySelector::Type());
}

}  // namespace Zevrana
