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

bool OnlyMovedLessThan(const DrawList& before, const DrawList& after, float limit) {
    const auto& a = before.Items();
    const auto& b = after.Items();
    if (before.Width() != after.Width() || before.Height() != after.Height() ||
        !(before.ClearColor() == after.ClearColor()) || a.size() != b.size() || !(limit > 0.0f)) {
        return false;
    }
    bool moved = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const DrawItem& x = a[i];
        const DrawItem& y = b[i];
        const uint64_t idX = x.Tex ? x.Tex->Id : 0;
        const uint64_t idY = y.Tex ? y.Tex->Id : 0;
        if (idX != idY || x.TexVersion != y.TexVersion || !(x.Tint == y.Tint) || x.HasClip != y.HasClip ||
            (x.HasClip && !(x.Clip == y.Clip)) || x.Key != y.Key) {
            return false;
        }
        const auto vx = before.Vertices(x), vy = after.Vertices(y);
        const auto ix = before.Indices(x), iy = after.Indices(y);
        if (vx.size() != vy.size() || !std::equal(ix.begin(), ix.end(), iy.begin(), iy.end())) {
            return false;
        }
        for (size_t k = 0; k < vx.size(); ++k) {
            const Vec2 d = vy[k].Position - vx[k].Position;
            if (!(vx[k].Uv == vy[k].Uv) || !(vx[k].Col == vy[k].Col) || !(std::fabs(d.x) < limit) ||
                !(std::fabs(d.y) < limit)) {
                return false;
            }
            if (d.x != 0.0f || d.y != 0.0f) {
                // A looping effect keeps its own pace: it is drawn on each of its steps.
                if (x.AmbientRate > 0.0f || y.AmbientRate > 0.0f) {
                    return false;
                }
                moved = true;
            }
        }
    }
    return moved;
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
    out.Head = head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           before.SameItem(a[a.size() - 1 - tail], after, b[b.size() - 1 - tail])) {
        ++tail;
    }
    const size_t endA = a.size() - tail, endB = b.size() - tail;
    Collector collect{out, areas, margin};
    size_t i = head, j = head;
    if (endA - head == endB - head) {
        for (; i < endA; ++i, ++j) {
            if (!before.SameItem(a[i], after, b[j])) {
                collect.Changed(before, a[i]);
                collect.Changed(after, b[j]);
            }
        }
    }
    // Items were made or gone: both lists are in draw order, so a walk by key pairs the items
    // that stayed (equal keys in the order they were added) and tells the others apart. An item
    // shown or hidden in the middle of the list dirties its own place only, not all drawn after it.
    while (i < endA && j < endB) {
        if (a[i].Key < b[j].Key) {
            collect.Changed(before, a[i++]);
        } else if (b[j].Key < a[i].Key) {
            collect.Changed(after, b[j++]);
        } else {
            if (!before.SameItem(a[i], after, b[j])) {
                collect.Changed(before, a[i]);
                collect.Changed(after, b[j]);
            }
            ++i;
            ++j;
        }
    }
    for (; i < endA; ++i) {
        collect.Changed(before, a[i]);
    }
    for (; j < endB; ++j) {
        collect.Changed(after, b[j]);
    }
    if (out.Same) {
        out.AmbientOnly = false;
    }
    if (!out.AmbientOnly) {
        out.AmbientRate = 0.0f;
    }
}

} // namespace engine
