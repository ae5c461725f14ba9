// Particle images drawn in code at first use: a soft round glow and a star. White, so the particle
// colour tints them; shared by every system that uses them.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine::ParticleTextures {

/// A white disc fading smoothly from opaque at the centre to clear at the rim. `size` is clamped to 2..1024.
TexturePtr MakeSoftCircle(int size);
/// A white star with `points` tips (3..16) pointing up, inner radius `innerRatio` (0.05..1) of the
/// outer one, anti-aliased, with a faint halo. `size` is clamped to 2..1024.
TexturePtr MakeStar(int size, int points = 5, float innerRatio = 0.45f);

/// 64 x 64 versions made once and shared, as sprites one world unit wide.
const SpritePtr& SoftCircleSprite();
const SpritePtr& StarSprite();

} // namespace engine::ParticleTextures
