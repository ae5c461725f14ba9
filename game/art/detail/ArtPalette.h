// The game's colours: the dark blue-violet backdrop, the five brick colours with their emblems,
// the electro accents and the UI accents, plus small colour arithmetic for shading.
#pragma once

#include <array>
#include <cstdint>

#include "game/rules/BrickPalette.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace KeloPuzzle::ArtDetail {

struct ArtColor {
    double R = 0, G = 0, B = 0, A = 1;

    static constexpr ArtColor Hex(uint32_t rgb, double alpha = 1.0) {
        return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0, double(rgb & 0xFF) / 255.0,
                alpha};
    }
    constexpr ArtColor WithAlpha(double alpha) const { return {R, G, B, alpha}; }
};

constexpr ArtColor Mix(ArtColor a, ArtColor b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}
/// Towards white by t, keeping alpha.
constexpr ArtColor Lighter(ArtColor c, double t) {
    return Mix(c, {1, 1, 1, c.A}, t);
}
/// Towards a deep violet-black by t (shadows on this backdrop read better tinted than grey).
constexpr ArtColor Darker(ArtColor c, double t) {
    return Mix(c, {0.06, 0.04, 0.14, c.A}, t);
}

/// The same hue in less light (multiplies the channels), for lips and rims that stay saturated.
constexpr ArtColor Shade(ArtColor c, double f) {
    return {c.R * f, c.G * f, c.B * f, c.A};
}

void SetSource(cairo_t* cr, ArtColor c);
void AddStop(cairo_pattern_t* pattern, double offset, ArtColor c);

/// The shape embossed on every cell of a brick, so colours never have to be told apart by hue alone.
enum class Emblem { Circle, Triangle, Square, Diamond, Star, Bolt };

struct BrickStyle {
    ArtColor Base;
    Emblem Mark;
};

constexpr int ORDINARY_COLORS = BrickPalette::kOrdinaryColors;
constexpr int ELECTRO_COLOR = BrickPalette::kElectroColor;
constexpr int BRICK_COLORS = BrickPalette::kColors;

// Hues spread round the wheel with staggered lightness, checked against simulated protanopia,
// deuteranopia and tritanopia (no pair collapses; blue and magenta were the pair to watch).
constexpr auto BRICK_STYLES = std::to_array<BrickStyle>({
    {ArtColor::Hex(BrickPalette::kOrdinaryRgb[0]), Emblem::Circle},   // coral red
    {ArtColor::Hex(BrickPalette::kOrdinaryRgb[1]), Emblem::Triangle}, // sun yellow
    {ArtColor::Hex(BrickPalette::kOrdinaryRgb[2]), Emblem::Square},   // mint green
    {ArtColor::Hex(BrickPalette::kOrdinaryRgb[3]), Emblem::Diamond},  // sky blue
    {ArtColor::Hex(BrickPalette::kOrdinaryRgb[4]), Emblem::Star},     // magenta
    {ArtColor::Hex(BrickPalette::kElectroBaseRgb), Emblem::Bolt},     // electro: dark base, lit by ELECTRO_GLOW
});
// One style per colour, the electro one last: a colour added to the palette needs its emblem here.
static_assert(BRICK_STYLES.size() == size_t(BrickPalette::kColors), "one brick style per palette colour");
static_assert(BRICK_STYLES[size_t(ELECTRO_COLOR)].Mark == Emblem::Bolt, "the electro brick's style is the bolt");

namespace Palette {
constexpr ArtColor BACKDROP_TOP = ArtColor::Hex(0x2A1F66);
constexpr ArtColor BACKDROP_BOTTOM = ArtColor::Hex(0x140F38);
constexpr ArtColor BOARD_TOP = ArtColor::Hex(0x2B2470);
constexpr ArtColor BOARD_BOTTOM = ArtColor::Hex(0x1A1548);
constexpr ArtColor FRAME_LIGHT = ArtColor::Hex(0x8B78FF);
constexpr ArtColor FRAME_DARK = ArtColor::Hex(0x3F2FA8);
constexpr ArtColor INK = ArtColor::Hex(0x120C30);
constexpr ArtColor ELECTRO_GLOW = ArtColor::Hex(BrickPalette::kElectroGlowRgb);
constexpr ArtColor ELECTRO_CORE = ArtColor::Hex(0xE9FEFF);
constexpr ArtColor BOLT_YELLOW = ArtColor::Hex(0xFFF27A);
constexpr ArtColor ACCENT_ORANGE = ArtColor::Hex(0xFFA928);
constexpr ArtColor ACCENT_ORANGE_DEEP = ArtColor::Hex(0xFF6A1F);
constexpr ArtColor ACCENT_VIOLET = ArtColor::Hex(0x7C5CFF);
constexpr ArtColor ACCENT_VIOLET_DEEP = ArtColor::Hex(0x5234D9);
constexpr ArtColor ACCENT_GREEN = ArtColor::Hex(0x37E08E);
constexpr ArtColor ACCENT_GREEN_DEEP = ArtColor::Hex(0x12A868);
constexpr ArtColor ACCENT_RED = ArtColor::Hex(0xFF5468);
constexpr ArtColor ACCENT_RED_DEEP = ArtColor::Hex(0xCF2747);
constexpr ArtColor GOLD = ArtColor::Hex(0xFFD34D);
constexpr ArtColor GOLD_DEEP = ArtColor::Hex(0xE58A12);
constexpr ArtColor WARNING_RED = ArtColor::Hex(0xFF2A3A);
constexpr ArtColor DEAD_LIGHT = ArtColor::Hex(0x9B98AE);
constexpr ArtColor DEAD_DARK = ArtColor::Hex(0x5E5B72);
} // namespace Palette

} // namespace KeloPuzzle::ArtDetail
