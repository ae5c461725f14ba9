// Ready-made effects: each call sets up a particle system from scratch for a cell one world unit wide.
// Sorting layer and order are kept; everything else (multiplier included) is replaced. The system is
// not played: the one-shots and the glow play when their object becomes active, or on Play().
#pragma once

#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
}

namespace engine::ParticlePresets {

/// A one-shot puff of soft blobs in `colour` flying out and shrinking, over in under a second
/// (world space: it stays where the brick was).
void Explosion(ParticleSystem& ps, Color colour);
/// A one-shot spray of small fast sparks that fall and fade, over in half a second.
void Sparks(ParticleSystem& ps, Color colour);
/// A looping soft pulse that sits on its object (local space, prewarmed: already glowing at Play).
void Glow(ParticleSystem& ps, Color colour);
/// A one-shot ring of spinning stars that drift out and fade, about a second long.
void StarBurst(ParticleSystem& ps, Color colour);

} // namespace engine::ParticlePresets
