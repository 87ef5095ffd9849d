// The window a scene is shown in, as input and dumps meet it: where the canvas sits in the
// window, and what the window shows over the scene that takes input before the scene does (the
// adverts). The device events of a run and its scripted input both go through it, so a scripted
// tap meets what a finger would. Without one (tests of a scene alone) input goes to the scene.
#pragma once

#include <string_view>

#include "app/DumpPart.hpp"
#include "core/Math.hpp"
#include "core/Reflect.hpp"

namespace app {

class SceneWindow : public DumpPart {
public:
    ~SceneWindow() override = default;

    // A window pixel (origin top left, y down) in canvas units (y up), and back.
    virtual core::Vec2 ToCanvas(core::Vec2 windowPixel) const = 0;
    virtual core::Vec2 ToWindow(core::Vec2 canvasPoint) const = 0;

    // Where a pointer press or release at a window pixel goes.
    enum class Route {
        Scene,    // to the scene, at that point
        Taken,    // to what the window shows over the scene; the scene gets nothing
        Released  // the scene's press ends away from everything (at kNowhere), clicking nothing
    };
    virtual Route Pointer(bool down, core::Vec2 windowPixel) = 0;
    // A key ("Escape") or named button ("Cancel") going down; true when taken from the scene.
    virtual bool Press(std::string_view keyOrButton) = 0;
    // True while the scene gets no input at all (its axes stay at rest).
    virtual bool Holds() const = 0;

    // Adds what the window shows to a dump: AddToDump, a DumpPart's.
};

// A canvas point that no object is at.
inline constexpr core::Vec2 kNowhere{-1.0e9f, -1.0e9f};

}  // namespace app
