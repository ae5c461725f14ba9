// The game's random draws: the platform's global generator, or a source a test puts in its place.
#pragma once

namespace KeloPuzzle {

/// Where the draws come from. The platform generator unless a test installs another.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    /// Integer in [minInclusive, maxExclusive).
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    /// Float in [minInclusive, maxInclusive].
    virtual float Range(float minInclusive, float maxInclusive) = 0;
};

class RandomHelper {
public:
    /// A uniform integer from min to max, both included.
    static int GetRandom(int min, int max);
    /// Integer in [minInclusive, maxExclusive).
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);

    /// Replaces the platform generator (null puts it back). The source must outlive its use.
    static void SetSource(IRandomSource* source) { s_Source = source; }

private:
    static inline IRandomSource* s_Source = nullptr;
};

} // namespace KeloPuzzle
