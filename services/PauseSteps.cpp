// Pause and resume of a game controller.
#include "services/PauseSteps.hpp"

#include "core/ScriptSteps.hpp"

namespace services {

namespace {
// Gives null both when the event system is gone and when it carries no Selection; both callers
// check for it.
core::Selection* SelectionOf(core::ObjectRef eventSystem) {
    core::Object* holder = eventSystem.Get();
    return holder ? holder->Get<core::Selection>() : nullptr;
}
}  // namespace

void PauseGame(core::Script& controller, core::ObjectRef eventSystem, core::ObjectRef& buttonBeforePause,
               core::ObjectRef pauseCanvas, bool showMenu) {
    controller.GetEngine().GetTime().timeScale = 0.0f;
    // Without an event system the remembered button keeps its earlier value; with one that has no
    // Selection it is cleared.
    if (eventSystem) {
        core::Selection* selection = SelectionOf(eventSystem);
        buttonBeforePause = selection ? selection->Selected() : core::ObjectRef{};
    }
    if (showMenu) {
        core::SetShown(pauseCanvas, true);
        controller.GetObject().SetActive(false);
    }
}

void ResumeGame(core::Script& controller, core::ObjectRef eventSystem, core::ObjectRef buttonBeforePause,
                core::ObjectRef pauseCanvas) {
    // Sets normal speed, whatever the scale was before: a game paused at 0.5 resumes at 1.
    controller.GetEngine().GetTime().timeScale = 1.0f;
    core::SetShown(pauseCanvas, false);
    // Also runs after a pause without the menu, when the object was not hidden by PauseGame.
    controller.GetObject().SetActive(true);
    if (eventSystem) {
        if (core::Selection* selection = SelectionOf(eventSystem)) selection->SetSelected(buttonBeforePause);
    }
}

}  // namespace services
