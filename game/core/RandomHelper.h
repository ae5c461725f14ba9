// The game's random draws: the platform's global generator, or a source a test puts in its place.
#pragma once

#include <cstdint>
#include <random>

#include "game/rules/Rules.h"

namespace KeloPuzzle {

/// Where the draws come from. The platform generator unless a test installs another.
using IRandomSource = Rules::IRandom;

/// A stream of draws of its own, seeded: what the game's draws come from in a run (the game's and
/// the scenario runner's alike), so the particles, shakes and A/B groups that draw from the
/// platform generator cannot shift a row, and one seed opens on the same board in both.
class RandomStream final : public Rules::IRandom {
public:
    explicit RandomStream(uint64_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override;
    float Range(float minInclusive, float maxInclusive) override;

private:
    std::mt19937_64 m_Engine;
};

class RandomHelper {
public:
    /// A uniform integer from min to max, both included.
    static int GetRandom(int min, int max);
    /// Integer in [minInclusive, maxExclusive).
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);

    /// The draws as the rules take them: through this helper, so an installed source is used.
    static Rules::IRandom& Rules();

    /// Replaces the platform generator (null puts it back). The source must outlive its use.
    static void SetSource(IRandomSource* source) { s_Source = source; }

private:
    static inline IRandomSource* s_Source = nullptr;
};

} // namespace KeloPuzzle
