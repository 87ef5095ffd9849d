// Input state and its per-frame latch.
#include "core/Input.hpp"

#include <algorithm>
#include <cmath>

namespace core {

// A press or release since the last latch outweighs the latched state, so events fed between two
// frames see each other: with a held button, a release followed by a press counts as a new press.
bool Input::Edges::HeldNow(const std::string& name) const {
    auto it = pendingHeld.find(name);
    return it != pendingHeld.end() ? it->second : held.count(name) > 0;
}

void Input::Edges::Press(const std::string& name) {
    // The platform repeats a held key's press; only the first one is the key going down.
    if (HeldNow(name)) return;
    pendingDown.insert(name);
    pendingHeld[name] = true;
}

// No check of the held state here: each release gives an up edge at the next latch, even for a
// name that was not held.
void Input::Edges::Release(const std::string& name) {
    pendingUp.insert(name);
    pendingHeld[name] = false;
}

void Input::Edges::Latch() {
    // A press and a release within one frame both count this frame; whichever came last says
    // whether it is held afterwards.
    down = std::move(pendingDown);
    up = std::move(pendingUp);
    // A moved-from set has unspecified contents; clearing it keeps old edges from showing up again
    // next frame.
    pendingDown.clear();
    pendingUp.clear();
    for (const auto& [name, isHeld] : pendingHeld) {
        if (isHeld) {
            held.insert(name);
        } else {
            held.erase(name);
        }
    }
    pendingHeld.clear();
}

// A name that was never fed reads 0, and looking it up with find adds no entry.
float Input::GetAxis(const std::string& name) const {
    auto it = smoothAxes_.find(name);
    return it == smoothAxes_.end() ? 0.0f : it->second;
}

float Input::GetAxisRaw(const std::string& name) const {
    auto it = rawAxes_.find(name);
    return it == rawAxes_.end() ? 0.0f : it->second;
}

// The down set is asked as well because a press and release within one frame leaves held empty,
// yet the button must read as held for that frame.
bool Input::GetButton(const std::string& n) const { return buttons_.held.count(n) || buttons_.down.count(n); }
bool Input::GetButtonDown(const std::string& n) const { return buttons_.down.count(n) > 0; }
bool Input::GetButtonUp(const std::string& n) const { return buttons_.up.count(n) > 0; }
bool Input::GetKey(const std::string& k) const { return keys_.held.count(k) || keys_.down.count(k); }
bool Input::GetKeyDown(const std::string& k) const { return keys_.down.count(k) > 0; }
bool Input::GetKeyUp(const std::string& k) const { return keys_.up.count(k) > 0; }
bool Input::GetMouseButton(int b) const { return b == 0 && (mouseHeld_ || mouseDown_); }
bool Input::GetMouseButtonDown(int b) const { return b == 0 && mouseDown_; }
bool Input::GetMouseButtonUp(int b) const { return b == 0 && mouseUp_; }

// Only the last value fed before the latch counts, kept to [-1, 1]: 5 becomes 1.
void Input::SetAxis(const std::string& name, float raw) { pendingAxes_[name] = std::clamp(raw, -1.0f, 1.0f); }
void Input::PressButton(const std::string& name) { buttons_.Press(name); }
void Input::ReleaseButton(const std::string& name) { buttons_.Release(name); }
void Input::PressKey(const std::string& key) { keys_.Press(key); }
void Input::ReleaseKey(const std::string& key) { keys_.Release(key); }
void Input::PointerDown(Vec2 p) { pendingPointer_.push_back({PointerEvent::Kind::Down, p}); }
void Input::PointerUp(Vec2 p) { pendingPointer_.push_back({PointerEvent::Kind::Up, p}); }
void Input::PointerMove(Vec2 p) { pendingPointer_.push_back({PointerEvent::Kind::Move, p}); }

void Input::BeginFrame(float dt) {
    buttons_.Latch();
    keys_.Latch();
    // This also drops last frame's events, so a frame with no input has an empty list.
    pointerEvents_ = std::move(pendingPointer_);
    pendingPointer_.clear();
    // Edges last one frame; mouseHeld_ carries over until an Up event.
    mouseDown_ = mouseUp_ = false;
    for (const auto& e : pointerEvents_) {
        mousePosition_ = e.position;
        if (e.kind == PointerEvent::Kind::Down) {
            mouseDown_ = true;
            mouseHeld_ = true;
        } else if (e.kind == PointerEvent::Kind::Up) {
            mouseUp_ = true;
            mouseHeld_ = false;
        }
    }
    touchCount_ = pendingTouches_;
    for (const auto& [name, value] : pendingAxes_) rawAxes_[name] = value;
    pendingAxes_.clear();
    // Goes over every axis known so far, since one fed once keeps its raw value and must go on
    // smoothing.
    for (const auto& [name, raw] : rawAxes_) {
        float& smooth = smoothAxes_[name];
        // Turning round starts from rest, as a stick or a key pair feels.
        if ((raw > 0 && smooth < 0) || (raw < 0 && smooth > 0)) smooth = 0.0f;
        float step = kAxisSensitivity * dt;
        // Landing on raw when it is within one step avoids overshoot: at 3 units a second and dt
        // 0.1, raw 1 gives 0.3, 0.6, 0.9, then 1.
        if (std::fabs(raw - smooth) <= step) {
            smooth = raw;
        } else {
            smooth += raw > smooth ? step : -step;
        }
    }
}

}  // namespace core
