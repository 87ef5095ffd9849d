// A generated menu scene for the benchmarks, and the scripts it names: a canvas with a cursor, a
// header, panels of buttons (text, image and button components, grid layouts, click bindings),
// some of them hidden, and a footer of hints.
#pragma once

#include <cstddef>
#include <string>

#include "core/Engine.hpp"

namespace bench {

struct MenuShape {
    int panels = 27;
    int buttonsPerPanel = 5;
    int hiddenPanelEvery = 4;  // every n-th panel starts hidden; 0: none
    int pulsedPanels = 22;     // the first button of this many panels carries a script
    int footerHints = 8;
};

// 500 objects and 50 scripts.
inline MenuShape FiveHundredObjects() {
    return MenuShape{};
}
// About `panels` eighteenths of the 500-object menu, with the same proportions.
MenuShape MenuWithPanels(int panels);

int ObjectCount(const MenuShape& shape);
int ScriptCount(const MenuShape& shape);
std::string MenuSceneJson(const MenuShape& shape);

// Registers the menu's script classes and the pictures its images name.
void PrepareEngine(core::Engine& engine);

// What is in the engine's world now, to show beside the timings.
struct Census {
    std::size_t objects = 0;
    std::size_t scripts = 0;
    std::size_t shownObjects = 0;
};
Census TakeCensus(core::Engine& engine);

// Empty when the loaded scene holds the objects and scripts the shape makes; else what differs.
std::string CheckShape(core::Engine& engine, const MenuShape& shape);

// The first error line of the engine's log, or an empty string.
std::string FirstError(core::Engine& engine);
// Registers the menu's text as the scene "Menu", loads it and checks its shape; the error, or
// an empty text when the menu is ready.
std::string LoadMenu(core::Engine& engine, const MenuShape& shape, const std::string& text);

}  // namespace bench
