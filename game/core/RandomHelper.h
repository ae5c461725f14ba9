// The game's random draws: the platform's global generator, or a source a test puts in its place.
#pragma once

#include "game/rules/Rules.h"

namespace KeloPuzzle {

/// Where the draws come from. The platform generator unless a test installs another.
using IRandomSource = Rules::IRandom;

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
