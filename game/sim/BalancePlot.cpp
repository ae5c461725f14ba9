// The balance simulator's picture: for each level a row of two histograms, the final scores and
// the game lengths in moves, with the median and the 10th and 90th percentiles marked; drawn with
// cairo into a PNG file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <cairo.h>

#include "game/sim/Balance.h"

namespace KeloPuzzle {

namespace {

constexpr int kWidth = 1400;
constexpr int kRowHeight = 420;
constexpr int kBins = 40;

struct Rect {
    double x, y, w, h;
};

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) >= 100.0 || v == std::floor(v) ? "%.0f" : "%.1f", v);
    return text;
}

void Text(cairo_t* cr, double x, double y, const std::string& text, double size, bool centred = false) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, centred ? x - e.width / 2.0 - e.x_bearing : x, y);
    cairo_show_text(cr, text.c_str());
}

/// One histogram of `values` in `area`, titled, with its axis from 0 to the largest value.
void Histogram(cairo_t* cr, Rect area, const std::string& title, const std::vector<double>& values, double red,
               double green, double blue) {
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.2);
    Text(cr, area.x, area.y + 22.0, title, 22.0);
    const Rect plot{area.x + 60.0, area.y + 40.0, area.w - 80.0, area.h - 100.0};
    const double top = values.empty() ? 1.0 : std::max(1.0, *std::max_element(values.begin(), values.end()));
    std::vector<int> bins(kBins, 0);
    for (double v : values) {
        bins[size_t(std::clamp(int(v / top * kBins), 0, kBins - 1))]++;
    }
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const double binWidth = plot.w / kBins;
    cairo_set_source_rgb(cr, red, green, blue);
    for (int i = 0; i < kBins; ++i) {
        const double h = plot.h * double(bins[size_t(i)]) / double(most);
        cairo_rectangle(cr, plot.x + i * binWidth + 1.0, plot.y + plot.h - h, binWidth - 2.0, h);
    }
    cairo_fill(cr);
    // Axes, with the value scale under the bars and the count of the fullest bin beside them.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, plot.x, plot.y);
    cairo_line_to(cr, plot.x, plot.y + plot.h);
    cairo_line_to(cr, plot.x + plot.w, plot.y + plot.h);
    cairo_stroke(cr);
    for (int t = 0; t <= 4; ++t) {
        const double x = plot.x + plot.w * t / 4.0;
        Text(cr, x, plot.y + plot.h + 20.0, Number(top * t / 4.0), 15.0, true);
    }
    Text(cr, area.x, plot.y + 12.0, std::to_string(most), 15.0);
    Text(cr, area.x, plot.y + plot.h, "0", 15.0);
    // The median solid, the 10th and 90th percentiles dashed.
    const Spread s = SpreadOf(values);
    auto mark = [&](double v, bool dashed, const std::string& label, int line) {
        const double x = plot.x + plot.w * std::clamp(v / top, 0.0, 1.0);
        const double dash = 6.0;
        cairo_set_source_rgb(cr, 0.75, 0.1, 0.1);
        cairo_set_dash(cr, &dash, dashed ? 1 : 0, 0.0);
        cairo_move_to(cr, x, plot.y);
        cairo_line_to(cr, x, plot.y + plot.h);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        // One line each, so labels of close marks do not overlap.
        Text(cr, x + 4.0, plot.y + 14.0 + 17.0 * line, label + " " + Number(v), 14.0);
    };
    mark(s.p10, true, "p10", 0);
    mark(s.median, false, "median", 1);
    mark(s.p90, true, "p90", 2);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.35);
    Text(cr, plot.x + plot.w / 2.0, plot.y + plot.h + 44.0,
         std::to_string(values.size()) + " games, mean " + Number(s.mean), 15.0, true);
}

} // namespace

bool DrawBalancePlot(const std::vector<BalanceLevel>& levels, const std::string& path, std::string& error) {
    const int height = kRowHeight * std::max<int>(1, int(levels.size()));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.98, 0.98, 0.97);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (size_t r = 0; r < levels.size(); ++r) {
        std::vector<double> scores, lengths;
        for (const BalanceGame& g : levels[r].games) {
            scores.push_back(double(g.score));
            lengths.push_back(double(g.moves));
        }
        const double y = double(r) * kRowHeight + 10.0;
        const std::string level = "level " + std::to_string(levels[r].level);
        Histogram(cr, {10.0, y, kWidth / 2.0 - 20.0, kRowHeight - 20.0}, level + ": score", scores, 0.25, 0.45, 0.8);
        Histogram(cr, {kWidth / 2.0 + 10.0, y, kWidth / 2.0 - 20.0, kRowHeight - 20.0}, level + ": game length (moves)",
                  lengths, 0.3, 0.65, 0.4);
    }
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace KeloPuzzle
