// Easing functions: how a tween's progress (0..1 in time) maps onto progress between its values.
#pragma once

namespace engine {

// One family per line.
// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// Every ease, in declaration order (for tables and pickers).
inline constexpr Ease AllEases[] = {
    Ease::Linear,
    Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
    Ease::InQuart, Ease::OutQuart, Ease::InOutQuart,
    Ease::InQuint, Ease::OutQuint, Ease::InOutQuint,
    Ease::InSine, Ease::OutSine, Ease::InOutSine,
    Ease::InExpo, Ease::OutExpo, Ease::InOutExpo,
    Ease::InCirc, Ease::OutCirc, Ease::InOutCirc,
    Ease::InBack, Ease::OutBack, Ease::InOutBack,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
    Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
};
// clang-format on

/// The eased progress at time fraction t (clamped to [0, 1]). f(0) = 0 and f(1) = 1 for every ease;
/// Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

/// The ease's name as written in code ("OutQuad"); "Unknown" for a value outside the enum.
const char* EaseName(Ease ease);

} // namespace engine
