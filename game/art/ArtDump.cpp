// PNG export of the art through cairo (no window or SDL needed).
#include "game/art/ArtDump.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "game/art/ArtCanvas.h"
#include "game/art/detail/ArtShapes.h"

namespace KeloPuzzle {

// Paints finished sprites back onto cairo canvases and saves them as PNG in three ways: a file for
// each sprite, a labelled grid, and a mock board. In all three, PaintTexture copies a sprite's
// texture onto a canvas and WritePng saves it. The board goes through PlaceSprite, which adds
// centring, world scale, stretch and opacity. A slot without a sprite or texture is skipped,
// except in the grid, where it keeps its tile. A directory that can't be made shows only as a
// lower count.
int DumpGameArt(const GameArt& art, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int written = 0;
    for (const engine::SpritePtr& sprite : art.AllSprites()) {
        if (!sprite || !sprite->Tex) {
            continue;
        }
        ArtCanvas canvas(sprite->Tex->Width, sprite->Tex->Height);
        canvas.PaintTexture(*sprite->Tex, 0, 0);
        if (canvas.WritePng(dir / (sprite->Name + ".png"))) {
            ++written;
        }
    }
    return written;
}

bool WriteArtContactSheet(const GameArt& art, const std::filesystem::path& file) {
    using namespace ArtDetail;
    // Every sprite shrinks to fit a square tile; the big board pictures shrink the most.
    constexpr int TILE = 200, LABEL = 22, COLUMNS = 12;
    const std::vector<engine::SpritePtr> sprites = art.AllSprites();
    // Rounds up, so a part-filled last row counts: 12 sprites give 23 / 12 = 1 row, 13 give 24 /
    // 12 = 2.
    const int rows = int(sprites.size() + COLUMNS - 1) / COLUMNS;
    ArtCanvas sheet(COLUMNS * TILE, rows * (TILE + LABEL));
    cairo_t* cr = sheet.Cr();
    LinearSource(cr, 0, 0, 0, sheet.Height(), {{0, Palette::BACKDROP_TOP}, {1, Palette::BACKDROP_BOTTOM}});
    cairo_paint(cr);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const double x = double(i % COLUMNS) * TILE, y = double(i / COLUMNS) * (TILE + LABEL);
        cairo_rectangle(cr, x + 2, y + 2, TILE - 4, TILE - 4);
        SetSource(cr, ArtColor{1, 1, 1, 0.04});
        cairo_fill(cr);
        const engine::SpritePtr& sprite = sprites[i];
        if (sprite && sprite->Tex) {
            // Keeps 6 pixels free at the tile's edges and never enlarges. A 376 x 100 picture gets
            // 188 / 376 = 0.5 and is drawn 188 x 50, starting 6 pixels from the tile's left and 75
            // from its top.
            const double fit = std::min(1.0, (TILE - 12.0) / double(std::max(sprite->Tex->Width, sprite->Tex->Height)));
            const double dx = x + (TILE - sprite->Tex->Width * fit) / 2,
                         dy = y + (TILE - sprite->Tex->Height * fit) / 2;
            sheet.PaintTexture(*sprite->Tex, dx, dy, fit);
        }
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, x + 6, y + TILE + 15);
        SetSource(cr, ArtColor{1, 1, 1, 0.8});
        cairo_show_text(cr, sprite ? sprite->Name.c_str() : "(missing)");
    }
    return sheet.WritePng(file);
}

namespace {

// Draws a sprite centred on (cx, cy) canvas pixels, at `pixelsPerUnit` canvas pixels per world unit.
void PlaceSprite(ArtCanvas& canvas, const engine::SpritePtr& sprite, double cx, double cy, double pixelsPerUnit,
                 double scaleX = 1.0, double alpha = 1.0) {
    if (!sprite || !sprite->Tex) {
        return;
    }
    const double k = pixelsPerUnit / sprite->PixelsPerUnit;
    cairo_t* cr = canvas.Cr();
    // The group gathers the sprite on a temporary layer, so alpha is applied once, when the layer
    // is painted back; PaintTexture takes no opacity.
    cairo_push_group(cr);
    cairo_save(cr);
    // The shift includes scaleX because the stretch works from the picture's left edge: 100
    // texture pixels at k = 0.9 and scaleX = 2 are 180 wide, so they start 90 left of cx.
    cairo_translate(cr, cx - sprite->Tex->Width * k * scaleX / 2, cy - sprite->Tex->Height * k / 2);
    cairo_scale(cr, scaleX, 1.0);
    canvas.PaintTexture(*sprite->Tex, 0, 0, k);
    cairo_restore(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

} // namespace

bool WriteArtBoardPreview(const GameArt& art, const ArtSettings& settings, const std::filesystem::path& file) {
    using namespace ArtDetail;
    const double cellPx = 90, ppu = cellPx / settings.CellWorldSize;
    // One cell more than the board, which leaves half a cell at each side: 8 cells give 9 * 90 =
    // 810 pixels.
    const int w = int((settings.BoardWidth + 1) * cellPx);
    const double headerH = 2.0 * cellPx, boardTop = headerH + 0.6 * cellPx;
    const double boardH = settings.BoardHeight * cellPx;
    const int h = int(boardTop + boardH + 2.0 * cellPx);
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    LinearSource(cr, 0, 0, 0, h, {{0, Palette::BACKDROP_TOP}, {1, Palette::BACKDROP_BOTTOM}});
    cairo_paint(cr);

    const double uiPx = w / 1080.0 * UI_PIXELS_PER_UNIT; // the interface spans the width
    // Header positions are given for a picture 1080 wide: 100 becomes 75 when w is 810.
    PlaceSprite(canvas, art.HeaderBar, w / 2.0, 100 * w / 1080.0, uiPx);
    PlaceSprite(canvas, art.Icons.Settings, w - 110 * w / 1080.0, 90 * w / 1080.0, uiPx * 0.8);
    PlaceSprite(canvas, art.ComboBadges[1], w * 0.3, 90 * w / 1080.0, ppu * 0.45);

    const double left = cellPx / 2, cxBoard = w / 2.0, cyBoard = boardTop + boardH / 2;
    PlaceSprite(canvas, art.BoardFrame, cxBoard, cyBoard, ppu);
    PlaceSprite(canvas, art.BoardBackground, cxBoard, cyBoard, ppu);
    auto cellX = [&](double col) { return left + (col + 0.5) * cellPx; };
    // Row 0 is the bottom row although canvas y grows downwards, hence the subtraction.
    auto rowY = [&](int row) { return boardTop + boardH - (row + 0.5) * cellPx; };
    struct Piece {
        int Row, Col, Size, Color;
    };
    // The art's lists must already have their full length, as these sizes and colours index
    // straight into them.
    const Piece pieces[] = {{0, 0, 1, 0}, {0, 2, 0, 5}, {0, 3, 3, 2}, {1, 0, 2, 3}, {1, 4, 1, 1},
                            {1, 7, 0, 4}, {2, 1, 0, 1}, {2, 2, 1, 4}, {2, 5, 2, 0}, {3, 5, 1, 3}};
    PlaceSprite(canvas, art.HighLight, cellX(0.5), cyBoard, ppu, 2.0, 0.9);
    for (const Piece& p : pieces) {
        // Size is one less than the cells covered, so half of it leads from the first cell's
        // centre to the brick's. Column 3 with Size 3 covers 3 to 6: centre 4.5, x = 45 + 5 * 90 =
        // 495.
        PlaceSprite(canvas, art.Bricks[p.Size][p.Color], cellX(p.Col + p.Size / 2.0), rowY(p.Row), ppu);
    }
    PlaceSprite(canvas, art.Lightnings[0], cellX(2), rowY(0), ppu);
    PlaceSprite(canvas, art.HintOutlines[1], cellX(3.5), rowY(3), ppu);
    PlaceSprite(canvas, art.HintArrows[4], cellX(3), rowY(2), ppu);
    PlaceSprite(canvas, art.Bricks[0][2], cellX(7), rowY(5), ppu);
    // Drawn after the brick in the same cell, which shows through at 0.6 opacity.
    PlaceSprite(canvas, art.DeadOverlays[0], cellX(7), rowY(5), ppu, 1.0, 0.6);

    // Row is not read for these; previewY places them below the board.
    const Piece preview[] = {{-1, 0, 2, 1}, {-1, 3, 0, 5}, {-1, 4, 1, 0}, {-1, 6, 1, 3}};
    const double previewY = boardTop + boardH + 0.75 * cellPx;
    for (const Piece& p : preview) {
        PlaceSprite(canvas, art.SubBricks[p.Size][p.Color], cellX(p.Col + p.Size / 2.0), previewY, ppu);
    }
    PlaceSprite(canvas, art.HandPointer, cellX(6.2), previewY - 0.6 * cellPx, uiPx * 0.6);
    return canvas.WritePng(file);
}

} // namespace KeloPuzzle
