// The value types emitters are configured with: random ranges, colour gradients and simple curves.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// A float picked uniformly between Min and Max for every particle (a constant when they are equal).
struct MinMax {
    float Min = 0.0f;
    float Max = 0.0f;

    constexpr MinMax() = default;
    constexpr MinMax(float constant) : Min(constant), Max(constant) {}
    constexpr MinMax(float min, float max) : Min(min), Max(max) {}
    constexpr bool operator==(const MinMax&) const = default;
};

/// A colour picked between Min and Max (one random blend factor for all channels).
struct MinMaxColor {
    Color Min = Color::White();
    Color Max = Color::White();

    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color constant) : Min(constant), Max(constant) {}
    constexpr MinMaxColor(Color min, Color max) : Min(min), Max(max) {}
};

struct GradientKey {
    /// 0..1 over the particle's life.
    float Time = 0.0f;
    Color Value = Color::White();
};

/// Colour (alpha included) over a particle's life, linear between keys given in ascending time.
/// Without keys it is white; before the first key and after the last the end keys hold.
struct Gradient {
    std::vector<GradientKey> Keys;

    Color Evaluate(float t) const;
    /// Two keys: `from` at birth to `to` at death.
    static Gradient Fade(Color from, Color to);
};

struct CurveKey {
    float Time = 0.0f;
    float Value = 1.0f;
};

/// A multiplier over a particle's life, linear between keys given in ascending time; 1 without keys.
struct Curve {
    std::vector<CurveKey> Keys;

    float Evaluate(float t) const;
    static Curve Linear(float start, float end);
};

} // namespace engine
