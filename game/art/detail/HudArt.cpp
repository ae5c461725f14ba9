// The heads-up display and the panels: header plates, ribbons, number plates, the record's star
// pieces, the rays behind the cup, the continue countdown and the dimming shade.
#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>

#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle::ArtDetail {

namespace {

// A dark rounded well with a soft inner shadow at the top and a light rim at the bottom, as if
// pressed into the panel around it.
void Inset(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The light rim is the same shape moved down 3 pixels. The dark well painted next covers the
    // rest of it, so callers need to leave 3 pixels free below h.
    RoundedRect(cr, x, y + 3, w, h, r);
    SetSource(cr, ArtColor{1, 1, 1, 0.12});
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, r);
    LinearSource(cr, 0, y, 0, y + h, {{0, ArtColor::Hex(0x0D0928, 0.92)}, {1, ArtColor::Hex(0x1C1650, 0.92)}});
    cairo_fill(cr);
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, r);
    cairo_clip(cr);
    RoundedRect(cr, x - 10, y - 10 + 8, w + 20, h + 20, r + 10);
    RoundedRect(cr, x - 30, y - 30, w + 60, h + 60, r + 30);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetSource(cr, ArtColor{0, 0, 0, 0.35});
    cairo_fill(cr);
    // Drops the clip and the even-odd rule together. Either one left behind would change what the
    // caller draws next, such as the caption in DrawHeaderPanel.
    cairo_restore(cr);
}

// A small gold cup, for captions.
void SmallCup(cairo_t* cr, double cx, double cy, double s) {
    // Bowl, stem and foot go into one path, so a single stroke and a single fill serve them. The
    // fill comes second and hides the inner half of the stroke, leaving 0.07 s of ink outside.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - s * 0.55, cy - s * 0.6);
    cairo_line_to(cr, cx + s * 0.55, cy - s * 0.6);
    cairo_curve_to(cr, cx + s * 0.55, cy + s * 0.05, cx + s * 0.3, cy + s * 0.25, cx, cy + s * 0.27);
    cairo_curve_to(cr, cx - s * 0.3, cy + s * 0.25, cx - s * 0.55, cy + s * 0.05, cx - s * 0.55, cy - s * 0.6);
    cairo_close_path(cr);
    RoundedRect(cr, cx - s * 0.1, cy + s * 0.2, s * 0.2, s * 0.3, s * 0.04);
    RoundedRect(cr, cx - s * 0.38, cy + s * 0.45, s * 0.76, s * 0.18, s * 0.06);
    cairo_set_line_width(cr, s * 0.14);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    LinearSource(cr, cx - s * 0.6, 0, cx + s * 0.6, 0,
                 {{0, Palette::GOLD_DEEP}, {0.4, Lighter(Palette::GOLD, 0.3)}, {1, Palette::GOLD_DEEP}});
    cairo_fill(cr);
}

} // namespace

engine::SpritePtr DrawHeaderPanel(std::string_view caption, bool withCup) {
    const int w = 340, h = 132;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    // Soft drop shadow, the plate, its rim, then the number well.
    RoundedRect(cr, 6, 10, w - 12, h - 12, 30);
    SetSource(cr, Palette::INK.WithAlpha(0.45));
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, w - 8, h - 12, 30);
    LinearSource(cr, 0, 4, 0, h - 8, {{0, ArtColor::Hex(0x4A3CB0)}, {1, ArtColor::Hex(0x2E2480)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetSource(cr, Palette::FRAME_LIGHT.WithAlpha(0.8));
    cairo_stroke(cr);
    Inset(cr, 18, 48, w - 36, h - 70, 20);
    const double font = 26;
    const double textW = TextWidth(cr, caption, font);
    const double cupW = withCup ? 34 : 0;
    // Centres cup and caption as one group. A caption 100 wide with a cup starts at 170 - 67 =
    // 103, which puts the text centre at 187; without a cup the text centre is 170. The font is
    // fixed, so the caption has to be short enough for the plate.
    const double start = w / 2.0 - (textW + cupW) / 2;
    if (withCup) {
        SmallCup(cr, start + 12, 27, 26);
    }
    CenteredTextPath(cr, caption, start + cupW + textW / 2, 27, font);
    SetSource(cr, ArtColor::Hex(0xD9D2FF));
    cairo_fill(cr);
    // Only the caption goes into the name; withCup does not change it.
    return FinishUiSprite(canvas, std::string("header_panel_") + std::string(caption));
}

engine::SpritePtr DrawRibbon(std::string_view title, ArtColor light, ArtColor deep, std::string name) {
    const int w = 760, h = 190;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The tails go first because the band must cover their inner ends: they reach in to 110 while
    // the band starts at 70. They end at 164, below the band's 140, so they seem to hang behind
    // it.
    RibbonTails(cr, w, 70, 164, 110, 42, Darker(deep, 0.25));
    RoundedRect(cr, 70, 46, w - 140, 104, 22);
    SetSource(cr, Palette::INK.WithAlpha(0.4));
    cairo_fill(cr);
    RoundedRect(cr, 70, 36, w - 140, 104, 22);
    cairo_set_line_width(cr, 10);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, 36, 0, 140, {{0, Lighter(light, 0.2)}, {1, deep}});
    cairo_fill(cr);
    RoundedRect(cr, 86, 44, w - 172, 36, 14);
    SetSource(cr, ArtColor{1, 1, 1, 0.22});
    cairo_fill(cr);
    // Titles up to about 8.5 wide at size 1 keep the font of 66; longer ones shrink to fit 560
    // pixels, so a width of 12 gives about 46.7. The floor of 1 covers an empty title.
    const double font = std::min(66.0, (w - 200) / std::max(1.0, TextWidth(cr, title, 1.0)));
    BannerText(cr, title, w / 2.0, 88, font, ArtColor{1, 1, 1, 1}, ArtColor::Hex(0xFFF0C8));
    return FinishUiSprite(canvas, std::move(name));
}

engine::SpritePtr DrawScorePlate() {
    const int w = 640, h = 190;
    ArtCanvas canvas(w, h);
    // The well ends at 180 and its rim at 183, inside the 190 of the canvas.
    Inset(canvas.Cr(), 6, 6, w - 12, h - 16, 40);
    return FinishUiSprite(canvas, "score_plate");
}

engine::SpritePtr DrawBurstStar() {
    const int size = 96;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    // The halo reaches zero opacity at 48, the distance to the nearest edge, so the canvas outline
    // stays invisible.
    RadialSource(cr, size / 2.0, size / 2.0, 0, size / 2.0,
                 {{0, Palette::GOLD.WithAlpha(0.5)}, {1, Palette::GOLD.WithAlpha(0)}});
    cairo_paint(cr);
    StarPath(cr, size / 2.0, size / 2.0 + 3, 34, 15, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    SetSource(cr, Palette::INK.WithAlpha(0.8));
    cairo_stroke_preserve(cr);
    RadialSource(cr, size / 2.0 - 6, size / 2.0 - 8, 2, 34, {{0, ArtColor::Hex(0xFFFBE0)}, {1, Palette::GOLD}});
    cairo_fill(cr);
    return FinishUiSprite(canvas, "burst_star");
}

engine::SpritePtr DrawRays() {
    const int size = 640;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    const double c = size / 2.0;
    const int rays = 16;
    for (int i = 0; i < rays; ++i) {
        // Sixteen wedges stand 22.5 degrees apart. Each covers 0.55 of its share, about 12.4
        // degrees, which leaves gaps of about 10.
        const double a = 2 * PI * i / rays, half = PI / rays * 0.55;
        cairo_move_to(cr, c, c);
        // Cairo joins the centre to the start of the arc with a line, and closing the path adds
        // the other side of the wedge. The wedges pile up in one path for the single fill below.
        cairo_arc(cr, c, c, c, a - half, a + half);
        cairo_close_path(cr);
    }
    RadialSource(
        cr, c, c, 20, c,
        {{0, Palette::GOLD.WithAlpha(0.55)}, {0.6, Palette::GOLD.WithAlpha(0.18)}, {1, Palette::GOLD.WithAlpha(0)}});
    cairo_fill(cr);
    RadialSource(cr, c, c, 0, c * 0.55, {{0, ArtColor{1, 0.95, 0.8, 0.6}}, {1, ArtColor{1, 0.9, 0.6, 0}}});
    cairo_paint(cr);
    return FinishUiSprite(canvas, "rays");
}

engine::SpritePtr DrawCountdownDigit(int digit) {
    const int size = 240;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    const double c = size / 2.0;
    Circle(cr, c, c + 6, 104);
    SetSource(cr, Palette::INK.WithAlpha(0.45));
    cairo_fill(cr);
    Circle(cr, c, c, 104);
    LinearSource(cr, 0, c - 104, 0, c + 104, {{0, ArtColor::Hex(0x3A2E96)}, {1, ArtColor::Hex(0x1E1860)}});
    cairo_fill(cr);
    // The ring fills up as the number runs down: five steps, one per second left.
    cairo_set_line_width(cr, 16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Circle(cr, c, c, 90);
    SetSource(cr, ArtColor{1, 1, 1, 0.12});
    cairo_stroke(cr);
    // The arc grows with the digit: 5 or more gives the full circle, 3 gives 0.6 or 216 degrees,
    // and 0 gives none. Dividing by 5.0 avoids integer division.
    const double share = std::clamp(digit, 0, 5) / 5.0;
    // A zero-length arc is skipped, since round caps could still leave a dot at the top.
    if (share > 0) {
        cairo_new_sub_path(cr);
        // Starts at twelve o'clock and runs clockwise, because y points down.
        cairo_arc(cr, c, c, 90, -PI / 2, -PI / 2 + 2 * PI * share);
        LinearSource(cr, 0, 0, size, size, {{0, Palette::ACCENT_GREEN}, {1, ArtColor::Hex(0x3DE0FF)}});
        cairo_stroke(cr);
    }
    // Clamped apart from the ring: 7 shows "7" inside a full ring, and 12 shows "9" and is named
    // "countdown_9".
    const std::string text = std::to_string(std::clamp(digit, 0, 9));
    BannerText(cr, text, c, c, 120, ArtColor{1, 1, 1, 1}, ArtColor::Hex(0xCFF8FF));
    return FinishUiSprite(canvas, "countdown_" + text);
}

engine::SpritePtr DrawShade() {
    // One flat colour needs no detail, so a tiny canvas is enough however far it is stretched.
    ArtCanvas canvas(8, 8);
    SetSource(canvas.Cr(), ArtColor::Hex(0x07051A, 0.72));
    cairo_paint(canvas.Cr());
    return FinishUiSprite(canvas, "shade");
}

} // namespace KeloPuzzle::ArtDetail
