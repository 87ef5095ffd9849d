// Input state for one frame: axes, named buttons, keys, the primary pointer, touches. The
// platform feeds events between frames; Engine::Step latches them as the frame's input.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Math.hpp"

namespace core {

enum class DeviceKind { Desktop, Handheld, Console };

struct PointerEvent {
    enum class Kind { Down, Up, Move } kind;
    Vec2 position;  // canvas units
};

class Input {
public:
    // Read by scripts.
    float GetAxis(const std::string& name) const;     // smoothed
    float GetAxisRaw(const std::string& name) const;  // as the device gives it
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;  // went down during this frame
    bool GetButtonUp(const std::string& name) const;
    bool GetKey(const std::string& key) const;
    bool GetKeyDown(const std::string& key) const;
    bool GetKeyUp(const std::string& key) const;  // released during this frame
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vec2 MousePosition() const { return mousePosition_; }
    // The switch counts at once, also when a script turns it in the middle of a frame.
    int TouchCount() const { return multiTouchEnabled ? touchCount_ : std::min(touchCount_, 1); }
    bool multiTouchEnabled = true;
    DeviceKind deviceKind = DeviceKind::Desktop;

    // Fed by the platform (or a test) between frames.
    void SetAxis(const std::string& name, float raw);
    void PressButton(const std::string& name);
    void ReleaseButton(const std::string& name);
    void PressKey(const std::string& key);
    void ReleaseKey(const std::string& key);
    void PointerDown(Vec2 position);
    void PointerUp(Vec2 position);
    void PointerMove(Vec2 position);
    // Presses and releases not handled yet are dropped: a screen over the app took them.
    void DropPendingPointer() { pendingPointer_.clear(); }
    void SetTouchCount(int count) { pendingTouches_ = count; }

    // Makes the events fed since the last frame this frame's input; smooths the axes over the
    // unscaled frame time. Returns this frame's pointer events in order.
    void BeginFrame(float unscaledDeltaTime);
    const std::vector<PointerEvent>& PointerEvents() const { return pointerEvents_; }

    // How fast a smoothed axis follows its raw value, in units per second.
    static constexpr float kAxisSensitivity = 3.0f;

private:
    struct Edges {
        std::set<std::string> held, down, up, pendingDown, pendingUp;
        std::map<std::string, bool> pendingHeld;  // each one's last press or release since the latch
        bool HeldNow(const std::string& name) const;
        void Press(const std::string& name);
        void Release(const std::string& name);
        void Latch();
    };
    std::map<std::string, float> rawAxes_, pendingAxes_, smoothAxes_;
    Edges buttons_, keys_;
    bool mouseHeld_ = false, mouseDown_ = false, mouseUp_ = false;
    std::vector<PointerEvent> pendingPointer_, pointerEvents_;
    Vec2 mousePosition_;
    int touchCount_ = 0, pendingTouches_ = 0;
};

}  // namespace core
