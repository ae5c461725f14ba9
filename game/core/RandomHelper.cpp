// Draws through the platform generator unless a source was installed.
#include "game/core/RandomHelper.h"

#include "engine/platform/Random.h"

namespace KeloPuzzle {

namespace {

// Holds no state: each draw goes back through RandomHelper, which looks up the source at that
// moment. Never install this object as the source, or the two would call each other without end.
class HelperRandom final : public Rules::IRandom {
public:
    int Range(int minInclusive, int maxExclusive) override { return RandomHelper::Range(minInclusive, maxExclusive); }
    float Range(float minInclusive, float maxInclusive) override {
        return RandomHelper::Range(minInclusive, maxInclusive);
    }
};

} // namespace

int RandomStream::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives its lower bound and uses up no draw: Range(3, 3) is 3.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The distribution includes both ends, hence the minus one: Range(0, 4) draws from 0 to 3.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_Engine);
}

float RandomStream::Range(float minInclusive, float maxInclusive) {
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_Engine);
}

Rules::IRandom& RandomHelper::Rules() {
    static HelperRandom random;
    return random;
}

int RandomHelper::GetRandom(int min, int max) {
    // GetRandom(1, 3) becomes Range(1, 4). `max` must stay below the largest int, or the addition
    // overflows.
    return Range(min, max + 1);
}

int RandomHelper::Range(int minInclusive, int maxExclusive) {
    return s_Source ? s_Source->Range(minInclusive, maxExclusive) : engine::Random::Range(minInclusive, maxExclusive);
}

float RandomHelper::Range(float minInclusive, float maxInclusive) {
    return s_Source ? s_Source->Range(minInclusive, maxInclusive) : engine::Random::Range(minInclusive, maxInclusive);
}

} // namespace KeloPuzzle
