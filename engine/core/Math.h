// Small value types of the engine: 2D/3D vectors, colours, rectangles, quaternions and affine matrices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Supplies the arithmetic that positions, colours, areas and transforms are computed with. The
// types are plain values: operators return new ones, and only the compound assignments change
// their operand. Angles are degrees at the interface and are converted with these constants just
// around the trigonometry. A Quat holds a rotation, Mat4::TRS joins it with a position and a
// scale, and the matrix then carries points and directions from local to parent space.
constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares exactly, without a tolerance; Input relies on this to tell whether the pointer has
    // moved at all.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Explicit, so a 2D value never turns into a 3D one unnoticed.
    constexpr explicit Vec3(Vec2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 XY() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 One() { return {1.0f, 1.0f, 1.0f}; }
};

// Multiplies component by component; Vec3's own operator* takes a single factor for the whole
// vector.
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Swapping the operands flips the sign: x cross y is +z, y cross x is -z.
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// Linear colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
    // The default is opaque white, which leaves the other colour unchanged in a product.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// 0xRRGGBB with an explicit alpha.
    static constexpr Color Hex(uint32_t rgb, float alpha = 1.0f) {
        // Each byte is shifted down, masked and divided by 255, so 0xFF8000 gives (1, 0.502, 0).
        // The mask drops bits above the lowest 24, and no gamma conversion takes place.
        return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                alpha};
    }
};

// Tints one colour by another, alpha included; inputs within 0..1 stay within it.
constexpr Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

/// Axis-aligned rectangle: lower-left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    constexpr bool operator==(const Rect&) const = default;
    // Edges count as inside, so a point on the border shared by two adjoining rectangles is in
    // both.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Rectangles that don't overlap give a size of zero, not a negative one: x spans 0..10 and
    // 20..25 give x = 20, w = 0. Test the size to detect this, as Contains still accepts the
    // corner of an empty rectangle.
    constexpr Rect Intersect(const Rect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

// For a turn by an angle about a unit axis, x, y, z hold the axis times the sine of half the angle
// and w its cosine. The defaults are the identity, no turn.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Compares components, not rotations: q and -q turn a vector the same way yet are unequal.
    constexpr bool operator==(const Quat&) const = default;

    /// Rotation by Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
    static Quat Euler(Vec3 degrees);
    static Quat AxisAngle(Vec3 axis, float degrees);
    /// Euler angles in degrees, each in [0, 360).
    Vec3 ToEuler() const;
    // The right operand turns first, so the order matters.
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    Quat Normalized() const;
};

/// Column-major 4x4 affine transform.
struct Mat4 {
    // Starts as the identity. The basis columns begin at 0, 4 and 8, and the translation is in 12,
    // 13 and 14.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(Vec3 p) const;
    // Leaves the translation out, for directions and offsets; TransformPoint adds it.
    Vec3 TransformVector(Vec3 v) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    /// Inverse of an affine matrix (no projective part).
    Mat4 AffineInverse() const;
    /// Length of each basis column: the scale of a matrix without shear.
    Vec3 LossyScale() const;
};

// t is not clamped: from 10 to 20, t = 1.5 gives 25. Pass it through Clamp01 to stay between the
// ends.
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
constexpr Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
// NaN fails both comparisons and comes back as NaN.
constexpr float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace engine
