// Bricks, preview pieces, dead covers, electro bolts and hint pieces. Everything here is drawn in
// cell units (u = pixels per cell) on a canvas exactly as wide as the brick's cells, so sprite
// geometry stays exact; the gap between neighbouring bricks is transparent margin.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <cairo.h>

#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle::ArtDetail {

namespace {

constexpr double MARGIN = 0.045; // half the gap between two bricks, in cells
constexpr double RADIUS = 0.16;
// Height of a preview-row piece, as a fraction of a cell; DrawPiece rounds the result to whole
// pixels.
constexpr double SUB_HEIGHT = 0.45;

// A rounded rectangle in pixels: top-left corner, size and corner radius.
struct Box {
    double X, Y, W, H, R;
    // The radius shrinks by the same amount as the sides, so inner and outer corners stay
    // concentric, and it stops at zero. W and H are not clamped, so d has to stay below half the
    // shorter side.
    Box Inset(double d) const { return {X + d, Y + d, W - 2 * d, H - 2 * d, std::max(0.0, R - d)}; }
    // Only lays down the outline. cairo_fill, cairo_stroke and cairo_clip consume the current
    // path, which is why the drawing code calls this again before each of them unless it uses a
    // _preserve variant.
    void Path(cairo_t* cr) const { RoundedRect(cr, X, Y, W, H, R); }
};

// An index outside 0..BRICK_COLORS-1 falls back to the first style instead of reading past the
// table. ELECTRO_COLOR has its own look, so callers test for it before coming here.
const BrickStyle& StyleOf(int color) {
    return BRICK_STYLES[size_t(color >= 0 && color < BRICK_COLORS ? color : 0)];
}

// Sizes count from zero while names count cells: size 0 gives "1x", size 3 gives "4x".
std::string SizeName(int size) {
    return std::to_string(size + 1) + "x";
}

// The shared look of a brick face: dark rim and bottom lip, gradient face, gloss, bevel line and an
// embossed emblem centred on every cell. `lip` and `emblemR` are in pixels.
void DrawOrdinaryBody(cairo_t* cr, const Box& body, double u, double lip, double emblemR, int cells,
                      const BrickStyle& style) {
    const ArtColor base = style.Base;
    // The dark shade fills the whole body first; the face painted over it leaves this colour
    // showing as the thin rim and the thicker lip at the bottom.
    body.Path(cr);
    SetSource(cr, Shade(base, 0.62));
    cairo_fill(cr);

    // The face loses the rim width on every side and the lip at the bottom only. With u = 100 and
    // a full brick the body is 91 tall, so the face is 91 - 3.2 - 7 = 80.8.
    const double o = 0.016 * u;
    Box face{body.X + o, body.Y + o, body.W - 2 * o, body.H - 2 * o - lip, std::max(0.0, body.R - o)};
    face.Path(cr);
    LinearSource(cr, 0, face.Y, 0, face.Y + face.H, {{0, Lighter(base, 0.24)}, {0.55, base}, {1, Shade(base, 0.93)}});
    cairo_fill(cr);

    // Gloss over the upper part of the face.
    Box gloss{face.X + 0.035 * u, face.Y + 0.022 * u, face.W - 0.07 * u, face.H * 0.42, face.R * 0.75};
    gloss.Path(cr);
    LinearSource(cr, 0, gloss.Y, 0, gloss.Y + gloss.H, {{0, ArtColor{1, 1, 1, 0.42}}, {1, ArtColor{1, 1, 1, 0.04}}});
    cairo_fill(cr);

    // Bevel: lit top edge fading out, a touch of shade at the bottom edge.
    face.Inset(0.008 * u).Path(cr);
    // The path sits 0.008u inside the face and half this line is 0.007u, so the bevel never spills
    // onto the dark rim.
    cairo_set_line_width(cr, 0.014 * u);
    LinearSource(cr, 0, face.Y, 0, face.Y + face.H,
                 {{0, ArtColor{1, 1, 1, 0.6}}, {0.45, ArtColor{1, 1, 1, 0}}, {1, Shade(base, 0.5).WithAlpha(0.3)}});
    cairo_stroke(cr);

    // The emblem stands proud of the face: a shade below it, a pale body and a darker rim.
    const double cy = face.Y + face.H * 0.53;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Emblem centres are counted from x = 0, not from body.X, so the body must belong to a canvas
    // or translated origin whose first cell starts at zero.
    for (int i = 0; i < cells; ++i) {
        const double cx = (i + 0.5) * u;
        // The same emblem shifted down slightly; the pale one drawn next covers all but its lower
        // edge.
        EmblemPath(cr, style.Mark, cx, cy + 0.016 * u, emblemR);
        SetSource(cr, Shade(base, 0.5).WithAlpha(0.6));
        cairo_fill(cr);
        EmblemPath(cr, style.Mark, cx, cy, emblemR);
        LinearSource(cr, 0, cy - emblemR, 0, cy + emblemR, {{0, Lighter(base, 0.82)}, {1, Lighter(base, 0.5)}});
        // Keeps the path so that the rim below strokes exactly the outline just filled.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.014 * u);
        SetSource(cr, Shade(base, 0.55).WithAlpha(0.85));
        cairo_stroke(cr);
    }

    // The outline goes on last, over the edge of everything painted above.
    body.Path(cr);
    cairo_set_line_width(cr, 0.012 * u);
    SetSource(cr, Shade(base, 0.42));
    cairo_stroke(cr);
}

// The electro brick: near-black face lit from inside by a cyan rim, a bolt on every cell.
void DrawElectroBody(cairo_t* cr, const Box& body, double u, double lip, double boltR, int cells) {
    const ArtColor glow = Palette::ELECTRO_GLOW;
    body.Path(cr);
    // Stroked before the body is filled, so only the outer half of the line survives as a halo.
    // That half is 0.035u, which fits inside the 0.045u margin of a full brick and is not cut off
    // at the canvas edge.
    cairo_set_line_width(cr, 0.07 * u);
    SetSource(cr, glow.WithAlpha(0.22));
    cairo_stroke(cr);

    body.Path(cr);
    SetSource(cr, ArtColor::Hex(0x0C0A26));
    cairo_fill(cr);

    const double o = 0.016 * u;
    Box face{body.X + o, body.Y + o, body.W - 2 * o, body.H - 2 * o - lip, std::max(0.0, body.R - o)};
    face.Path(cr);
    LinearSource(cr, 0, face.Y, 0, face.Y + face.H,
                 {{0, ArtColor::Hex(0x302A82)}, {0.6, ArtColor::Hex(0x1B1750)}, {1, ArtColor::Hex(0x120F38)}});
    cairo_fill(cr);

    // Inner glow hugging the rim, clipped to the face so it falls inwards.
    cairo_save(cr);
    face.Path(cr);
    cairo_clip(cr);
    // Each stroke is centred on the face's edge and the clip discards its outer half, so the three
    // reach 0.07u, 0.04u and 0.0175u inwards. Their alphas add up towards the rim, which makes the
    // glow fall off in steps.
    for (auto [width, alpha] : {std::pair{0.14, 0.12}, std::pair{0.08, 0.2}, std::pair{0.035, 0.35}}) {
        face.Path(cr);
        cairo_set_line_width(cr, width * u);
        SetSource(cr, glow.WithAlpha(alpha));
        cairo_stroke(cr);
    }
    // Drops the clip; the final outlines lie on the body's edge, outside the face, and would
    // vanish with it still set.
    cairo_restore(cr);

    Box gloss{face.X + 0.035 * u, face.Y + 0.022 * u, face.W - 0.07 * u, face.H * 0.4, face.R * 0.75};
    gloss.Path(cr);
    LinearSource(cr, 0, gloss.Y, 0, gloss.Y + gloss.H, {{0, ArtColor{1, 1, 1, 0.2}}, {1, ArtColor{1, 1, 1, 0.0}}});
    cairo_fill(cr);

    const double cy = face.Y + face.H * 0.52;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < cells; ++i) {
        const double cx = (i + 0.5) * u;
        // The halo runs from the wide faint stroke to the narrow stronger one, and the bolt is
        // filled on top so its shape stays crisp.
        for (auto [width, alpha] : {std::pair{0.11, 0.16}, std::pair{0.05, 0.35}}) {
            BoltPath(cr, cx, cy, boltR);
            cairo_set_line_width(cr, width * u);
            SetSource(cr, glow.WithAlpha(alpha));
            cairo_stroke(cr);
        }
        BoltPath(cr, cx, cy, boltR);
        LinearSource(cr, 0, cy - boltR, 0, cy + boltR, {{0, ArtColor{1, 1, 1, 1}}, {1, Palette::BOLT_YELLOW}});
        cairo_fill(cr);
    }

    // Two strokes on one path: the narrow core covers the middle of the wider glow line, leaving
    // glow on both sides of it.
    body.Path(cr);
    cairo_set_line_width(cr, 0.026 * u);
    SetSource(cr, glow);
    cairo_stroke(cr);
    body.Path(cr);
    cairo_set_line_width(cr, 0.008 * u);
    SetSource(cr, Palette::ELECTRO_CORE);
    cairo_stroke(cr);
}

// The body of a full-height brick, in pixels from the canvas corner. For u = 100 and three cells
// it is 291 by 91 at (4.5, 4.5) with radius 16; two bricks side by side then show a 9 pixel gap.
Box BrickBody(double u, int cells) {
    const double m = MARGIN * u;
    return {m, m, cells * u - 2 * m, u - 2 * m, RADIUS * u};
}

// A jagged line from (x0, y) to (x1, y): midpoint displacement keeps the bolt lively but bounded.
std::vector<Point> JaggedLine(ArtRandom& rnd, Point a, Point b, double spread, int depth) {
    // Each level puts one displaced point between every neighbouring pair, so the result has
    // 2^depth + 1 points: 5 for depth 2, 9 for depth 3. The two end points are never moved, which
    // lets callers join pieces end to end.
    std::vector<Point> pts = {a, b};
    for (int level = 0; level < depth; ++level) {
        std::vector<Point> next;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Point p = pts[i], q = pts[i + 1];
            next.push_back(p);
            // Braced initialisers evaluate left to right, so x takes its random number before y;
            // swapping them would change every later shape drawn from the same generator. The
            // sideways shift is only 0.3 of the vertical one.
            next.push_back(
                {(p.X + q.X) / 2 + rnd.Range(-spread, spread) * 0.3, (p.Y + q.Y) / 2 + rnd.Range(-spread, spread)});
        }
        next.push_back(pts.back());
        pts = std::move(next);
        // Finer levels move less. With three levels the vertical shifts add up to at most 1 + 0.55
        // + 0.3025, about 1.85 times the starting spread.
        spread *= 0.55;
    }
    return pts;
}

// Adds an open path for stroking. The first point is read unconditionally, so the list must not be
// empty.
void Polyline(cairo_t* cr, const std::vector<Point>& pts) {
    cairo_move_to(cr, pts[0].X, pts[0].Y);
    for (size_t i = 1; i < pts.size(); ++i) {
        cairo_line_to(cr, pts[i].X, pts[i].Y);
    }
}

} // namespace

// `size` is the number of cells minus one. The lip and emblem radius are passed as fractions of a
// cell, so the look scales with the resolution.
engine::SpritePtr DrawBrick(const ArtSettings& s, int size, int color) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    ArtCanvas canvas(cells * s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    const Box body = BrickBody(u, cells);
    if (color == ELECTRO_COLOR) {
        DrawElectroBody(cr, body, u, 0.07 * u, 0.2 * u, cells);
    } else {
        DrawOrdinaryBody(cr, body, u, 0.07 * u, 0.16 * u, cells, StyleOf(color));
    }
    // The name carries the colour as it was passed in, even when StyleOf fell back to the first
    // style.
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "brick_" + SizeName(size) + "_c" + std::to_string(color));
}

// Moves the origin to (x, y) because the body painters place everything from zero. The save and
// restore also keep their line widths, joins and sources from leaking into the caller's picture.
void PaintBrickTile(cairo_t* cr, double x, double y, double cell, int color) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const Box body = BrickBody(cell, 1);
    if (color == ELECTRO_COLOR) {
        DrawElectroBody(cr, body, cell, 0.07 * cell, 0.2 * cell, 1);
    } else {
        DrawOrdinaryBody(cr, body, cell, 0.07 * cell, 0.16 * cell, 1, StyleOf(color));
    }
    cairo_restore(cr);
}

namespace {
/// A preview-row piece: as wide as the brick span, SUB_HEIGHT of a cell tall. `paint` draws the
/// body into the box it is given.
template <class Paint>
engine::SpritePtr DrawPiece(const ArtSettings& s, int size, const std::string& name, Paint&& paint) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    // Rounded to whole pixels and never below one: u = 64 gives 28.8, so 29. The body below is
    // measured from this rounded height, which keeps it vertically centred on the canvas.
    const int height = std::max(1, int(std::lround(SUB_HEIGHT * u)));
    ArtCanvas canvas(cells * s.PixelsPerCell, height);
    const double mx = MARGIN * u, my = 0.035 * u;
    const Box body{mx, my, cells * u - 2 * mx, height - 2 * my, 0.11 * u};
    // `paint` runs here, before the function returns, so a callback may hold references to the
    // caller's locals.
    paint(canvas.Cr(), body, u, cells);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), name);
}
} // namespace

// The low piece leaves a face about 0.3u tall, so lip and emblem are smaller than on a full brick.
engine::SpritePtr DrawSubBrick(const ArtSettings& s, int size, int color) {
    return DrawPiece(s, size, "subbrick_" + SizeName(size) + "_c" + std::to_string(color),
                     [color](cairo_t* cr, const Box& body, double u, int cells) {
                         if (color == ELECTRO_COLOR) {
                             DrawElectroBody(cr, body, u, 0.04 * u, 0.1 * u, cells);
                         } else {
                             DrawOrdinaryBody(cr, body, u, 0.045 * u, 0.09 * u, cells, StyleOf(color));
                         }
                     });
}

engine::SpritePtr DrawPreviewPiece(const ArtSettings& s, int size) {
    // A pale slate body; an emblem radius of zero draws no emblem.
    const BrickStyle neutral{ArtColor::Hex(0xA9A4D6), Emblem::Circle};
    return DrawPiece(s, size, "preview_" + SizeName(size),
                     [&neutral](cairo_t* cr, const Box& body, double u, int cells) {
                         DrawOrdinaryBody(cr, body, u, 0.045 * u, 0.0, cells, neutral);
                     });
}

// Body, rim and lip use the same numbers as DrawBrick, so the cover lies exactly over the brick
// below it. Change them together.
engine::SpritePtr DrawDeadOverlay(const ArtSettings& s, int size) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    ArtCanvas canvas(cells * s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    const Box body = BrickBody(u, cells);
    const double lip = 0.07 * u;

    body.Path(cr);
    SetSource(cr, Darker(Palette::DEAD_DARK, 0.45));
    cairo_fill(cr);
    const double o = 0.016 * u;
    Box face{body.X + o, body.Y + o, body.W - 2 * o, body.H - 2 * o - lip, body.R - o};
    face.Path(cr);
    LinearSource(cr, 0, face.Y, 0, face.Y + face.H, {{0, Palette::DEAD_LIGHT}, {1, Palette::DEAD_DARK}});
    cairo_fill(cr);

    // Cracks radiate from one impact point per cell; drawn dark with a lit lower edge, clipped to the face.
    cairo_save(cr);
    face.Path(cr);
    cairo_clip(cr);
    // Seeded from the size alone, so each size has its own fixed crack pattern. Adding, removing
    // or reordering draws changes all the cracks that follow.
    ArtRandom rnd(uint32_t(101 + size));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int c = 0; c < cells; ++c) {
        // The impact lands in the middle part of its cell: for the second cell with u = 100, x
        // falls between 130 and 170.
        const Point hit{(c + rnd.Range(0.3, 0.7)) * u, face.Y + face.H * rnd.Range(0.3, 0.6)};
        const int arms = 4;
        for (int a = 0; a < arms; ++a) {
            // The arms start a quarter turn apart, each shifted by up to 27 degrees either way and
            // then turned by a further 0 to 69 degrees, so the spacing is uneven and neighbours
            // may cross.
            const double angle = (a + rnd.Range(-0.3, 0.3)) * 2 * 3.14159265 / arms + rnd.Range(0, 1.2);
            const double len = rnd.Range(0.3, 0.55) * u;
            const Point end{hit.X + std::cos(angle) * len, hit.Y + std::sin(angle) * len};
            const std::vector<Point> line = JaggedLine(rnd, hit, end, 0.08 * u, 3);
            cairo_save(cr);
            // The light copy is drawn first and slightly down and to the right; the dark crack
            // then covers most of it. The offset has to be undone before the dark line is laid
            // down.
            cairo_translate(cr, 0.006 * u, 0.008 * u);
            Polyline(cr, line);
            cairo_set_line_width(cr, 0.012 * u);
            SetSource(cr, ArtColor{1, 1, 1, 0.28});
            cairo_stroke(cr);
            cairo_restore(cr);
            Polyline(cr, line);
            cairo_set_line_width(cr, 0.016 * u);
            SetSource(cr, Palette::INK.WithAlpha(0.75));
            cairo_stroke(cr);
        }
        // Covers the spot where the four arms meet.
        Circle(cr, hit.X, hit.Y, 0.025 * u);
        SetSource(cr, Palette::INK.WithAlpha(0.6));
        cairo_fill(cr);
    }
    // Removes the clip so that the outlines on the body's edge show at full width.
    cairo_restore(cr);

    face.Inset(0.008 * u).Path(cr);
    cairo_set_line_width(cr, 0.012 * u);
    // Past its last stop a cairo gradient keeps that stop's colour, here fully transparent, so the
    // lower half of the edge gets no light.
    LinearSource(cr, 0, face.Y, 0, face.Y + face.H, {{0, ArtColor{1, 1, 1, 0.35}}, {0.5, ArtColor{1, 1, 1, 0}}});
    cairo_stroke(cr);
    body.Path(cr);
    cairo_set_line_width(cr, 0.012 * u);
    SetSource(cr, Darker(Palette::DEAD_DARK, 0.6));
    cairo_stroke(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "dead_" + SizeName(size));
}

// Builds a row of kinks across the whole width, roughens the stretches between them into one line,
// grows one branch per cell from it, then strokes everything in several passes from wide glow to
// thin core.
engine::SpritePtr DrawLightning(const ArtSettings& s, int size) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    ArtCanvas canvas(cells * s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    ArtRandom rnd(uint32_t(7 + size * 13));
    const double mid = 0.5 * u;
    // Long irregular strokes between kinks that mostly alternate sides, each roughened finely.
    std::vector<Point> kinks;
    const double x0 = 0.05 * u, x1 = cells * u - 0.05 * u;
    // One stretch per 0.3u or so, at least two: a single cell spans 0.9u and gets 3, four cells
    // span 3.9u and get 13.
    const int count = std::max(2, int(std::lround((x1 - x0) / (0.3 * u))));
    double side = rnd.Range(0, 1) < 0.5 ? -1.0 : 1.0;
    for (int k = 0; k <= count; ++k) {
        const double t = double(k) / count;
        // The first and last kinks stay within 0.06u of the middle, so the bolt enters and leaves
        // near the centre line; those between swing out further.
        const double lift = (k == 0 || k == count) ? rnd.Range(0.0, 0.06) : rnd.Range(0.06, 0.22);
        // The sideways shift of 0.08u is small against the spacing of about 0.3u, so the kinks
        // keep their left-to-right order. The two ends are not shifted.
        kinks.push_back(
            {x0 + (x1 - x0) * t + (k == 0 || k == count ? 0 : rnd.Range(-0.08, 0.08) * u), mid + side * lift * u});
        // Four times in five the next kink changes sides; the rest break up an even zigzag.
        side = rnd.Range(0, 1) < 0.8 ? -side : side;
    }
    std::vector<Point> main = {kinks[0]};
    for (size_t k = 0; k + 1 < kinks.size(); ++k) {
        const std::vector<Point> piece = JaggedLine(rnd, kinks[k], kinks[k + 1], 0.05 * u, 2);
        // Skips the first point of each piece, since it is the last point of the one before. One
        // cell gives 3 pieces of 4 new points plus the start, 13 in all.
        main.insert(main.end(), piece.begin() + 1, piece.end());
    }
    std::vector<std::vector<Point>> branches;
    for (int c = 0; c < cells; ++c) {
        // Picks a point 40% into the cell's share of the line: with one cell and 13 points, index
        // 5. The cap keeps a branch from starting on the bolt's last point; there are always at
        // least 9 points, so the subtraction cannot wrap.
        const size_t at = std::min(main.size() - 2, size_t((c + 0.4) * double(main.size()) / cells));
        const Point from = main[at];
        // Branches grow away from the centre line, on the side where the bolt already is.
        const double dir = from.Y < mid ? -1 : 1;
        const Point to{from.X + rnd.Range(0.12, 0.26) * u, from.Y + dir * rnd.Range(0.14, 0.22) * u};
        branches.push_back(JaggedLine(rnd, from, to, 0.07 * u, 2));
    }

    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    struct Pass {
        double Width;
        ArtColor Color;
    };
    const Pass passes[] = {{0.2, Palette::ELECTRO_GLOW.WithAlpha(0.12)},
                           {0.1, Palette::ELECTRO_GLOW.WithAlpha(0.3)},
                           {0.05, Palette::ELECTRO_GLOW.WithAlpha(0.85)},
                           {0.026, Palette::ELECTRO_CORE},
                           {0.01, ArtColor{1, 1, 1, 1}}};
    // Every pass covers the bolt and all its branches before the next narrower one begins;
    // finishing them one at a time would lay a branch's wide glow over the bolt's bright core.
    for (const Pass& p : passes) {
        Polyline(cr, main);
        cairo_set_line_width(cr, p.Width * u);
        SetSource(cr, p.Color);
        cairo_stroke(cr);
        for (const auto& b : branches) {
            Polyline(cr, b);
            // Branches are thinner than the bolt but reuse the colour set above, since stroking
            // leaves the source in place.
            cairo_set_line_width(cr, p.Width * u * 0.6);
            cairo_stroke(cr);
        }
    }
    // A hot spark at each end of the bolt.
    for (const Point& end : {main.front(), main.back()}) {
        RadialSource(cr, end.X, end.Y, 0, 0.09 * u,
                     {{0, ArtColor{1, 1, 1, 1}},
                      {0.35, Palette::ELECTRO_GLOW.WithAlpha(0.6)},
                      {1, Palette::ELECTRO_GLOW.WithAlpha(0)}});
        // The circle's radius matches the gradient's, which is transparent there, so the spark has
        // no visible edge.
        Circle(cr, end.X, end.Y, 0.09 * u);
        cairo_fill(cr);
    }
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "lightning_" + SizeName(size));
}

engine::SpritePtr DrawHintOutline(const ArtSettings& s, int size) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    ArtCanvas canvas(cells * s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    const Box body = BrickBody(u, cells).Inset(0.02 * u);

    body.Path(cr);
    SetSource(cr, ArtColor{1, 1, 1, 0.12});
    cairo_fill(cr);
    body.Path(cr);
    cairo_set_line_width(cr, 0.06 * u);
    SetSource(cr, ArtColor{1, 1, 1, 0.16});
    cairo_stroke(cr);

    // Dashes sized so a whole number of them runs round the outline without a seam.
    const double perimeter = 2 * (body.W + body.H) - (8 - 2 * 3.14159265) * body.R;
    // The perimeter above takes 8 radii off the straight sides and adds the corners' full circle
    // back. For one cell with u = 100 it is about 324, which gives 19 dashes with a period of
    // 17.05: 9.9 drawn and 7.2 skipped.
    const int count = std::max(4, int(std::lround(perimeter / (0.17 * u))));
    const double period = perimeter / count;
    const double dashes[] = {period * 0.58, period * 0.42};
    body.Path(cr);
    cairo_set_dash(cr, dashes, 2, 0);
    // Round caps lengthen each dash by half the line width at both ends, so the visible gap is
    // 0.034u shorter than the one in `dashes`.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 0.034 * u);
    SetSource(cr, ArtColor{1, 1, 1, 0.95});
    cairo_stroke(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "hint_" + SizeName(size));
}

engine::SpritePtr DrawKeyCursor(const ArtSettings& s, int size) {
    const double u = s.PixelsPerCell;
    const int cells = size + 1;
    ArtCanvas canvas(cells * s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    // Unlike the hint's white dashes: one solid gold line round the brick, with heavy brackets on
    // its corners, each on a dark edge so it reads on every brick colour (the yellow one too).
    const Box body = BrickBody(u, cells).Inset(0.01 * u);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    body.Path(cr);
    cairo_set_line_width(cr, 0.085 * u);
    SetSource(cr, Palette::INK.WithAlpha(0.85));
    // The path is kept for the gold line, which is narrower and leaves 0.0225u of dark on each
    // side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 0.04 * u);
    SetSource(cr, Palette::GOLD);
    cairo_stroke(cr);

    const Box b = BrickBody(u, cells).Inset(0.045 * u);
    // For one cell the box is 0.82u wide, so the arm is 0.2u. Down each side two corners take 2 *
    // (0.115u + 0.2u) = 0.63u, which leaves the brackets apart even with the dark stroke's caps.
    const double arm = std::min(0.2 * u, b.W * 0.3), r = b.R;
    // Only builds the path; it runs twice because the first stroke consumes it.
    auto brackets = [&] {
        // Each corner: down the side, round the corner, along the edge.
        const double x0 = b.X, y0 = b.Y, x1 = b.X + b.W, y1 = b.Y + b.H;
        cairo_move_to(cr, x0, y0 + r + arm);
        // cairo_arc first draws a line from the current point to the start of the arc, and that
        // line is the bracket's side. Angles grow clockwise on screen because y points down.
        cairo_arc(cr, x0 + r, y0 + r, r, PI, 1.5 * PI);
        cairo_line_to(cr, x0 + r + arm, y0);
        cairo_move_to(cr, x1 - r - arm, y0);
        cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * PI, 2 * PI);
        cairo_line_to(cr, x1, y0 + r + arm);
        cairo_move_to(cr, x1, y1 - r - arm);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, 0.5 * PI);
        cairo_line_to(cr, x1 - r - arm, y1);
        cairo_move_to(cr, x0 + r + arm, y1);
        cairo_arc(cr, x0 + r, y1 - r, r, 0.5 * PI, PI);
        cairo_line_to(cr, x0, y1 - r - arm);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    brackets();
    cairo_set_line_width(cr, 0.13 * u);
    SetSource(cr, Palette::INK.WithAlpha(0.9));
    cairo_stroke(cr);
    brackets();
    cairo_set_line_width(cr, 0.08 * u);
    SetSource(cr, Lighter(Palette::GOLD, 0.35));
    cairo_stroke(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "cursor_" + SizeName(size));
}

engine::SpritePtr DrawHintArrow(const ArtSettings& s, int color) {
    const double u = s.PixelsPerCell;
    ArtCanvas canvas(s.PixelsPerCell, s.PixelsPerCell);
    cairo_t* cr = canvas.Cr();
    // The electro colour has no entry of its own in the style table, so its glow colour stands in
    // as the base.
    const ArtColor base = color == ELECTRO_COLOR ? Palette::ELECTRO_GLOW : StyleOf(color).Base;
    const double cy = 0.5 * u;
    // Points right: a shaft 0.22u thick from 0.14u to the middle, then a head 0.58u tall narrowing
    // to its tip at 0.86u.
    const std::vector<Point> arrow = {
        {0.14 * u, cy - 0.11 * u}, {0.5 * u, cy - 0.11 * u}, {0.5 * u, cy - 0.29 * u}, {0.86 * u, cy},
        {0.5 * u, cy + 0.29 * u},  {0.5 * u, cy + 0.11 * u}, {0.14 * u, cy + 0.11 * u}};
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    cairo_save(cr);
    // Shifts the shadow down only; the restore below puts the arrow itself back in place.
    cairo_translate(cr, 0, 0.03 * u);
    Polygon(cr, arrow);
    cairo_set_line_width(cr, 0.1 * u);
    SetSource(cr, Palette::INK.WithAlpha(0.4));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);

    Polygon(cr, arrow);
    cairo_set_line_width(cr, 0.09 * u);
    SetSource(cr, ArtColor{1, 1, 1, 1});
    // The outline is stroked before the fill, which then covers its inner half and leaves a white
    // border 0.045u wide.
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, cy - 0.29 * u, 0, cy + 0.29 * u, {{0, Lighter(base, 0.3)}, {1, Darker(base, 0.12)}});
    cairo_fill(cr);

    cairo_save(cr);
    Polygon(cr, arrow);
    cairo_clip(cr);
    // A plain rectangle over the upper half; the arrow clip trims it, so the gloss ends in a
    // straight line along the arrow's axis.
    cairo_rectangle(cr, 0, 0, u, cy);
    SetSource(cr, ArtColor{1, 1, 1, 0.25});
    cairo_fill(cr);
    cairo_restore(cr);
    return FinishSprite(canvas, s.BrickPixelsPerUnit(), "arrow_c" + std::to_string(color));
}

} // namespace KeloPuzzle::ArtDetail
