// The notice card: shadow, panel, rim, the amber warning sign, and the text laid out in lines.
#include "game/art/NoticeArt.h"

#include <algorithm>
#include <string>
#include <vector>

#include <cairo.h>

#include "game/art/GameArt.h"
#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle {
namespace {

using namespace ArtDetail;

// Paints a notice card back to front on one canvas: drop shadow, panel, glow, rims, then the
// warning sign and the text. DrawNoticeCard sets the layout and passes one cairo context down, so
// each step paints over the last. DrawText finds the type size by trial, calling WrapWords with
// each candidate font current, because wrapping depends on measured widths. It takes the text lock
// itself, so its caller must not already hold it.
constexpr double kSignCenterX = 96;
constexpr double kTextLeft = 182;
constexpr int kMaxLines = 3;

/// Greedy word wrap at `width`; a word wider than the line stays whole on its own line.
std::vector<std::string> WrapWords(cairo_t* cr, std::string_view text, double width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word(text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        at = space == std::string_view::npos ? text.size() : space + 1;
        if (word.empty()) {
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        cairo_text_extents_t ext;
        cairo_text_extents(cr, longer.c_str(), &ext);
        // The empty check lets a first word through however wide it is, so no blank line is pushed
        // before it.
        if (!line.empty() && ext.x_advance > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

void DrawSign(cairo_t* cr, double cx, double cy) {
    // A rounded triangle: a thick round-joined stroke of a smaller one.
    const std::vector<Point> corners = {{cx, cy - 44}, {cx + 50, cy + 40}, {cx - 50, cy + 40}};
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Polygon(cr, {{cx, cy - 38}, {cx + 50, cy + 46}, {cx - 50, cy + 46}});
    cairo_set_line_width(cr, 34);
    SetSource(cr, Palette::INK.WithAlpha(0.45));
    cairo_stroke(cr);
    Polygon(cr, corners);
    cairo_set_line_width(cr, 34);
    SetSource(cr, Palette::INK);
    cairo_stroke(cr);
    Polygon(cr, corners);
    cairo_set_line_width(cr, 22);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, cy - 60, 0, cy + 56, {{0, Lighter(Palette::GOLD, 0.25)}, {1, Palette::GOLD_DEEP}});
    // Gold is stroked 20 wide over ink 34 wide, reaching 10 against 17 pixels outside the
    // triangle, so a dark rim of 7 stays. The fill then closes the middle that the strokes leave
    // open.
    cairo_set_line_width(cr, 20);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Gloss on the upper half, then the mark: a tapering bar and a dot.
    Polygon(cr, {{cx, cy - 40}, {cx + 25, cy + 2}, {cx - 25, cy + 2}});
    SetSource(cr, ArtColor{1, 1, 1, 0.25});
    cairo_fill(cr);
    SetSource(cr, Palette::INK);
    Polygon(cr, {{cx - 8, cy - 20}, {cx + 8, cy - 20}, {cx + 4, cy + 16}, {cx - 4, cy + 16}});
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    Circle(cr, cx, cy + 30, 7.5);
    cairo_fill(cr);
}

void DrawText(cairo_t* cr, std::string_view text, double left, double right, double top, double bottom) {
    const auto lock = LockText();
    const double width = right - left, height = bottom - top;
    std::vector<std::string> lines;
    double font = 44;
    // The largest type at which the text fits; the smallest one wraps what it must.
    for (; font > 28; font -= 2) {
        SelectArtFont(cr, font);
        lines = WrapWords(cr, text, width);
        // The card gives 668 by 136 pixels here. Two lines fit at 44 (2 * 44 * 1.22 = 107.4);
        // three need 36 or less, since 38 takes 139.1 and 36 takes 131.8.
        if (int(lines.size()) <= kMaxLines && double(lines.size()) * font * 1.22 <= height) {
            break;
        }
    }
    SelectArtFont(cr, font);
    // If no size passed, the loop ends at 28 with lines still wrapped for 30, so they are wrapped
    // again for the final font. Words past the third line are then dropped.
    lines = WrapWords(cr, text, width);
    if (int(lines.size()) > kMaxLines) {
        lines.resize(kMaxLines);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const double step = font * 1.22;
    // Baselines spaced evenly, the block centred on the space by its capitals' height.
    const double capHeight = fe.ascent * 0.72;
    const double blockHeight = step * double(lines.size() - 1) + capHeight;
    // blockHeight runs from the first line's capital tops to the last baseline, so adding one
    // capHeight to its top gives the first baseline.
    double baseline = top + (height - blockHeight) / 2 + capHeight;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const std::string& line : lines) {
        // The first pass lays a half-clear shadow 7% of the type size lower. The second strokes
        // the outline, then fills over the stroke's inner half, leaving 8% of the type size as a
        // rim.
        for (int pass = 0; pass < 2; ++pass) {
            const double dy = pass == 0 ? font * 0.07 : 0;
            cairo_move_to(cr, left, baseline + dy);
            cairo_text_path(cr, line.c_str());
            cairo_set_line_width(cr, font * 0.16);
            SetSource(cr, pass == 0 ? Palette::INK.WithAlpha(0.5) : Palette::INK);
            cairo_stroke_preserve(cr);
            if (pass == 0) {
                cairo_fill(cr);
            } else {
                LinearSource(cr, 0, baseline - capHeight, 0, baseline,
                             {{0, ArtColor{1, 1, 1, 1}}, {1, ArtColor::Hex(0xE4DCFF)}});
                cairo_fill(cr);
            }
        }
        baseline += step;
    }
    // No cairo_save surrounds the font here, so the face is dropped by hand while the lock is
    // still held.
    cairo_set_font_face(cr, nullptr);
}

} // namespace

engine::SpritePtr DrawNoticeCard(std::string_view text) {
    const int w = int(NOTICE_CARD_WIDTH), h = int(NOTICE_CARD_HEIGHT);
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    const double r = 44;
    RoundedRect(cr, 6, 12, w - 12, h - 16, r);
    SetSource(cr, Palette::INK.WithAlpha(0.5));
    cairo_fill(cr);
    RoundedRect(cr, 6, 4, w - 12, h - 16, r);
    LinearSource(cr, 0, 4, 0, h - 12, {{0, ArtColor::Hex(0x3A2F8C, 0.98)}, {1, ArtColor::Hex(0x1F1856, 0.98)}});
    cairo_fill(cr);
    // An amber band behind the sign ties it to the card.
    cairo_save(cr);
    // The clip keeps the glow inside the panel. The restore lifts it again, or it would cut off
    // the outer half of the rim stroke below.
    RoundedRect(cr, 6, 4, w - 12, h - 16, r);
    cairo_clip(cr);
    // The panel spans y 4 to 172, so h / 2 - 4 = 88 is its middle. The paint covers the whole
    // clip, and past radius 150 the last stop's zero alpha carries on.
    RadialSource(cr, kSignCenterX, h / 2.0 - 4, 10, 150,
                 {{0, Palette::GOLD.WithAlpha(0.32)}, {1, Palette::GOLD.WithAlpha(0.0)}});
    cairo_paint(cr);
    cairo_restore(cr);
    RoundedRect(cr, 6, 4, w - 12, h - 16, r);
    cairo_set_line_width(cr, 5);
    SetSource(cr, Palette::FRAME_LIGHT.WithAlpha(0.9));
    cairo_stroke(cr);
    RoundedRect(cr, 15, 13, w - 30, h - 34, r - 9);
    cairo_set_line_width(cr, 3);
    LinearSource(cr, 0, 13, 0, h - 20,
                 {{0, ArtColor{1, 1, 1, 0.3}}, {0.3, ArtColor{1, 1, 1, 0.04}}, {1, ArtColor{1, 1, 1, 0}}});
    cairo_stroke(cr);

    DrawSign(cr, kSignCenterX, h / 2.0 - 4);
    DrawText(cr, text, kTextLeft, w - NOTICE_CLOSE_ROOM, 20, h - 28);
    return FinishUiSprite(canvas, "notice_card");
}

} // namespace KeloPuzzle
