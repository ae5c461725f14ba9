// Clips the UI under this object to its rectangle (drawing and touches alike).
#pragma once

#include "engine/scene/Component.h"

namespace engine {

class UIRectMask : public ComponentOf<UIRectMask> {
public:
    bool Enabled = true;

protected:
    void OnAttached() override;
};

} // namespace engine
