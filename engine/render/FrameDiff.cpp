// Frame comparison for the pacing of looping effects and for redrawing only the parts that changed.
#include "engine/render/FrameDiff.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Touching counts: two rectangles side by side redraw as cheaply as one.
bool Touch(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

bool Usable(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0.0f &&
           r.h > 0.0f;
}

struct Collector {
    FrameDiff& Out;
    bool Areas;
    float Margin;

    void Changed(const DrawList& list, const DrawItem& item) {
        Out.Same = false;
        if (item.AmbientRate > 0.0f) {
            Out.AmbientRate = std::max(Out.AmbientRate, item.AmbientRate);
        } else {
            Out.AmbientOnly = false;
        }
        if (Areas) {
            Rect r = list.Bounds(item);
            if (Usable(r)) {
                AddDirtyRect(Out.Dirty, {r.x - Margin, r.y - Margin, r.w + 2.0f * Margin, r.h + 2.0f * Margin});
            }
        }
    }
};

} // namespace

void AddDirtyRect(std::vector<Rect>& rects, Rect r, size_t maxRects) {
    if (!Usable(r)) {
        return;
    }
    // Merging may make the grown rectangle reach others: repeat until it touches none.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (Touch(rects[i], r)) {
                r = Union(rects[i], r);
                rects.erase(rects.begin() + std::ptrdiff_t(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
    if (rects.size() > maxRects) {
        Rect all = rects[0];
        for (const Rect& o : rects) {
            all = Union(all, o);
        }
        rects.assign(1, all);
    }
}

void DiffFrames(const DrawList& before, const DrawList& after, FrameDiff& out, bool areas, float margin) {
    out = FrameDiff{};
    out.AmbientOnly = true;
    if (before.Width() != after.Width() || before.Height() != after.Height() ||
        !(before.ClearColor() == after.ClearColor())) {
        out.Same = false;
        out.AmbientOnly = false;
        out.Whole = true;
        return;
    }
    const auto& a = before.Items();
    const auto& b = after.Items();
    size_t head = 0;
    while (head < a.size() && head < b.size() && before.SameItem(a[head], after, b[head])) {
        ++head;
    }
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           before.SameItem(a[a.size() - 1 - tail], after, b[b.size() - 1 - tail])) {
        ++tail;
    }
    const size_t endA = a.size() - tail, endB = b.size() - tail;
    Collector collect{out, areas, margin};
    if (endA - head == endB - head) {
        for (size_t i = head; i < endA; ++i) {
            if (!before.SameItem(a[i], after, b[i])) {
                collect.Changed(before, a[i]);
                collect.Changed(after, b[i]);
            }
        }
    } else {
        for (size_t i = head; i < endA; ++i) {
            collect.Changed(before, a[i]);
        }
        for (size_t i = head; i < endB; ++i) {
            collect.Changed(after, b[i]);
        }
    }
    if (out.Same) {
        out.AmbientOnly = false;
    }
    if (!out.AmbientOnly) {
        out.AmbientRate = 0.0f;
    }
}

} // namespace engine
