// Small value types of the 2D scene: points, colours.
#pragma once

#include <algorithm>
#include <cmath>

namespace core {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
    friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

// A 2D affine transform: p' = (a c; b d) p + (tx, ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine Make(Vec2 translation, float rotationDegrees, Vec2 scale);
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine Then(const Affine& inner) const;  // this * inner
    Affine Inverse() const;
    float RotationDegrees() const;
    Vec2 Scale() const;
};

// Moves value towards target by rate k: t = dt * k limited to [0, 1].
inline float ApproachByRate(float value, float target, float dt, float k) {
    float t = std::clamp(dt * k, 0.0f, 1.0f);
    return value + (target - value) * t;
}

}  // namespace core
