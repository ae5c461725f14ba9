// Keeps a UI rectangle at a fixed aspect ratio: one side follows the other, or the rectangle fits
// inside (or covers) its parent. Applied every frame, and at once through UpdateRect().
#pragma once

#include "engine/scene/Component.h"

namespace engine {

enum class AspectMode {
    None,
    WidthControlsHeight, ///< height := width / ratio
    HeightControlsWidth, ///< width := height * ratio
    FitInParent,         ///< as large as fits inside the parent, centred on it
    EnvelopeParent,      ///< as small as covers the parent, centred on it
};

class AspectRatioFitter : public ComponentOf<AspectRatioFitter> {
public:
    AspectMode Mode = AspectMode::None;
    /// Width over height; a value that is not finite and positive leaves the rectangle alone.
    float AspectRatio = 1.0f;
    bool Enabled = true;

    /// Resizes the rectangle on this object now (nothing without one). The fitting modes set the
    /// anchors to the whole parent and the anchored position to zero.
    void UpdateRect();

protected:
    void OnAttached() override;

private:
    friend class UISystem;
    /// UpdateRect without bringing the canvas up to date (the UI system did that already).
    void Fit();
};

} // namespace engine
