// Path builders, gradient helpers and the deterministic random source of the art.
#include "game/art/detail/ArtShapes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>

namespace KeloPuzzle::ArtDetail {

// Adds shapes and text outlines to a cairo context's path and sets its colour source, leaving the
// strokes and fills to the caller. The path helpers append, so several shapes can share one fill,
// while the source helpers replace whatever source was set. Text work goes through one
// process-wide lock. ArtRandom keeps its state in the object, so its results depend on the seed
// and the order of calls.
void SetSource(cairo_t* cr, ArtColor c) {
    cairo_set_source_rgba(cr, c.R, c.G, c.B, c.A);
}

void AddStop(cairo_pattern_t* pattern, double offset, ArtColor c) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.R, c.G, c.B, c.A);
}

// The radius is held to half the shorter side: a 20 by 10 box with r = 8 gets 5, and so round
// ends. The arcs run clockwise from the top right, and cairo joins them with the straight sides.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min({r, w * 0.5, h * 0.5}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    cairo_close_path(cr);
}

void Polygon(cairo_t* cr, const std::vector<Point>& points) {
    if (points.empty()) {
        return;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].X, points[i].Y);
    }
    cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    std::vector<Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Outer and inner vertices alternate at steps of PI / points: five points give ten
        // vertices 36 degrees apart. The -PI / 2 points up because y grows downwards.
        const double a = rotation - PI / 2 + PI * double(i) / double(points);
        const double r = (i % 2 == 0) ? outer : inner;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    Polygon(cr, pts);
}

void EmblemPath(cairo_t* cr, Emblem emblem, double cx, double cy, double r) {
    switch (emblem) {
    case Emblem::Circle:
        Circle(cr, cx, cy, r * 0.82);
        break;
    case Emblem::Triangle: {
        // Its centroid sits a little low so the triangle looks centred.
        const double s = r * 1.08;
        const double oy = cy + r * 0.1;
        std::vector<Point> p = {{cx, oy - s}, {cx + s * 0.93, oy + s * 0.62}, {cx - s * 0.93, oy + s * 0.62}};
        Polygon(cr, p);
        break;
    }
    case Emblem::Square:
        RoundedRect(cr, cx - r * 0.74, cy - r * 0.74, r * 1.48, r * 1.48, r * 0.22);
        break;
    case Emblem::Diamond:
        Polygon(cr, {{cx, cy - r * 1.02}, {cx + r * 0.84, cy}, {cx, cy + r * 1.02}, {cx - r * 0.84, cy}});
        break;
    case Emblem::Star:
        StarPath(cr, cx, cy + r * 0.06, r * 1.02, r * 0.46, 5);
        break;
    case Emblem::Bolt:
        BoltPath(cr, cx, cy, r);
        break;
    }
}

void BoltPath(cairo_t* cr, double cx, double cy, double r) {
    // A classic two-step bolt leaning right, drawn in a unit box and scaled.
    static const Point unit[] = {{0.18, -1.0}, {-0.62, 0.14}, {-0.06, 0.14}, {-0.26, 1.0},
                                 {0.62, -0.2}, {0.06, -0.2},  {0.3, -1.0}};
    std::vector<Point> p;
    for (const Point& u : unit) {
        p.push_back({cx + u.X * r, cy + u.Y * r});
    }
    Polygon(cr, p);
}

// The static is one mutex for the whole process, held until the returned lock is destroyed. It
// isn't recursive, so code holding it must not call CenteredTextPath or TextWidth.
std::unique_lock<std::mutex> LockText() {
    static std::mutex text;
    return std::unique_lock(text);
}

void CenteredTextPath(cairo_t* cr, std::string_view text, double cx, double cy, double fontSize) {
    const auto lock = LockText();
    const std::string s(text);
    cairo_save(cr);
    cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    // Bearings run from the text origin to the ink: with cx = 100, width 40 and x_bearing 2, the
    // origin is 78 and the ink covers 80 to 120.
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
    cairo_text_path(cr, s.c_str());
    // The path isn't part of the saved state, so the outline survives while the font is let go.
    cairo_restore(cr);
}

double TextWidth(cairo_t* cr, std::string_view text, double fontSize) {
    const auto lock = LockText();
    const std::string s(text);
    cairo_save(cr);
    cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    cairo_restore(cr);
    return ext.width;
}

void SelectArtFont(cairo_t* cr, double fontSize) {
    cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontSize);
}

void LinearSource(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const Stop& s : stops) {
        AddStop(p, s.Offset, s.Color);
    }
    cairo_set_source(cr, p);
    // The context holds its own reference, so this drops only the local one.
    cairo_pattern_destroy(p);
}

void RadialSource(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    for (const Stop& s : stops) {
        AddStop(p, s.Offset, s.Color);
    }
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// The state steps before use, and a nonzero state never becomes zero. Dividing by 2^32 keeps the
// fraction below 1: a state of 2147483648 gives the midpoint. Keep calls in separate statements,
// since C++ leaves the evaluation order of function arguments open and the pictures depend on it.
double ArtRandom::Range(double lo, double hi) {
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return lo + (hi - lo) * double(m_State) / 4294967296.0;
}

} // namespace KeloPuzzle::ArtDetail
