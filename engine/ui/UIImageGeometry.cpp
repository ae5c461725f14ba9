// Image meshes: plain quads, nine slices, linear fills and radial fans, with the sprite's UVs.
#include "engine/ui/UIImageGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UIImage.h"

namespace engine {
namespace {

// Texture coordinates of the sprite's pixel rectangle; v counts from the top of the image.
struct UvBox {
    // The defaults span the whole texture. VBottom is the larger one because v grows downwards
    // while y grows upwards.
    float U0 = 0.0f, U1 = 1.0f, VBottom = 1.0f, VTop = 0.0f;
};

// No sprite is a success with the default box. False means a sprite without a usable texture or
// pixel area, for which BuildImageMesh produces nothing.
bool SpriteUvs(const Sprite* sprite, UvBox& out) {
    if (!sprite) {
        out = UvBox{};
        return true;
    }
    const Texture* tex = sprite->Tex.get();
    const Rect& px = sprite->PixelRect;
    // The negated comparisons also reject sizes that are not a number. Passing this check keeps
    // the divisions here and in PreserveAspect away from zero.
    if (!tex || tex->Width <= 0 || tex->Height <= 0 || !(px.w > 0.0f) || !(px.h > 0.0f)) {
        return false;
    }
    const float w = float(tex->Width), h = float(tex->Height);
    // A 32 by 16 sprite at (64, 0) in a 128 by 64 texture gets u from 0.5 to 0.75, VBottom 0.25
    // and VTop 0.
    out = {px.x / w, (px.x + px.w) / w, (px.y + px.h) / h, px.y / h};
    return true;
}

// Holds the full image rectangle even when only part of it is drawn, so a partial fill crops the
// sprite instead of squeezing it.
struct Mapper {
    Rect R;
    UvBox Uv;
    // Texture coordinates follow the position linearly over the rectangle.
    Vec2 UvAt(Vec2 p) const {
        const float fx = R.w != 0.0f ? (p.x - R.x) / R.w : 0.0f;
        const float fy = R.h != 0.0f ? (p.y - R.y) / R.h : 0.0f;
        return {Lerp(Uv.U0, Uv.U1, fx), Lerp(Uv.VBottom, Uv.VTop, fy)};
    }
};

uint32_t Vertex(UIMesh& m, Vec2 p, Vec2 uv) {
    const uint32_t i = m.VertexCount++;
    m.Positions[i] = p;
    m.Uvs[i] = uv;
    return i;
}

void Triangle(UIMesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.Indices[m.IndexCount++] = a;
    m.Indices[m.IndexCount++] = b;
    m.Indices[m.IndexCount++] = c;
}

// Corners run anticlockwise from the bottom left, and the two triangles share the diagonal from a
// to c.
void Quad(UIMesh& m, const Mapper& map, float x0, float y0, float x1, float y1) {
    const uint32_t a = Vertex(m, {x0, y0}, map.UvAt({x0, y0}));
    const uint32_t b = Vertex(m, {x1, y0}, map.UvAt({x1, y0}));
    const uint32_t c = Vertex(m, {x1, y1}, map.UvAt({x1, y1}));
    const uint32_t d = Vertex(m, {x0, y1}, map.UvAt({x0, y1}));
    Triangle(m, a, b, c);
    Triangle(m, a, c, d);
}

// The rectangle shrunk to the sprite's aspect, placed by the pivot like the rectangle itself.
Rect PreserveAspect(const Rect& r, const Sprite& sprite, Vec2 pivot) {
    // For a 200 by 100 rectangle and a square sprite the width becomes 100; a pivot of 0.5 then
    // moves x by half of the 100 left over.
    const float aspect = sprite.PixelRect.w / sprite.PixelRect.h;
    Rect out = r;
    if (r.w / r.h > aspect) {
        out.w = r.h * aspect;
        out.x += (r.w - out.w) * pivot.x;
    } else {
        out.h = r.w / aspect;
        out.y += (r.h - out.h) * pivot.y;
    }
    return out;
}

// Builds a 4 by 4 vertex grid, at most 54 indices. The caller must have checked that the sprite
// has a texture and a positive PixelsPerUnit.
void Sliced(UIMesh& m, const UIImage& image, const Rect& r, const UvBox& uv) {
    const Sprite& sprite = *image.Sprite;
    const Texture& tex = *sprite.Tex;
    // Negative and non-finite borders count as zero.
    auto px = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    const SliceBorder b{px(image.Border.Left), px(image.Border.Bottom), px(image.Border.Right), px(image.Border.Top)};
    const float unitsPerPixel = UIImage::ReferencePixelsPerUnit / sprite.PixelsPerUnit;
    float l = b.Left * unitsPerPixel, rr = b.Right * unitsPerPixel;
    float bo = b.Bottom * unitsPerPixel, t = b.Top * unitsPerPixel;
    // Borders wider than the rectangle shrink together.
    if (l + rr > r.w && l + rr > 0.0f) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and the
        // middle column vanishes.
        const float k = r.w / (l + rr);
        l *= k;
        rr *= k;
    }
    if (bo + t > r.h && bo + t > 0.0f) {
        const float k = r.h / (bo + t);
        bo *= k;
        t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
    const float ys[4] = {r.y, r.y + bo, r.y + r.h - t, r.y + r.h};
    const float w = float(tex.Width), h = float(tex.Height);
    // Texture borders stay in unscaled sprite pixels, so a shrunken corner still shows its whole
    // artwork.
    const float us[4] = {uv.U0, uv.U0 + b.Left / w, uv.U1 - b.Right / w, uv.U1};
    const float vs[4] = {uv.VBottom, uv.VBottom - b.Bottom / h, uv.VTop + b.Top / h, uv.VTop};
    uint32_t grid[4][4];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            grid[j][i] = Vertex(m, {xs[i], ys[j]}, {us[i], vs[j]});
        }
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // A zero border or a vanished middle leaves cells without area, which are skipped.
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
                Triangle(m, grid[j][i], grid[j][i + 1], grid[j + 1][i + 1]);
                Triangle(m, grid[j][i], grid[j + 1][i + 1], grid[j + 1][i]);
            }
        }
    }
}

// Where a ray from the centre at `degrees` leaves the rectangle. Angles are taken in the unit
// square the rectangle is stretched from, so the corners sit at 45, 135, 225 and 315 degrees.
Vec2 RadialPoint(const Rect& r, float degrees) {
    const float rad = degrees * Deg2Rad;
    float x = std::cos(rad), y = std::sin(rad);
    // Dividing by the larger component pushes the point onto the edge of the unit square: 45
    // degrees gives (1, 1). One component is always at least about 0.7, so k is never zero.
    const float k = std::max(std::fabs(x), std::fabs(y));
    x /= k;
    y /= k;
    const Vec2 c = r.Center();
    return {c.x + x * r.w * 0.5f, c.y + y * r.h * 0.5f};
}

// Builds a triangle fan around the centre. Corners inside the sweep need their own vertices, or
// the outline would cut straight across them. The origin indexes a table and must be 0 to 3.
void Radial(UIMesh& m, const Mapper& map, const Rect& r, int origin, float amount, bool clockwise) {
    static constexpr float StartAngles[4] = {270.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    const float start = StartAngles[origin];
    const float sweep = amount * 360.0f;
    // Angles grow anticlockwise with y pointing up, so a clockwise sweep subtracts.
    const float dir = clockwise ? -1.0f : 1.0f;
    const Vec2 c = r.Center();
    const uint32_t centre = Vertex(m, c, map.UvAt(c));
    uint32_t previous = Vertex(m, RadialPoint(r, start), map.UvAt(RadialPoint(r, start)));
    // The corners passed on the way (as offsets from the start in the sweep's direction), then the end.
    float passed[4];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const float cornerAngle = 45.0f + 90.0f * float(k);
        // Adding 720 keeps the argument of fmod positive. Clockwise from the bottom (270), the
        // corner at 225 gets offset 45 and the one at 315 gets 315.
        const float offset = std::fmod((cornerAngle - start) * dir + 720.0f, 360.0f);
        // Strict bounds leave a corner exactly at the end of the sweep to the end vertex, avoiding
        // a triangle without area.
        if (offset > 0.0f && offset < sweep) {
            // Kept in order as they come (four at most).
            int at = count++;
            // A clockwise sweep meets the corners in falling angle order, so they need sorting;
            // out of order, the fan's triangles would overlap.
            while (at > 0 && passed[at - 1] > offset) {
                passed[at] = passed[at - 1];
                --at;
            }
            passed[at] = offset;
        }
    }
    for (int k = 0; k < count; ++k) {
        const Vec2 p = RadialPoint(r, start + dir * passed[k]);
        const uint32_t v = Vertex(m, p, map.UvAt(p));
        Triangle(m, centre, previous, v);
        previous = v;
    }
    // A full sweep ends where it started, and this separate vertex closes the fan.
    const Vec2 end = RadialPoint(r, start + dir * sweep);
    const uint32_t last = Vertex(m, end, map.UvAt(end));
    Triangle(m, centre, previous, last);
}

} // namespace

float UIMesh::Area() const {
    float area = 0.0f;
    for (uint32_t i = 0; i + 2 < IndexCount; i += 3) {
        const Vec2 a = Positions[Indices[i]], b = Positions[Indices[i + 1]], c = Positions[Indices[i + 2]];
        // Half the absolute cross product, so winding does not matter; overlapping triangles would
        // count twice.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

Rect UIMesh::Bounds() const {
    // Without vertices there is no first position to start the minimum and maximum from.
    if (VertexCount == 0) {
        return {};
    }
    float x0 = Positions[0].x, x1 = x0, y0 = Positions[0].y, y1 = y0;
    for (uint32_t i = 1; i < VertexCount; ++i) {
        x0 = std::min(x0, Positions[i].x);
        x1 = std::max(x1, Positions[i].x);
        y0 = std::min(y0, Positions[i].y);
        y1 = std::max(y1, Positions[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rectangle is in local units with the pivot at the origin. False means there is nothing to
// draw, and the mesh is then left without triangles.
bool BuildImageMesh(const UIImage& image, const Rect& rect, UIMesh& out) {
    out.Clear();
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.w) || !std::isfinite(rect.h) ||
        !(rect.w > 0.0f) || !(rect.h > 0.0f)) {
        return false;
    }
    const Sprite* sprite = image.Sprite.get();
    UvBox uv;
    if (!SpriteUvs(sprite, uv)) {
        return false;
    }
    Rect r = rect;
    if (image.PreserveAspect && sprite && image.Type != ImageType::Sliced) {
        // The pivot's share of the leftover space stays on its side, as the rectangle is placed.
        const Vec2 pivot{rect.w != 0.0f ? -rect.x / rect.w : 0.5f, rect.h != 0.0f ? -rect.y / rect.h : 0.5f};
        // A rectangle with x = -50 and width 200 has its pivot at 0.25, so a quarter of the spare
        // width goes on the left.
        r = PreserveAspect(rect, *sprite, pivot);
    }
    const Mapper map{r, uv};

    switch (image.Type) {
    case ImageType::Sliced:
        if (sprite && sprite->PixelsPerUnit > 0.0f) {
            Sliced(out, image, r, uv);
            return out.IndexCount > 0;
        }
        // Without a sprite or a positive PixelsPerUnit borders have no size in canvas units, so
        // the image is one stretched quad.
        Quad(out, map, r.x, r.y, r.x + r.w, r.y + r.h);
        return true;
    case ImageType::Filled: {
        const float amount = std::isfinite(image.FillAmount) ? Clamp01(image.FillAmount) : 0.0f;
        if (amount <= 0.0f) {
            return false;
        }
        switch (image.Fill) {
        case FillMethod::Horizontal: {
            const float w = r.w * amount;
            // Filling 0.3 of a width of 100 from the right starts at 70, and the mapper gives it
            // the last 30 percent of the sprite. Any origin other than 1 fills from the left.
            const float x0 = image.FillOrigin == 1 ? r.x + r.w - w : r.x;
            Quad(out, map, x0, r.y, x0 + w, r.y + r.h);
            return true;
        }
        case FillMethod::Vertical: {
            const float h = r.h * amount;
            const float y0 = image.FillOrigin == 1 ? r.y + r.h - h : r.y;
            Quad(out, map, r.x, y0, r.x + r.w, y0 + h);
            return true;
        }
        case FillMethod::Radial360: {
            // Keeps the index into the start angle table in range.
            const int origin = image.FillOrigin >= 0 && image.FillOrigin <= 3 ? image.FillOrigin : 0;
            Radial(out, map, r, origin, amount, image.FillClockwise);
            return true;
        }
        }
        return false;
    }
    case ImageType::Simple:
        break;
    }
    Quad(out, map, r.x, r.y, r.x + r.w, r.y + r.h);
    return true;
}

} // namespace engine
