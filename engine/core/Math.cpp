// Quaternion and matrix arithmetic for transforms.
#include "engine/core/Math.h"

namespace engine {

// Builds rotations from angles, combines them with position and scale into affine matrices, and
// applies or inverts those. Angles become a unit quaternion, TRS rotates the three axes with it to
// get the matrix columns, and AffineInverse undoes such a matrix. Products of quaternions and of
// matrices both apply the right operand first. An axis or quaternion of zero length yields the
// identity rotation instead of a division by zero.
Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    float len = axis.Length();
    if (len <= 0.0f) {
        return {};
    }
    float half = degrees * Deg2Rad * 0.5f;
    // Dividing by the length here lets the axis have any non-zero length: (0, 0, 2) at 90 degrees
    // gives z = 0.707 / 2 * 2 = 0.707.
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
    // z first, then x, then y: q = qy * qx * qz.
    Quat qx = AxisAngle({1, 0, 0}, d.x);
    Quat qy = AxisAngle({0, 1, 0}, d.y);
    Quat qz = AxisAngle({0, 0, 1}, d.z);
    return (qy * qx * qz).Normalized();
}

Vec3 Quat::ToEuler() const {
    // Inverse of Euler() for the y * x * z order.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // With x near +-90 degrees, y and z turn about the same line and can't be told apart, so y
    // takes the whole turn and z is 0: Euler(90, 30, 10) comes back as (90, 20, 0).
    if (std::fabs(sinX) > 0.9999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * Rad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Rad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Rad2Deg;
    }
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a < 0.0f) {
            a += 360.0f;
        }
        // A tiny negative angle plus 360 can round to 360 itself, so values this close to a full
        // turn become 0 and the result stays below 360.
        return a >= 359.9995f ? 0.0f : a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * conjugate(q) into two cross products, which holds only for a unit quaternion;
// another length would distort the result.
Vec3 Quat::Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len <= 0.0f) {
        return {};
    }
    return {x / len, y / len, z / len, w / len};
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Vec3 c0 = r.Rotate({1, 0, 0}) * s.x;
    Vec3 c1 = r.Rotate({0, 1, 0}) * s.y;
    Vec3 c2 = r.Rotate({0, 0, 1}) * s.z;
    Mat4 out;
    out.m[0] = c0.x;
    out.m[1] = c0.y;
    out.m[2] = c0.z;
    out.m[3] = 0;
    out.m[4] = c1.x;
    out.m[5] = c1.y;
    out.m[6] = c1.z;
    out.m[7] = 0;
    out.m[8] = c2.x;
    out.m[9] = c2.y;
    out.m[10] = c2.z;
    out.m[11] = 0;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1;
    return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Element (row, column) sits at column * 4 + row, so this is row `row` of the left
                // matrix times column `c` of the right.
                sum += m[k * 4 + row] * o.m[c * 4 + k];
            }
            r.m[c * 4 + row] = sum;
        }
    }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::TransformVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::AffineInverse() const {
    // Invert the 3x3 part by cofactors, then the translation.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Mat4 r;
    if (std::fabs(det) < 1e-12f) {
        // A zero scale has no inverse; map everything onto the origin of the parent.
        for (float& v : r.m) {
            v = 0.0f;
        }
        r.m[15] = 1.0f;
        return r;
    }
    float inv = 1.0f / det;
    r.m[0] = A * inv;
    r.m[1] = B * inv;
    r.m[2] = C * inv;
    r.m[4] = -(b * i - c * h) * inv;
    r.m[5] = (a * i - c * g) * inv;
    r.m[6] = -(a * h - b * g) * inv;
    r.m[8] = (b * f - c * e) * inv;
    r.m[9] = -(a * f - c * d) * inv;
    r.m[10] = (a * e - b * d) * inv;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    // Needs the finished 3x3 part: the inverse offset is the old one taken back through it,
    // negated. Scale 2 with offset 5 gives -2.5.
    Vec3 t = r.TransformVector(Translation());
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    r.m[15] = 1.0f;
    return r;
}

// Lengths carry no sign, so a mirrored axis with scale -2 reads as 2.
Vec3 Mat4::LossyScale() const {
    return {Vec3{m[0], m[1], m[2]}.Length(), Vec3{m[4], m[5], m[6]}.Length(), Vec3{m[8], m[9], m[10]}.Length()};
}

} // namespace engine
