// Sprite quads: pivot, size override, flips and texture coordinates.
#include "engine/render/SpriteGeometry.h"

namespace engine {

bool BuildSpriteQuad(const Sprite& sprite, Vec2 size, bool flipX, bool flipY, SpriteQuad& out) {
    const Texture* tex = sprite.Tex.get();
    if (!tex || tex->Width <= 0 || tex->Height <= 0 || !(sprite.PixelsPerUnit > 0.0f)) {
        return false;
    }
    const Rect& px = sprite.PixelRect;
    if (!(px.w > 0.0f) || !(px.h > 0.0f)) {
        return false;
    }
    Vec2 s = (size.x != 0.0f || size.y != 0.0f) ? size : sprite.WorldSize();
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.x == 0.0f || s.y == 0.0f) {
        return false;
    }
    float x0 = -sprite.Pivot.x * s.x, x1 = x0 + s.x;
    float y0 = -sprite.Pivot.y * s.y, y1 = y0 + s.y;
    // Mirroring keeps each corner's texture coordinate and moves the corner through the pivot.
    if (flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY) {
        y0 = -y0;
        y1 = -y1;
    }
    out.Corners[0] = {x0, y0, 0.0f};
    out.Corners[1] = {x1, y0, 0.0f};
    out.Corners[2] = {x1, y1, 0.0f};
    out.Corners[3] = {x0, y1, 0.0f};

    // The pixel rectangle counts from the top of the image, so its bottom edge has the larger v.
    const float w = float(tex->Width), h = float(tex->Height);
    const float u0 = px.x / w, u1 = (px.x + px.w) / w;
    const float vTop = px.y / h, vBottom = (px.y + px.h) / h;
    out.Uvs[0] = {u0, vBottom};
    out.Uvs[1] = {u1, vBottom};
    out.Uvs[2] = {u1, vTop};
    out.Uvs[3] = {u0, vTop};
    return true;
}

Rect BoundsOf(const Vec2 (&p)[4]) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& v : p) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace engine
