// What UI elements that draw have in common: a tint with alpha, an on/off switch and whether the
// element receives touches (and so hides what lies under it from the pointer).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class UIGraphic : public Component {
public:
    /// Colour and opacity the element is drawn with.
    Color Tint = Color::White();
    bool Enabled = true;
    /// Takes touches: the top-most such element under the pointer gets them, and the world does not.
    /// An element with alpha 0 still takes them; switch this off for decoration.
    bool RaycastTarget = true;
    /// Above 0: the element loops on its own (a blink, a pulse) and looks right at this many steps a
    /// second; while nothing else moves the window then steps at that rate instead of its full rate.
    float AmbientRate = 0.0f;

    float Alpha() const { return Tint.a; }
    void SetAlpha(float alpha) { Tint.a = alpha; }

protected:
    UIGraphic() = default;
    UIGraphic(const UIGraphic&) = default;
    UIGraphic& operator=(const UIGraphic&) = default;
};

} // namespace engine
