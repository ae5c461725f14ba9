// The brick colours, one table for the whole game: how many ordinary colours the rows draw from,
// the electro brick's index, and the colours the art, the particles and the game-over effect show
// them in (plain 0xRRGGBB numbers, so the rules and the saved game read the same table).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace KeloPuzzle::BrickPalette {

/// The ordinary colours 0..4: coral red, sun yellow, mint green, sky blue, magenta (the art's
/// BRICK_STYLES gives each its emblem).
inline constexpr std::array<uint32_t, 5> kOrdinaryRgb = {0xFF4F5E, 0xFFC53A, 0x2ED88A, 0x3C9BFF, 0xE35BD8};
inline constexpr int kOrdinaryColors = int(kOrdinaryRgb.size());
/// The electro brick's colour index: the one after the ordinary colours.
inline constexpr int kElectroColor = kOrdinaryColors;
/// Every colour a brick may have, the electro one included.
inline constexpr int kColors = kOrdinaryColors + 1;

/// The electro brick's dark base, and the glow it is lit by (its sparks and its explosion too).
inline constexpr uint32_t kElectroBaseRgb = 0x1B1846;
inline constexpr uint32_t kElectroGlowRgb = 0x3DF2FF;

/// The explosions are one per colour, in colour order, then the grey one of the game over.
inline constexpr int kGameOverExplosion = kColors;
inline constexpr uint32_t kGameOverRgb = 0xC9C4E0;

/// A colour a brick may have (0..kColors - 1).
constexpr bool IsBrickColor(int color) {
    return color >= 0 && color < kColors;
}

/// The colour of a brick's explosion: its own, the glow for the electro brick.
/// @warning `color` must be a brick colour (IsBrickColor).
constexpr uint32_t ExplosionRgb(int color) {
    return color == kElectroColor ? kElectroGlowRgb : kOrdinaryRgb[size_t(color)];
}

} // namespace KeloPuzzle::BrickPalette
