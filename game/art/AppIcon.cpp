// The icon: a rounded backdrop tile holding three rows of one-cell bricks that narrow towards the
// top, so it reads as "bricks on rows" even at 16 pixels.
#include "game/art/AppIcon.h"

#include <algorithm>

#include <cairo.h>

#include "game/art/ArtCanvas.h"
#include "game/art/detail/ArtPalette.h"
#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle {
namespace {

using namespace ArtDetail;

void PaintAppIcon(ArtCanvas& canvas) {
    cairo_t* cr = canvas.Cr();
    const double size = canvas.Width();
    // The tile: a little inset, so the icon has the margin desktop icons usually have.
    const double inset = size * 0.04;
    const double tile = size - 2 * inset;
    cairo_pattern_t* backdrop = cairo_pattern_create_linear(0, inset, 0, inset + tile);
    AddStop(backdrop, 0, Palette::BACKDROP_TOP);
    AddStop(backdrop, 1, Palette::BACKDROP_BOTTOM);
    RoundedRect(cr, inset, inset, tile, tile, tile * 0.2);
    cairo_set_source(cr, backdrop);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(backdrop);
    cairo_set_line_width(cr, std::max(1.0, size * 0.02));
    SetSource(cr, Palette::FRAME_LIGHT.WithAlpha(0.8));
    cairo_stroke(cr);

    // Three rows of bricks, three cells wide: full at the bottom, then two, then one.
    const double cell = tile * 0.26;
    const double left = inset + (tile - 3 * cell) / 2;
    const double bottom = inset + tile * 0.86;
    struct Tile {
        int Column, Row, Color;
    };
    constexpr Tile tiles[] = {{0, 0, 3}, {1, 0, 2}, {2, 0, 0}, {0, 1, 1}, {1, 1, 4}, {0, 2, 5}};
    for (const Tile& t : tiles) {
        PaintBrickTile(cr, left + t.Column * cell, bottom - (t.Row + 1) * cell, cell, t.Color);
    }
}

} // namespace

std::vector<uint8_t> DrawAppIcon(int size) {
    size = std::clamp(size, 16, 1024);
    ArtCanvas canvas(size, size);
    PaintAppIcon(canvas);
    return canvas.ToStraightRgba();
}

bool WriteAppIconPng(int size, const std::filesystem::path& file) {
    size = std::clamp(size, 16, 1024);
    ArtCanvas canvas(size, size);
    PaintAppIcon(canvas);
    return canvas.WritePng(file);
}

} // namespace KeloPuzzle
