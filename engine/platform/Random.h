// The global uniform random generator. Seedable, so a seeded game plays the same every run.
#pragma once

#include <cstdint>

namespace engine::Random {

/// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
/// Float in [minInclusive, maxInclusive], both ends included.
float Range(float minInclusive, float maxInclusive);
/// Float in [0, 1].
float Value();
void Seed(uint64_t seed);
/// Seeds from the clock (the default at start-up); returns the seed used.
uint64_t SeedFromClock();
uint64_t CurrentSeed();

} // namespace engine::Random
