// Path builders shared by all the art: rounded boxes, stars, emblems, bolts, centred text and a
// small deterministic random source, so every run draws exactly the same pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <vector>

#include "game/art/detail/ArtPalette.h"

namespace KeloPuzzle::ArtDetail {

constexpr double PI = 3.14159265358979323846;
/// The family the art's texts are set in, bold.
constexpr const char* FONT_FAMILY = "DejaVu Sans";

struct Point {
    double X = 0, Y = 0;
};

/// Each adds a closed sub-path to the current path of cr.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Circle(cairo_t* cr, double cx, double cy, double r);
void Polygon(cairo_t* cr, const std::vector<Point>& points);
/// A star of the given number of points; rotation 0 puts the first point straight up.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
/// The emblem centred on (cx, cy), fitting a circle of radius r; the shapes are balanced to look
/// the same size.
void EmblemPath(cairo_t* cr, Emblem emblem, double cx, double cy, double r);
/// A lightning bolt standing in a box of half-size r around (cx, cy).
void BoltPath(cairo_t* cr, double cx, double cy, double r);

/// Cairo's font caches are not safe to use from several threads at once: making a font in one
/// thread can throw out a font another is drawing with, which aborts the process. Every use of
/// text in the art holds this lock, and lets go of its font (a `cairo_restore`, or
/// `cairo_set_font_face(cr, nullptr)`) before it lets go of the lock. The two calls below take it.
[[nodiscard]] std::unique_lock<std::mutex> LockText();

/// Adds the outline of text centred on (cx, cy) to the path (bold DejaVu Sans through cairo's toy
/// text API). The vertical centre is the centre of the ink, not the baseline.
void CenteredTextPath(cairo_t* cr, std::string_view text, double cx, double cy, double fontSize);
/// Width of the ink of text at that size.
double TextWidth(cairo_t* cr, std::string_view text, double fontSize);
/// Makes the art's face (bold DejaVu Sans) at that size current. Cairo draws with a built-in face
/// of its own when the system has no font at all, so art text shows in any case.
/// The caller holds `LockText()`.
void SelectArtFont(cairo_t* cr, double fontSize);

/// Linear gradient from (x0, y0) to (x1, y1) through the stops; made current source.
struct Stop {
    double Offset;
    ArtColor Color;
};
void LinearSource(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void RadialSource(cairo_t* cr, double cx, double cy, double r0, double r1, std::initializer_list<Stop> stops);

/// xorshift generator: the same seed always gives the same cracks and bolts on every platform.
class ArtRandom {
public:
    explicit ArtRandom(uint32_t seed) : m_State(seed * 2654435761u + 0x9E3779B9u) {
        m_State = m_State == 0 ? 1u : m_State; // xorshift never leaves zero
    }
    /// Uniform in [lo, hi).
    double Range(double lo, double hi);

private:
    uint32_t m_State;
};

} // namespace KeloPuzzle::ArtDetail
