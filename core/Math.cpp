// Transform arithmetic of the rect tree.
#include "core/Math.hpp"

#include <numbers>

namespace core {

// Builds, chains, inverts and takes apart 2D affine matrices, whose columns (a, b) and (c, d) are
// the images of the x and y axes.
Affine Affine::Make(Vec2 translation, float rotationDegrees, Vec2 scale) {
    double rad = rotationDegrees * std::numbers::pi / 180.0;
    float cs = static_cast<float>(std::cos(rad));
    float sn = static_cast<float>(std::sin(rad));
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
}

Affine Affine::Then(const Affine& m) const {
    return {a * m.a + c * m.b,        b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d,        a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

Affine Affine::Inverse() const {
    float det = a * d - b * c;
    // A matrix without an inverse yields the identity, so callers that must tell the difference
    // test the determinant themselves.
    if (det == 0.0f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

float Affine::RotationDegrees() const {
    return static_cast<float>(std::atan2(b, a) * 180.0 / std::numbers::pi);
}

Vec2 Affine::Scale() const {
    // Column lengths carry no sign: a scale of -2 reads as 2.
    return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)};
}

}  // namespace core
