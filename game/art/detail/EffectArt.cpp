// Particle textures (white, for tinting) and the combo badges "x2" .. "x10".
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <cairo.h>

#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle::ArtDetail {

namespace {

// Paints the sprites for particle effects and the combo badge, each on its own canvas that ends in
// FinishSprite. The glow, spark and ring are computed pixel by pixel: UnitOf turns a pixel into
// centred coordinates, a falloff formula gives its opacity, and EdgeFade brings that down towards
// the border while the colour stays white. The shard and the badge are drawn as cairo shapes
// instead, from back to front, so the order of the calls decides what covers what. The functions
// share only constants and these small helpers, and can run in any order.
constexpr int PARTICLE_SIZE = 128;

double Sq(double v) {
    return v * v;
}

// Normalised coordinates of a particle pixel: -1..1 across the texture.
struct Unit {
    double X, Y, R;
};

// Samples at the pixel centre, hence the 0.5, which keeps the texture symmetrical: at size 128, x
// = 0 gives -0.996 and x = 127 gives 0.996. R passes 1 in the corners, up to about 1.41.
Unit UnitOf(int x, int y, int size) {
    const double ux = (x + 0.5) / size * 2 - 1, uy = (y + 0.5) / size * 2 - 1;
    return {ux, uy, std::sqrt(ux * ux + uy * uy)};
}

// Full strength up to r = 0.88, half at 0.94 and zero from 1 on, so that no square texture edge
// shows around a particle.
double EdgeFade(double r) {
    return std::clamp((1 - r) / 0.12, 0.0, 1.0);
}

// Badge colours climb from gold through warm reds to cool blues as the combo grows.
constexpr std::array<uint32_t, 9> COMBO_COLORS = {0xFFC93A, 0xFF9F2B, 0xFF6A43, 0xFF4F7B, 0xF24FC4,
                                                  0xB35CFF, 0x6D6BFF, 0x31C2FF, 0x2EE3A6};

} // namespace

engine::SpritePtr DrawGlowParticle() {
    ArtCanvas canvas(PARTICLE_SIZE, PARTICLE_SIZE);
    canvas.Shade([](int x, int y) {
        const Unit u = UnitOf(x, y, PARTICLE_SIZE);
        return ArtRgba{1, 1, 1, float(std::exp(-Sq(u.R) * 4.5) * EdgeFade(u.R))};
    });
    return FinishSprite(canvas, float(PARTICLE_SIZE), "particle_glow");
}

engine::SpritePtr DrawSparkParticle() {
    ArtCanvas canvas(PARTICLE_SIZE, PARTICLE_SIZE);
    canvas.Shade([](int x, int y) {
        const Unit u = UnitOf(x, y, PARTICLE_SIZE);
        // Four long rays, four short diagonal ones and a hot core.
        auto ray = [](double along, double across, double length) {
            const double t = std::abs(along) / length;
            // Past the tip 1 - t would turn negative, and std::pow with the exponent 1.4 would
            // return NaN.
            if (t >= 1) {
                return 0.0;
            }
            const double width = 0.06 * (1 - t) + 0.008;
            return std::exp(-Sq(across / width)) * std::pow(1 - t, 1.4);
        };
        // Turns the axes by 45 degrees for the diagonal rays; 0.7071 is 1 / sqrt(2), so lengths
        // stay the same.
        const double dx = (u.X + u.Y) * 0.70710678, dy = (u.Y - u.X) * 0.70710678;
        double a =
            std::max({ray(u.X, u.Y, 0.98), ray(u.Y, u.X, 0.98), 0.6 * ray(dx, dy, 0.55), 0.6 * ray(dy, dx, 0.55)});
        a = std::max(a, std::exp(-Sq(u.R / 0.16)));
        a += 0.25 * std::exp(-Sq(u.R / 0.4));
        // The sum can reach 1.25 at the centre, so it is capped. Scaling R by 0.9 delays the fade
        // to about 0.978, which leaves the long rays their tips.
        return ArtRgba{1, 1, 1, float(std::min(1.0, a) * EdgeFade(u.R * 0.9))};
    });
    return FinishSprite(canvas, float(PARTICLE_SIZE), "particle_spark");
}

engine::SpritePtr DrawShardParticle() {
    const int size = 64;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 4, 4, size - 8, size - 8, 12);
    LinearSource(cr, 0, 4, 0, size - 4, {{0, ArtColor{1, 1, 1, 1}}, {1, ArtColor{0.72, 0.72, 0.76, 1}}});
    cairo_fill(cr);
    RoundedRect(cr, 10, 9, size - 20, (size - 16) * 0.42, 7);
    SetSource(cr, ArtColor{1, 1, 1, 0.6});
    cairo_fill(cr);
    return FinishSprite(canvas, float(size), "particle_shard");
}

engine::SpritePtr DrawRingParticle() {
    constexpr int size = 256;
    ArtCanvas canvas(size, size);
    canvas.Shade([](int x, int y) {
        const Unit u = UnitOf(x, y, size);
        // A narrow crest at 0.8 with a fainter, wider glow inside it. The crest lies below 0.88,
        // where EdgeFade begins to cut.
        const double a = std::exp(-Sq((u.R - 0.8) / 0.07)) + 0.18 * std::exp(-Sq((u.R - 0.68) / 0.16));
        return ArtRgba{1, 1, 1, float(std::min(1.0, a) * EdgeFade(u.R))};
    });
    return FinishSprite(canvas, float(size), "particle_ring");
}

engine::SpritePtr DrawComboBadge(const ArtSettings& s, int combo) {
    const double u = s.PixelsPerCell;
    const int w = int(std::lround(2.4 * u)), h = int(std::lround(1.6 * u));
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    // Combo 2 takes the first colour and 10 the last; values outside that range share the nearest
    // end, though the text still shows the real number.
    const size_t index = size_t(std::clamp(combo - 2, 0, int(COMBO_COLORS.size()) - 1));
    const ArtColor color = ArtColor::Hex(COMBO_COLORS[index]);
    const double cx = w / 2.0, cy = h * 0.45;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Soft halo, then the burst: ink outline, white rim, colour body.
    RadialSource(cr, cx, cy, 0, 0.78 * u, {{0, color.WithAlpha(0.55)}, {1, color.WithAlpha(0)}});
    cairo_paint(cr);
    StarPath(cr, cx, cy, 0.6 * u, 0.5 * u, 14, 0.11);
    cairo_set_line_width(cr, 0.09 * u);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 0.045 * u);
    SetSource(cr, ArtColor{1, 1, 1, 1});
    cairo_stroke_preserve(cr);
    RadialSource(cr, cx - 0.12 * u, cy - 0.18 * u, 0.05 * u, 0.62 * u,
                 {{0, Lighter(color, 0.45)}, {1, Darker(color, 0.15)}});
    cairo_fill(cr);
    Circle(cr, cx, cy, 0.4 * u);
    SetSource(cr, Darker(color, 0.2).WithAlpha(0.35));
    cairo_fill(cr);

    // Appended rather than "x" + ..., which trips a false -Wrestrict in GCC 12 at -O3.
    std::string text = "x";
    text += std::to_string(combo);
    // Text width grows in step with font size, so the width at size 1 gives the largest font that
    // fits 0.98 u. Texts wider than about 1.58 at size 1 shrink; the 0.01 avoids division by zero.
    const double font = std::min(0.62 * u, 0.98 * u / std::max(0.01, TextWidth(cr, text, 1.0)));
    CenteredTextPath(cr, text, cx, cy, font);
    cairo_set_line_width(cr, 0.08 * u);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, cy - font * 0.4, 0, cy + font * 0.4, {{0, ArtColor{1, 1, 1, 1}}, {1, ArtColor::Hex(0xFFF0B8)}});
    cairo_fill(cr);

    // The "COMBO" ribbon across the foot of the burst.
    const double rw = 1.7 * u, rh = 0.34 * u, rx = cx - rw / 2, ry = h * 0.8 - rh / 2;
    RoundedRect(cr, rx, ry, rw, rh, rh / 2);
    cairo_set_line_width(cr, 0.06 * u);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, ry, 0, ry + rh, {{0, Lighter(Palette::ACCENT_VIOLET, 0.2)}, {1, Palette::ACCENT_VIOLET_DEEP}});
    cairo_fill(cr);
    CenteredTextPath(cr, "COMBO", cx, ry + rh / 2, 0.22 * u);
    SetSource(cr, ArtColor{1, 1, 1, 1});
    cairo_fill(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "combo_" + text);
}

} // namespace KeloPuzzle::ArtDetail
