// The small generator each emitter owns, so effects never draw from (and never shift) the game's
// random sequence. PCG32 (O'Neill), with its own float mapping for the same results on every build.
#pragma once

#include <cstdint>

namespace engine::detail {

class ParticleRandom {
public:
    void Seed(uint64_t seed) {
        m_State = 0;
        Next();
        m_State += seed;
        Next();
    }

    uint32_t Next() {
        const uint64_t old = m_State;
        m_State = old * 6364136223846793005ULL + kIncrement;
        const uint32_t shifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = uint32_t(old >> 59u);
        return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
    }

    /// [0, 1], both ends reachable.
    float Unit() { return float(Next() >> 8) / float(0xFFFFFF); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }

private:
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t m_State = 0x853c49e6748fea9bULL;
};

/// SplitMix64 finaliser: spreads nearby inputs (play counters) over the whole seed space.
constexpr uint64_t MixSeed(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace engine::detail
