// Scales the particles of an effect object (and its children) to the board: a scale asked for
// twice in a row changes nothing the second time.
// Owns: view state only (the particles' start-size multipliers).
#pragma once

#include "engine/scene/Behaviour.h"

namespace KeloPuzzle {

class ParticleScale : public engine::ComponentOf<ParticleScale, engine::Behaviour> {
public:
    float m_CurrentScale = 1.0f;

    /// Multiplies the start-size multiplier of every particle effect on the object and below it by
    /// newScale, unless newScale is the scale already set.
    void SetScale(float newScale);
};

} // namespace KeloPuzzle
