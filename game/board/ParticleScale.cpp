// Particle start sizes of an effect object.
#include "game/board/ParticleScale.h"

#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace KeloPuzzle {

void ParticleScale::SetScale(float newScale) {
    // The sizes are multiplied in place, so without this check two calls with 0.5 would leave the
    // particles at a quarter of their size.
    if (newScale == m_CurrentScale) {
        return;
    }
    std::vector<engine::ParticleSystem*> systems;
    Object().GetComponentsInChildren(systems, true);
    for (engine::ParticleSystem* ps : systems) {
        ps->Main.StartSizeMultiplier *= newScale;
    }
    m_CurrentScale = newScale;
}

} // namespace KeloPuzzle
