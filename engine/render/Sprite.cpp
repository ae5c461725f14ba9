// Texture and sprite construction.
#include "engine/render/Sprite.h"

#include <atomic>

#include "engine/core/Assert.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> pixels, std::string name) {
    static std::atomic<uint64_t> s_NextId{1};
    TILEWISE_ASSERT(width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * 4);
    auto tex = std::make_shared<Texture>();
    tex->Width = width;
    tex->Height = height;
    tex->Pixels = std::move(pixels);
    tex->Id = s_NextId.fetch_add(1);
    tex->Name = std::move(name);
    return tex;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr tex, float pixelsPerUnit, Vec2 pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->PixelRect = {0, 0, float(tex->Width), float(tex->Height)};
    s->Tex = std::move(tex);
    s->Pivot = pivot;
    s->PixelsPerUnit = pixelsPerUnit;
    s->Name = std::move(name);
    return s;
}

Rect SpriteMask::WorldRect() const {
    Mat4 m = GetTransform().LocalToWorld();
    float hx = Size.x * 0.5f, hy = Size.y * 0.5f;
    Vec3 corners[4] = {m.TransformPoint({-hx, -hy, 0}), m.TransformPoint({hx, -hy, 0}),
                       m.TransformPoint({hx, hy, 0}), m.TransformPoint({-hx, hy, 0})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace engine
