// Draws through the platform generator unless a source was installed.
#include "game/spawn/RandomHelper.h"

#include "engine/platform/Random.h"

namespace KeloPuzzle {

int RandomHelper::GetRandom(int min, int max) {
    return Range(min, max + 1);
}

int RandomHelper::Range(int minInclusive, int maxExclusive) {
    return s_Source ? s_Source->Range(minInclusive, maxExclusive) : engine::Random::Range(minInclusive, maxExclusive);
}

float RandomHelper::Range(float minInclusive, float maxInclusive) {
    return s_Source ? s_Source->Range(minInclusive, maxInclusive) : engine::Random::Range(minInclusive, maxInclusive);
}

} // namespace KeloPuzzle
