// What UI elements that draw have in common: a tint with alpha, an on/off switch and whether the
// element receives touches (and so hides what lies under it from the pointer).
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// What a graphic draws, so the UI pass draws it without asking its type.
enum class UIGraphicKind : uint8_t { Other, Image, Text };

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
    UIGraphicKind Kind() const { return m_Kind; }

protected:
    UIGraphic() = default;
    UIGraphic(const UIGraphic&) = default;
    UIGraphic& operator=(const UIGraphic&) = default;
    /// The UI system finds graphics through their object's typed list.
    void OnAttached() override;

    UIGraphicKind m_Kind = UIGraphicKind::Other;
};

} // namespace engine
