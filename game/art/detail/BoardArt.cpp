// The board panel, its rim, the grid cell, the target highlight and the red warning glow. The
// board-wide pictures are soft, so they are drawn at half the brick resolution (their pixels per
// unit halve with it, keeping the world size exact).
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle::ArtDetail {

namespace {

constexpr double PANEL_RADIUS = 0.28; // cells
constexpr double FRAME_RIM = 0.25;    // cells on each side of the panel

// A multiple of four, so the frame's quarter-cell rim is a whole number of pixels.
int SoftPixelsPerCell(const ArtSettings& s) {
    return std::max(8, s.PixelsPerCell / 2 / 4 * 4);
}

float SoftPixelsPerUnit(const ArtSettings& s) {
    return float(SoftPixelsPerCell(s)) / s.CellWorldSize;
}

double SmoothStep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Signed distance from (px, py) to a rounded rectangle of half-size (hx, hy) centred at the origin.
double RoundedBoxDistance(double px, double py, double hx, double hy, double r) {
    const double qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

} // namespace

engine::SpritePtr DrawBoardBackground(const ArtSettings& s) {
    const int q = SoftPixelsPerCell(s);
    const double w = double(s.BoardWidth) * q, h = double(s.BoardHeight) * q;
    ArtCanvas canvas(s.BoardWidth * q, s.BoardHeight * q);
    cairo_t* cr = canvas.Cr();

    RoundedRect(cr, 0, 0, w, h, PANEL_RADIUS * q);
    LinearSource(cr, 0, 0, 0, h, {{0, Palette::BOARD_TOP}, {1, Palette::BOARD_BOTTOM}});
    cairo_fill(cr);

    cairo_save(cr);
    RoundedRect(cr, 0, 0, w, h, PANEL_RADIUS * q);
    cairo_clip(cr);
    // A soft light pooling in the upper middle, and shade gathering along the rim.
    RadialSource(cr, w / 2, h * 0.25, 0, std::max(w, h) * 0.7,
                 {{0, ArtColor{1, 1, 1, 0.07}}, {1, ArtColor{1, 1, 1, 0}}});
    cairo_paint(cr);
    for (auto [width, alpha] : {std::pair{0.9, 0.12}, std::pair{0.45, 0.16}, std::pair{0.18, 0.2}}) {
        RoundedRect(cr, 0, 0, w, h, PANEL_RADIUS * q);
        cairo_set_line_width(cr, width * q);
        SetSource(cr, Palette::INK.WithAlpha(alpha));
        cairo_stroke(cr);
    }

    // Recessed slots, one per cell, in a faint checker so rows and columns read at a glance.
    for (int row = 0; row < s.BoardHeight; ++row) {
        for (int col = 0; col < s.BoardWidth; ++col) {
            const double x = col * q + 0.06 * q, y = row * q + 0.06 * q, side = 0.88 * q;
            RoundedRect(cr, x, y, side, side, 0.14 * q);
            SetSource(cr, ArtColor{1, 1, 1, (row + col) % 2 == 0 ? 0.05 : 0.032});
            cairo_fill(cr);
            RoundedRect(cr, x, y, side, side, 0.14 * q);
            cairo_set_line_width(cr, 0.035 * q);
            LinearSource(
                cr, 0, y, 0, y + side,
                {{0, Palette::INK.WithAlpha(0.35)}, {0.5, Palette::INK.WithAlpha(0)}, {1, ArtColor{1, 1, 1, 0.06}}});
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);

    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, PANEL_RADIUS * q);
    cairo_set_line_width(cr, 0.02 * q);
    SetSource(cr, ArtColor{1, 1, 1, 0.08});
    cairo_stroke(cr);
    return FinishSprite(canvas, SoftPixelsPerUnit(s), "board_background");
}

engine::SpritePtr DrawBoardFrame(const ArtSettings& s) {
    const int q = SoftPixelsPerCell(s);
    const int rim = int(std::lround(FRAME_RIM * q)); // exact: q is a multiple of 4
    const int wpx = s.BoardWidth * q + 2 * rim, hpx = s.BoardHeight * q + 2 * rim;
    const double w = wpx, h = hpx;
    ArtCanvas canvas(wpx, hpx);
    cairo_t* cr = canvas.Cr();
    const double outerR = (PANEL_RADIUS + FRAME_RIM) * q;

    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, 0, 0, w, h, outerR);
    RoundedRect(cr, rim, rim, w - 2 * rim, h - 2 * rim, PANEL_RADIUS * q);
    LinearSource(cr, 0, 0, 0, h,
                 {{0, Palette::FRAME_LIGHT},
                  {0.5, Mix(Palette::FRAME_LIGHT, Palette::FRAME_DARK, 0.6)},
                  {1, Palette::FRAME_DARK}});
    cairo_fill(cr);

    // Lit upper rim, dark seams on both edges.
    RoundedRect(cr, rim * 0.3, rim * 0.3, w - rim * 0.6, h - rim * 0.6, outerR - rim * 0.3);
    cairo_set_line_width(cr, rim * 0.22);
    LinearSource(cr, 0, 0, 0, h,
                 {{0, ArtColor{1, 1, 1, 0.45}}, {0.3, ArtColor{1, 1, 1, 0.08}}, {1, ArtColor{1, 1, 1, 0.02}}});
    cairo_stroke(cr);
    RoundedRect(cr, rim, rim, w - 2 * rim, h - 2 * rim, PANEL_RADIUS * q);
    cairo_set_line_width(cr, 0.05 * q);
    SetSource(cr, Palette::INK.WithAlpha(0.7));
    cairo_stroke(cr);
    RoundedRect(cr, 1, 1, w - 2, h - 2, outerR - 1);
    cairo_set_line_width(cr, 0.03 * q);
    SetSource(cr, Palette::INK.WithAlpha(0.6));
    cairo_stroke(cr);

    return FinishSprite(canvas, SoftPixelsPerUnit(s), "board_frame");
}

engine::SpritePtr DrawCell(const ArtSettings& s) {
    const double u = s.PixelsPerCell;
    ArtCanvas canvas(s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 0.06 * u, 0.06 * u, 0.88 * u, 0.88 * u, 0.14 * u);
    SetSource(cr, ArtColor{1, 1, 1, 0.06});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.012 * u);
    SetSource(cr, ArtColor{1, 1, 1, 0.1});
    cairo_stroke(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "cell");
}

engine::SpritePtr DrawHighLight(const ArtSettings& s) {
    const int q = SoftPixelsPerCell(s);
    ArtCanvas canvas(q, s.BoardHeight * q);
    const double w = canvas.Width(), h = canvas.Height(), fade = 0.7 * q;
    canvas.Shade([&](int x, int y) {
        const double nx = (x + 0.5) / w, py = y + 0.5;
        // A soft core with two thin bright edges: still reads as a column when stretched 4x wide.
        const double c = 2 * nx - 1;
        const double core = 0.2 * (1 - c * c);
        const double edge = 0.3 * std::exp(-std::pow((1 - std::abs(c)) / 0.06, 2));
        const double vertical = SmoothStep(0, fade, py) * SmoothStep(0, fade, h - py) * (0.7 + 0.3 * py / h);
        return ArtRgba{1, 1, 1, float((core + edge + 0.04) * vertical)};
    });
    return FinishSprite(canvas, SoftPixelsPerUnit(s), "highlight");
}

engine::SpritePtr DrawWarning(const ArtSettings& s) {
    const int q = SoftPixelsPerCell(s);
    ArtCanvas canvas(s.BoardWidth * q, s.BoardHeight * q);
    const double hx = canvas.Width() / 2.0, hy = canvas.Height() / 2.0;
    const ArtColor red = Palette::WARNING_RED;
    canvas.Shade([&](int x, int y) {
        const double d = -RoundedBoxDistance(x + 0.5 - hx, y + 0.5 - hy, hx, hy, PANEL_RADIUS * q) / q;
        if (d < 0) {
            return ArtRgba{};
        }
        // Strong at the rim, gone a couple of cells in; the corner stays anti-aliased.
        const double a = (0.85 * std::exp(-d / 0.55) + 0.05) * std::min(1.0, d * q);
        return ArtRgba{float(red.R), float(red.G), float(red.B), float(a)};
    });
    return FinishSprite(canvas, SoftPixelsPerUnit(s), "warning");
}

} // namespace KeloPuzzle::ArtDetail
