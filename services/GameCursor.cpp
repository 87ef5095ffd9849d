// The games' keyboard and gamepad cursor.
#include "services/GameCursor.hpp"

namespace services {

void UpdateCursor(core::Engine& engine, core::Object& cursor, core::ObjectRef eventSystem) {
    const core::Input& input = engine.GetInput();
    if (input.GetAxis("Horizontal") != 0.0f || input.GetAxis("Vertical") != 0.0f) cursor.SetActive(true);
    if (input.GetAxisRaw("Mouse X") != 0.0f || input.GetAxisRaw("Mouse Y") != 0.0f || input.GetMouseButtonDown(0) ||
        input.TouchCount() > 0) {
        cursor.SetActive(false);
    }
    core::Object* holder = eventSystem.Get();
    auto* selection = holder ? holder->Get<core::Selection>() : nullptr;
    // The selection is followed even while the cursor is hidden, so the cursor already sits on the
    // selected control when a key shows it again. With no event system, no selection or nothing
    // selected it stays where it was.
    if (core::Object* selected = selection ? selection->Selected().Get() : nullptr) {
        cursor.SetWorldPosition(selected->WorldPosition());
    }
}

}  // namespace services
