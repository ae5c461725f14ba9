// UI images: a sprite (or plain colour) stretched over the rectangle, nine-sliced, or filled
// partially (progress bars, radial timers).
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

enum class ImageType {
    Simple, ///< the sprite stretched over the rectangle
    Sliced, ///< corners kept at size, edges and centre stretched (see UIImage::Border)
    Filled, ///< only FillAmount of it, cut by FillMethod from FillOrigin
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

/// Sprite pixels kept at their size at each edge of a sliced image.
struct SliceBorder {
    float Left = 0.0f;
    float Bottom = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
};

class UIImage : public ComponentOf<UIImage, UIGraphic> {
public:
    UIImage() { m_Kind = UIGraphicKind::Image; }

    /// Canvas units per sprite pixel are 100 / the sprite's PixelsPerUnit (borders of sliced images).
    static constexpr float ReferencePixelsPerUnit = 100.0f;

    /// nullptr draws a plain rectangle of the tint.
    SpritePtr Sprite;
    ImageType Type = ImageType::Simple;
    FillMethod Fill = FillMethod::Horizontal;
    /// Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial360: 0 bottom, 1 right, 2 top, 3 left. Other values count as 0.
    int FillOrigin = 0;
    /// 0..1 (values outside are clamped; not a number counts as 0).
    float FillAmount = 1.0f;
    /// Radial fills sweep clockwise (as seen on screen) when true.
    bool FillClockwise = true;
    /// Simple and filled images keep the sprite's aspect inside the rectangle (placed by the pivot).
    bool PreserveAspect = false;
    SliceBorder Border;
};

} // namespace engine
