// Tween kinds for UI: anchored positions, the UI scale (the object's transform), image fill amounts
// and the alpha or tint of images and texts. Each stops quietly when its object goes.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class UIGraphic;
class UIImage;
class UIRect;

namespace Tweens {

// Target: the rectangle.
Tween AnchorPos(UIRect& rect, Vec2 to, float duration);
Tween AnchorPosX(UIRect& rect, float to, float duration);
Tween AnchorPosY(UIRect& rect, float to, float duration);
/// The rectangle's local scale (target: its transform, as for Tweens::Scale).
Tween Scale(UIRect& rect, Vec3 to, float duration);
Tween Scale(UIRect& rect, float uniform, float duration);
/// Target: the image. The value is clamped to 0..1 as it is drawn.
Tween FillAmount(UIImage& image, float to, float duration);
/// The alpha of the tint (target: the graphic).
Tween Fade(UIGraphic& graphic, float alpha, float duration);
/// The whole tint, alpha included (target: the graphic).
Tween Tint(UIGraphic& graphic, Color to, float duration);

} // namespace Tweens
} // namespace engine
