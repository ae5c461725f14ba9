// mt19937-64 with our own range mapping: the standard distributions differ between standard
// libraries, and a seed must give the same game on every build.
#include "engine/platform/Random.h"

#include <chrono>
#include <random>

namespace engine::Random {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 gen(0x7117e5);
    return gen;
}
uint64_t g_Seed = 0x7117e5;
const bool g_Seeded = (SeedFromClock(), true);
} // namespace

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection sampling: no modulo bias.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Generator()();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

float Range(float minInclusive, float maxInclusive) {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    double unit = double(Generator()() >> 40) / double(0xFFFFFF);
    return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * unit);
}

float Value() {
    return Range(0.0f, 1.0f);
}

void Seed(uint64_t seed) {
    g_Seed = seed;
    Generator().seed(seed);
}

uint64_t SeedFromClock() {
    uint64_t seed =
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(std::random_device{}());
    Seed(seed);
    return seed;
}

uint64_t CurrentSeed() {
    (void)g_Seeded;
    return g_Seed;
}

} // namespace engine::Random
