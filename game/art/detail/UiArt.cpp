// Interface pieces: buttons, round icon buttons, panels, the progress bar, the tutorial hand, the
// title banner, the header bar and the record pieces. Sizes are in interface pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <cairo.h>

#include "game/art/detail/ArtShapes.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle::ArtDetail {

namespace {

// The white glyph of an icon inside a circle of radius g around (cx, cy).
void GlyphPath(cairo_t* cr, Icon icon, double cx, double cy, double g, ArtColor color) {
    // The colour is set once and the cases below fill or stroke with it, so the function paints
    // and does not just build a path. Cap, join and line width stay changed on return.
    // DrawIconButton relies on the colour parameter to paint the same glyph twice, as a shadow and
    // in white.
    SetSource(cr, color);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (icon) {
    case Icon::Settings: {
        const int teeth = 8;
        const double step = 2 * PI / teeth, outer = g * 0.95, root = g * 0.7;
        std::vector<Point> pts;
        for (int i = 0; i < teeth; ++i) {
            const double a = i * step;
            // Five points for each tooth, as fractions of the 45 degree step: along the root, up
            // to the outer radius, across the tip and down again. The first tooth has them at
            // -22.5, -10.8, -6.75, 6.75 and 10.8 degrees. They must stay in rising order or the
            // outline crosses itself.
            for (auto [da, r] : {std::pair{-0.5, root}, std::pair{-0.24, root}, std::pair{-0.15, outer},
                                 std::pair{0.15, outer}, std::pair{0.24, root}}) {
                pts.push_back({cx + std::cos(a + da * step) * r, cy + std::sin(a + da * step) * r});
            }
        }
        // Even-odd turns the inner circle into a hole whichever way it winds. There is no save
        // around this case, so the winding rule is put back by hand afterwards.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        Polygon(cr, pts);
        Circle(cr, cx, cy, g * 0.32);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        break;
    }
    case Icon::SoundOn:
    case Icon::SoundOff: {
        // The crossed-out speaker moves further left to make room: its right edge falls at cx -
        // 0.08 g, and the cross starts at cx + 0.2 g before its stroke width.
        const double sx = icon == Icon::SoundOn ? cx - g * 0.2 : cx - g * 0.3;
        Polygon(cr, {{sx - g * 0.62, cy - g * 0.28},
                     {sx - g * 0.24, cy - g * 0.28},
                     {sx + g * 0.22, cy - g * 0.72},
                     {sx + g * 0.22, cy + g * 0.72},
                     {sx - g * 0.24, cy + g * 0.28},
                     {sx - g * 0.62, cy + g * 0.28}});
        // A thin stroke with round joins softens the corners of the polygon; the fill then closes
        // the inside.
        cairo_set_line_width(cr, g * 0.1);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, g * 0.16);
        if (icon == Icon::SoundOn) {
            for (double r : {g * 0.5, g * 0.88}) {
                cairo_new_sub_path(cr);
                // Both waves are centred on the right edge of the speaker and open about 49
                // degrees up and down.
                cairo_arc(cr, sx + g * 0.22, cy, r, -0.85, 0.85);
                cairo_stroke(cr);
            }
        } else {
            const double ox = cx + g * 0.5;
            cairo_move_to(cr, ox - g * 0.3, cy - g * 0.3);
            cairo_line_to(cr, ox + g * 0.3, cy + g * 0.3);
            cairo_move_to(cr, ox + g * 0.3, cy - g * 0.3);
            cairo_line_to(cr, ox - g * 0.3, cy + g * 0.3);
            cairo_stroke(cr);
        }
        break;
    }
    case Icon::Replay: {
        // The arc runs clockwise from just right of the top, for about 283 degrees. The 77 degrees
        // left open at the top make room for the arrowhead.
        const double r = g * 0.62, a0 = -PI / 2 + 0.6, a1 = -PI / 2 + 2 * PI - 0.75;
        cairo_set_line_width(cr, g * 0.24);
        // A round cap would stick out past the end of the arc, where the base of the arrowhead
        // lies.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_stroke(cr);
        const Point end{cx + std::cos(a1) * r, cy + std::sin(a1) * r};
        // The tangent points the way the arc travels at its end and the normal points away from
        // the centre. The arrowhead has its tip 0.42 g along the tangent and its base 0.34 g to
        // either side along the normal, so it follows any change to a1.
        const Point tangent{-std::sin(a1), std::cos(a1)}, normal{std::cos(a1), std::sin(a1)};
        Polygon(cr, {{end.X + normal.X * g * 0.34, end.Y + normal.Y * g * 0.34},
                     {end.X + tangent.X * g * 0.42, end.Y + tangent.Y * g * 0.42},
                     {end.X - normal.X * g * 0.34, end.Y - normal.Y * g * 0.34}});
        cairo_set_line_width(cr, g * 0.06);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        break;
    }
    case Icon::Rate:
        StarPath(cr, cx, cy + g * 0.06, g * 0.95, g * 0.44, 5);
        cairo_set_line_width(cr, g * 0.12);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        break;
    case Icon::Share: {
        const Point a{cx + g * 0.5, cy - g * 0.55}, b{cx - g * 0.55, cy}, c{cx + g * 0.5, cy + g * 0.55};
        cairo_set_line_width(cr, g * 0.15);
        // One line from a through b to c makes both links; the dots filled afterwards cover its
        // ends and its corner.
        cairo_move_to(cr, a.X, a.Y);
        cairo_line_to(cr, b.X, b.Y);
        cairo_line_to(cr, c.X, c.Y);
        cairo_stroke(cr);
        for (const Point& p : {a, b, c}) {
            Circle(cr, p.X, p.Y, g * 0.26);
        }
        cairo_fill(cr);
        break;
    }
    case Icon::Rank: {
        // The three bars share this base line, so each height is the distance from the bar's own
        // top: 1.03 g in the middle, 0.67 g on the left and 0.49 g on the right. The gaps between
        // them are 0.04 g, about 2 pixels at g = 48.
        const double base = cy + g * 0.75;
        RoundedRect(cr, cx - g * 0.26, cy - g * 0.28, g * 0.52, base - (cy - g * 0.28), g * 0.06);
        RoundedRect(cr, cx - g * 0.86, cy + g * 0.08, g * 0.56, base - (cy + g * 0.08), g * 0.06);
        RoundedRect(cr, cx + g * 0.3, cy + g * 0.26, g * 0.56, base - (cy + g * 0.26), g * 0.06);
        StarPath(cr, cx, cy - g * 0.66, g * 0.3, g * 0.13, 5);
        cairo_fill(cr);
        break;
    }
    case Icon::Close:
        cairo_set_line_width(cr, g * 0.28);
        cairo_move_to(cr, cx - g * 0.5, cy - g * 0.5);
        cairo_line_to(cr, cx + g * 0.5, cy + g * 0.5);
        cairo_move_to(cr, cx + g * 0.5, cy - g * 0.5);
        cairo_line_to(cr, cx - g * 0.5, cy + g * 0.5);
        // Both diagonals go into one stroke. Cairo then paints their crossing once, so it does not
        // come out darker in the translucent shadow pass.
        cairo_stroke(cr);
        break;
    case Icon::Play:
        // The triangle reaches further right than left, since most of its area lies near the flat
        // side. The mean of its corners falls within 0.03 g of cx, so it looks centred.
        Polygon(cr, {{cx - g * 0.4, cy - g * 0.68}, {cx + g * 0.72, cy}, {cx - g * 0.4, cy + g * 0.68}});
        cairo_set_line_width(cr, g * 0.22);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        break;
    case Icon::Tutorial:
        // "How to play": a question mark.
        CenteredTextPath(cr, "?", cx, cy, g * 1.9);
        cairo_set_line_width(cr, g * 0.08);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        break;
    case Icon::HintOn:
    case Icon::HintOff: {
        // A light bulb: the glass, its neck and two bands of the screw base. Drawn in a group of
        // its own, so the gap cut beside the off stroke cuts the glyph and not the button.
        cairo_push_group(cr);
        // The glass sits above the centre because the neck and bands hang below it, down to cy +
        // 0.82 g.
        const double by = cy - g * 0.22;
        Circle(cr, cx, by, g * 0.5);
        Polygon(cr, {{cx - g * 0.36, by + g * 0.3},
                     {cx + g * 0.36, by + g * 0.3},
                     {cx + g * 0.24, by + g * 0.66},
                     {cx - g * 0.24, by + g * 0.66}});
        cairo_fill(cr);
        RoundedRect(cr, cx - g * 0.26, by + g * 0.72, g * 0.52, g * 0.14, g * 0.06);
        RoundedRect(cr, cx - g * 0.2, by + g * 0.92, g * 0.4, g * 0.12, g * 0.06);
        cairo_fill(cr);
        cairo_set_line_width(cr, g * 0.13);
        if (icon == Icon::HintOn) {
            // Its light: short rays above and beside the glass.
            for (double a : {-PI / 2, -PI / 2 - 0.75, -PI / 2 + 0.75, -PI, 0.0}) {
                const double r0 = g * 0.68, r1 = g * 0.9;
                cairo_move_to(cr, cx + std::cos(a) * r0, by + std::sin(a) * r0);
                cairo_line_to(cr, cx + std::cos(a) * r1, by + std::sin(a) * r1);
            }
            cairo_stroke(cr);
        } else {
            // Off: struck through, the stroke parted from the bulb by a gap.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, g * 0.36);
            cairo_move_to(cr, cx - g * 0.8, cy - g * 0.8);
            cairo_line_to(cr, cx + g * 0.8, cy + g * 0.8);
            cairo_stroke(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_line_width(cr, g * 0.16);
            cairo_move_to(cr, cx - g * 0.8, cy - g * 0.8);
            cairo_line_to(cr, cx + g * 0.8, cy + g * 0.8);
            cairo_stroke(cr);
        }
        // Popping the group also restores the state saved by the push, so the operator and widths
        // set inside do not leak out. The finished glyph becomes the source and is painted in one
        // go.
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        break;
    }
    }
}

// Gives the last part of the sprite name built in DrawIconButton, so changing a string here
// renames that sprite. A new Icon value needs its own case, or it falls through to the shared
// "icon".
const char* IconName(Icon icon) {
    switch (icon) {
    case Icon::Settings:
        return "settings";
    case Icon::SoundOn:
        return "sound_on";
    case Icon::SoundOff:
        return "sound_off";
    case Icon::Replay:
        return "replay";
    case Icon::Rate:
        return "rate";
    case Icon::Share:
        return "share";
    case Icon::Rank:
        return "rank";
    case Icon::Close:
        return "close";
    case Icon::Play:
        return "play";
    case Icon::Tutorial:
        return "tutorial";
    case Icon::HintOn:
        return "hint_on";
    case Icon::HintOff:
        return "hint_off";
    }
    return "icon";
}

} // namespace

// A chunky pill or disc with a darker lip below it; pressed sinks the face onto the lip.
void DrawRaised(cairo_t* cr, double x, double y, double w, double h, double r, double lip, ArtColor light,
                ArtColor deep, bool pressed) {
    // Moves the face down by three quarters of the lip while its height stays the same. With a lip
    // of 14 it drops 10.5, so the strip of lip visible below shrinks from 17 to 6.5 pixels.
    const double sink = pressed ? lip * 0.75 : 0;
    RoundedRect(cr, x, y + 2, w, h - 2, r);
    SetSource(cr, Palette::INK.WithAlpha(0.45));
    cairo_fill(cr);
    // The top of the lip follows the sinking face, but its bottom stays at y + h - 3, so the
    // button keeps its footing when pressed.
    RoundedRect(cr, x + 3, y + sink + 3, w - 6, h - 6 - sink, r - 3);
    SetSource(cr, Darker(deep, 0.35));
    cairo_fill(cr);
    // The face is inset by 6, and its radius shrinks by the same amount to keep the corners
    // parallel. This needs r above 6 and h well above 12 + lip.
    const double fx = x + 6, fy = y + 6 + sink, fw = w - 12, fh = h - 12 - lip, fr = r - 6;
    RoundedRect(cr, fx, fy, fw, fh, fr);
    // A pressed face loses its lightened top and gets a darker bottom; the gloss below is also
    // halved, from 0.42 to 0.22.
    const ArtColor top = pressed ? light : Lighter(light, 0.15);
    const ArtColor bottom = pressed ? Darker(deep, 0.12) : deep;
    LinearSource(cr, 0, fy, 0, fy + fh, {{0, top}, {1, bottom}});
    cairo_fill(cr);
    RoundedRect(cr, fx + fr * 0.35, fy + 4, fw - fr * 0.7, fh * 0.45, std::max(0.0, fr * 0.7));
    LinearSource(cr, 0, fy, 0, fy + fh * 0.45,
                 {{0, ArtColor{1, 1, 1, pressed ? 0.22 : 0.42}}, {1, ArtColor{1, 1, 1, 0.04}}});
    cairo_fill(cr);
}

// Paints the two forked ends of a ribbon. Callers draw the band afterwards, so that it hides the
// inner edges at depth. The outline uses the line join already set on cr, which DrawRibbon and
// DrawNewRecord make round beforehand.
void RibbonTails(cairo_t* cr, double width, double top, double bottom, double depth, double notch, ArtColor fill) {
    for (int side : {-1, 1}) {
        const double ox = side < 0 ? 0 : width;
        // Measures inwards from either end, which mirrors the shape: at width 760, px(110) is 110
        // on the left and 650 on the right.
        auto px = [&](double d) { return ox - side * d; };
        Polygon(
            cr,
            {{px(8), top}, {px(depth), top}, {px(depth), bottom}, {px(8), bottom}, {px(notch), (top + bottom) / 2}});
        cairo_set_line_width(cr, 10);
        SetSource(cr, Palette::INK);
        cairo_stroke_preserve(cr);
        SetSource(cr, fill);
        cairo_fill(cr);
    }
}

// Paints text with a drop shadow, an ink outline and a vertical gradient fill.
void BannerText(cairo_t* cr, std::string_view text, double cx, double cy, double font, ArtColor top, ArtColor bottom) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Offset and stroke widths are fractions of the font size, so the look holds at any scale; at
    // 66 the shadow drops about 4 pixels.
    CenteredTextPath(cr, text, cx, cy + font * 0.06, font);
    cairo_set_line_width(cr, font * 0.16);
    SetSource(cr, Palette::INK.WithAlpha(0.5));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    CenteredTextPath(cr, text, cx, cy, font);
    cairo_set_line_width(cr, font * 0.14);
    SetSource(cr, Palette::INK);
    // The path is kept for the fill, which covers the inner half of the outline. Filling first
    // would let the ink eat into the letters.
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, cy - font * 0.4, 0, cy + font * 0.4, {{0, top}, {1, bottom}});
    cairo_fill(cr);
}

engine::SpritePtr DrawButton(bool pressed) {
    ArtCanvas canvas(480, 150);
    // The radius of 71 is half the height of 142, which makes the ends full half circles.
    DrawRaised(canvas.Cr(), 4, 4, 472, 142, 71, 14, Palette::ACCENT_ORANGE, Palette::ACCENT_ORANGE_DEEP, pressed);
    return FinishUiSprite(canvas, pressed ? "button_pressed" : "button");
}

engine::SpritePtr DrawIconButton(Icon icon) {
    const int size = 180;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    // Violet is the default; only the icons tested below get another colour.
    ArtColor light = Palette::ACCENT_VIOLET, deep = Palette::ACCENT_VIOLET_DEEP;
    if (icon == Icon::Play) {
        light = Palette::ACCENT_GREEN;
        deep = Palette::ACCENT_GREEN_DEEP;
    } else if (icon == Icon::Close) {
        light = Palette::ACCENT_RED;
        deep = Palette::ACCENT_RED_DEEP;
    } else if (icon == Icon::Rate) {
        light = Palette::ACCENT_ORANGE;
        deep = Palette::ACCENT_ORANGE_DEEP;
    }
    DrawRaised(cr, 4, 4, size - 8, size - 8, (size - 8) / 2.0, 12, light, deep, false);
    // The lip of 12 pushes the centre of the face up by half of that. The face runs from 10 to
    // 158, so its centre is 84, just what 90 - 6 gives.
    const double cx = size / 2.0, cy = size / 2.0 - 6, g = 48;
    // The shadow goes first, 5 pixels lower, so that the white glyph lies on top.
    GlyphPath(cr, icon, cx, cy + 5, g, Palette::INK.WithAlpha(0.35));
    GlyphPath(cr, icon, cx, cy, g, ArtColor{1, 1, 1, 1});
    return FinishUiSprite(canvas, std::string("icon_") + IconName(icon));
}

engine::SpritePtr DrawPanel() {
    const int w = 900, h = 1100;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 8, 8, w - 16, h - 16, 64);
    LinearSource(cr, 0, 0, 0, h, {{0, ArtColor::Hex(0x2C2270, 0.94)}, {1, ArtColor::Hex(0x161140, 0.94)}});
    cairo_fill(cr);
    RoundedRect(cr, 8, 8, w - 16, h - 16, 64);
    cairo_set_line_width(cr, 6);
    SetSource(cr, Palette::FRAME_LIGHT.WithAlpha(0.75));
    cairo_stroke(cr);
    // Ten pixels further in than the rim, with a radius smaller by ten as well, so the two corner
    // curves stay concentric.
    RoundedRect(cr, 18, 18, w - 36, h - 36, 54);
    cairo_set_line_width(cr, 3);
    // The highlight is nearly gone a quarter of the way down, at about y = 288, so only the upper
    // edge seems to catch light.
    LinearSource(cr, 0, 18, 0, h,
                 {{0, ArtColor{1, 1, 1, 0.3}}, {0.25, ArtColor{1, 1, 1, 0.03}}, {1, ArtColor{1, 1, 1, 0}}});
    cairo_stroke(cr);
    return FinishUiSprite(canvas, "panel");
}

engine::SpritePtr DrawProgressFrame() {
    const int w = 820, h = 80;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    RoundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2.0);
    SetSource(cr, Palette::INK.WithAlpha(0.85));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    SetSource(cr, Palette::FRAME_LIGHT.WithAlpha(0.85));
    cairo_stroke(cr);
    // This inner line covers 7.5 to 10.5 pixels from the edge. DrawProgressFill starts at 11 on a
    // canvas of the same size, so the two sprites line up when laid over each other; change their
    // sizes together.
    RoundedRect(cr, 9, 9, w - 18, h - 18, (h - 18) / 2.0);
    cairo_set_line_width(cr, 3);
    // The last stop is transparent and holds for the rest of the height, so the shadow darkens the
    // upper half only.
    LinearSource(cr, 0, 9, 0, h - 9, {{0, ArtColor{0, 0, 0, 0.45}}, {0.5, ArtColor{0, 0, 0, 0}}});
    cairo_stroke(cr);
    return FinishUiSprite(canvas, "progress_frame");
}

engine::SpritePtr DrawProgressFill() {
    const int w = 820, h = 80;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    const double x = 11, y = 11, fw = w - 22, fh = h - 22;
    cairo_save(cr);
    // Clipping to the pill lets the gradient and the stripes run past the ends without spilling;
    // the restore at the end lifts the clip.
    RoundedRect(cr, x, y, fw, fh, fh / 2);
    cairo_clip(cr);
    LinearSource(cr, x, 0, x + fw, 0, {{0, Palette::ACCENT_GREEN}, {1, ArtColor::Hex(0x3DE0FF)}});
    cairo_paint(cr);
    // Slanted candy stripes and a gloss band.
    for (double sx = -fh; sx < w; sx += 44) {
        Polygon(cr, {{sx, y + fh}, {sx + 20, y + fh}, {sx + 20 + fh, y}, {sx + fh, y}});
    }
    SetSource(cr, ArtColor{1, 1, 1, 0.12});
    cairo_fill(cr);
    RoundedRect(cr, x + 10, y + 4, fw - 20, fh * 0.4, fh * 0.2);
    SetSource(cr, ArtColor{1, 1, 1, 0.35});
    cairo_fill(cr);
    cairo_restore(cr);
    return FinishUiSprite(canvas, "progress_fill");
}

engine::SpritePtr DrawHandPointer() {
    const int w = 220, h = 260;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    // The hand is the union of simple pieces: outline every piece thick, then fill them all, so the
    // outline runs round the whole silhouette only.
    auto pieces = [cr]() {
        RoundedRect(cr, 86, 10, 46, 150, 23);   // index finger
        RoundedRect(cr, 56, 112, 132, 112, 40); // palm
        Circle(cr, 148, 122, 21);               // folded fingers
        Circle(cr, 170, 134, 19);
        Circle(cr, 184, 152, 16);
        cairo_save(cr); // thumb
        // Cairo stores path points already transformed. The restore therefore undoes the rotation
        // for later pieces but keeps the tilted thumb in the path.
        cairo_translate(cr, 66, 160);
        cairo_rotate(cr, -0.75);
        RoundedRect(cr, -20, -58, 40, 86, 20);
        cairo_restore(cr);
    };
    cairo_save(cr);
    // The offset has to be set before pieces() is called, since it moves the points as they are
    // added.
    cairo_translate(cr, 6, 8);
    pieces();
    cairo_set_line_width(cr, 12);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetSource(cr, Palette::INK.WithAlpha(0.3));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    pieces();
    cairo_set_line_width(cr, 10);
    SetSource(cr, Palette::INK);
    cairo_stroke(cr);
    // The stroke used up the path, so the pieces are built again. Filling them hides the ink lines
    // that cross the inside of the hand.
    pieces();
    LinearSource(cr, 0, 10, 0, 230, {{0, ArtColor{1, 1, 1, 1}}, {1, ArtColor::Hex(0xE4DCF5)}});
    cairo_fill(cr);
    // Knuckle creases and the fingernail.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    SetSource(cr, ArtColor::Hex(0xB9AEDB));
    for (double cy : {124.0, 140.0}) {
        cairo_move_to(cr, 134, cy + 8);
        // The lower crease is longer: the first ends at x = 150, the second at 150 + 16 * 0.8 =
        // 162.8.
        cairo_line_to(cr, 150 + (cy - 124) * 0.8, cy + 16);
    }
    cairo_stroke(cr);
    RoundedRect(cr, 97, 20, 24, 26, 10);
    SetSource(cr, ArtColor::Hex(0xF2ECFF));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    SetSource(cr, ArtColor::Hex(0xB9AEDB));
    cairo_stroke(cr);
    // Sleeve cuff.
    RoundedRect(cr, 66, 214, 112, 40, 10);
    SetSource(cr, Palette::INK);
    cairo_set_line_width(cr, 10);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, 214, 0, 254, {{0, Lighter(Palette::ACCENT_VIOLET, 0.2)}, {1, Palette::ACCENT_VIOLET_DEEP}});
    cairo_fill(cr);
    return FinishUiSprite(canvas, "hand_pointer");
}

engine::SpritePtr DrawLogo() {
    const int w = 1100, h = 400;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    const std::string title = "Tilewise";
    const double font = 220, cx = w / 2.0, cy = 160;

    // Each letter takes a brick colour in turn; outline and shadow go under the whole word first.
    CenteredTextPath(cr, title, cx, cy + 14, font);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 34);
    SetSource(cr, Palette::INK.WithAlpha(0.55));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    CenteredTextPath(cr, title, cx, cy, font);
    // Strokes are centred on the letter edge, so the ink reaches 15 pixels out and the white
    // stroke after it covers the first 7. The letter fills later hide the inner halves.
    cairo_set_line_width(cr, 30);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 14);
    SetSource(cr, ArtColor{1, 1, 1, 1});
    cairo_stroke(cr);

    CenteredTextPath(cr, title, cx, cy, font);
    // The copy lets the word be filled once per letter and clipped for the gloss without laying
    // the text out again. It belongs to this function and must be freed with cairo_path_destroy.
    cairo_path_t* word = cairo_copy_path(cr);
    // Without this the word would still be the current path and would join the first clip
    // rectangle.
    cairo_new_path(cr);
    const double startX = cx - TextWidth(cr, title, font) / 2;
    double x = startX;
    for (size_t i = 0; i < title.size(); ++i) {
        // Clip to the column of this letter and fill the whole word there.
        const std::string upTo = title.substr(0, i + 1);
        // The 6 extra pixels let a letter overhang its advance a little, and the last column gets
        // 40 so that nothing is cut off. The first column is widened by 40 to the left for the
        // same reason.
        const double right = startX + TextWidth(cr, upTo, font) + (i + 1 == title.size() ? 40 : 6);
        const ArtColor base = BRICK_STYLES[i % ORDINARY_COLORS].Base;
        // A clip can only shrink. Without the save and restore, the second column would be cut
        // against the first and nothing after it would show.
        cairo_save(cr);
        cairo_rectangle(cr, x - (i == 0 ? 40 : 0), 0, right - x + (i == 0 ? 40 : 0), h);
        cairo_clip(cr);
        cairo_append_path(cr, word);
        LinearSource(cr, 0, cy - font * 0.4, 0, cy + font * 0.4, {{0, Lighter(base, 0.35)}, {1, Darker(base, 0.05)}});
        cairo_fill(cr);
        cairo_restore(cr);
        // The next column begins where this one ended, so the columns neither overlap nor leave a
        // gap.
        x = right;
    }
    // Gloss over the upper half of the letters.
    cairo_save(cr);
    cairo_append_path(cr, word);
    cairo_clip(cr);
    // The clip is the word itself, so this plain rectangle lightens only the letters, down to y =
    // 133.6.
    cairo_rectangle(cr, 0, 0, w, cy - font * 0.12);
    SetSource(cr, ArtColor{1, 1, 1, 0.22});
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_path_destroy(word);

    // A row of the five bricks under the title.
    const double tile = 70, gap = 12, rowW = 5 * tile + 4 * gap;
    for (int i = 0; i < ORDINARY_COLORS; ++i) {
        PaintBrickTile(cr, cx - rowW / 2 + i * (tile + gap), 300, tile, i);
    }
    return FinishUiSprite(canvas, "logo");
}

engine::SpritePtr DrawHeaderBar() {
    const int w = 1080, h = 200;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    const double r = 48;
    // Square top (it runs under the screen edge), rounded bottom corners.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, h - r - 6);
    // With y pointing down this arc turns from the right side to the bottom, and the one below
    // from the bottom to the left side. The lowest point is h - 6, which leaves room for the rim.
    cairo_arc(cr, w - r, h - r - 6, r, 0, PI / 2);
    cairo_line_to(cr, r, h - 6);
    cairo_arc(cr, r, h - r - 6, r, PI / 2, PI);
    cairo_close_path(cr);
    // Filling clears the path, so a copy is kept for the rim and freed once that is stroked.
    cairo_path_t* bar = cairo_copy_path(cr);
    LinearSource(cr, 0, 0, 0, h, {{0, ArtColor::Hex(0x33297F, 0.97)}, {1, ArtColor::Hex(0x211A5C, 0.97)}});
    cairo_fill(cr);
    cairo_append_path(cr, bar);
    cairo_set_line_width(cr, 5);
    // Fully transparent at the top, so the square upper edge gets no visible line; the rim is
    // strongest around the bottom corners.
    LinearSource(cr, 0, 0, 0, h,
                 {{0, Palette::FRAME_LIGHT.WithAlpha(0)},
                  {0.6, Palette::FRAME_LIGHT.WithAlpha(0.2)},
                  {1, Palette::FRAME_LIGHT.WithAlpha(0.9)}});
    cairo_stroke(cr);
    cairo_path_destroy(bar);
    return FinishUiSprite(canvas, "header_bar");
}

engine::SpritePtr DrawCup() {
    const int size = 240;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.Cr();
    auto shape = [cr]() {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 58, 36);
        cairo_line_to(cr, 182, 36);
        cairo_curve_to(cr, 182, 112, 160, 150, 120, 152);
        cairo_curve_to(cr, 80, 150, 58, 112, 58, 36);
        cairo_close_path(cr);
        RoundedRect(cr, 106, 146, 28, 40, 6);
        RoundedRect(cr, 78, 180, 84, 22, 8);
        RoundedRect(cr, 62, 198, 116, 28, 10);
    };
    auto handles = [cr]() {
        // Starts a fresh piece, as cairo_arc would otherwise draw a line from the current point.
        // The same call before the second arc keeps the two handles apart.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 60, 78, 32, PI * 0.5, PI * 1.5);
        cairo_new_sub_path(cr);
        // Runs the other way round, from the bottom through the right side to the top, to mirror
        // the left handle.
        cairo_arc_negative(cr, 180, 78, 32, PI * 0.5, -PI * 0.5);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The order hides the joints. Ink goes under handles and body first, then the gold handles
    // cross the ink of the body, and last the body fill covers the ends of the handles. The
    // handles keep 6.5 pixels of ink on each side.
    handles();
    cairo_set_line_width(cr, 26);
    SetSource(cr, Palette::INK);
    cairo_stroke(cr);
    shape();
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    handles();
    cairo_set_line_width(cr, 13);
    SetSource(cr, Palette::GOLD_DEEP);
    cairo_stroke(cr);
    shape();
    LinearSource(cr, 40, 0, 200, 0,
                 {{0, Palette::GOLD_DEEP}, {0.35, Lighter(Palette::GOLD, 0.3)}, {1, Palette::GOLD_DEEP}});
    cairo_fill(cr);
    // Shine and a star on the bowl.
    cairo_save(cr);
    cairo_translate(cr, 88, 80);
    // Squeezes the circle into an upright ellipse about 15 by 34 in radius. The scale is undone
    // before the fill, and the path keeps its shape.
    cairo_scale(cr, 0.45, 1.0);
    Circle(cr, 0, 0, 34);
    cairo_restore(cr);
    SetSource(cr, ArtColor{1, 1, 1, 0.45});
    cairo_fill(cr);
    StarPath(cr, 124, 86, 26, 11, 5);
    SetSource(cr, ArtColor{1, 1, 1, 0.95});
    cairo_fill(cr);
    return FinishUiSprite(canvas, "cup");
}

engine::SpritePtr DrawNewRecord() {
    const int w = 560, h = 190;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.Cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The tails reach in to 96 and the band starts at 62, so 34 pixels of each lie hidden.
    RibbonTails(cr, w, 66, 160, 96, 38, Palette::ACCENT_RED_DEEP); // behind the band
    RoundedRect(cr, 62, 40, w - 124, 104, 18);
    cairo_set_line_width(cr, 10);
    SetSource(cr, Palette::INK);
    cairo_stroke_preserve(cr);
    LinearSource(cr, 0, 40, 0, 144, {{0, Lighter(Palette::ACCENT_RED, 0.2)}, {1, Palette::ACCENT_RED_DEEP}});
    cairo_fill(cr);
    RoundedRect(cr, 76, 48, w - 152, 36, 14);
    SetSource(cr, ArtColor{1, 1, 1, 0.22});
    cairo_fill(cr);
    BannerText(cr, "NEW BEST!", w / 2.0, 92, 64, ArtColor{1, 1, 1, 1}, ArtColor::Hex(0xFFE7A3));
    // Three four-pointed sparkles, each given as x, y and outer radius; the inner radius is 0.4 of
    // that, which makes the points slim.
    for (auto [sx, sy, r] :
         {std::array{40.0, 30.0, 16.0}, std::array{520.0, 28.0, 13.0}, std::array{500.0, 172.0, 10.0}}) {
        StarPath(cr, sx, sy, r, r * 0.4, 4);
        SetSource(cr, Palette::GOLD);
        cairo_fill(cr);
    }
    return FinishUiSprite(canvas, "new_record");
}

engine::SpritePtr DrawWhite() {
    // All pixels are alike, so the size of the canvas does not matter when the sprite is
    // stretched.
    ArtCanvas canvas(8, 8);
    SetSource(canvas.Cr(), ArtColor{1, 1, 1, 1});
    cairo_paint(canvas.Cr());
    return FinishUiSprite(canvas, "white");
}

} // namespace KeloPuzzle::ArtDetail
