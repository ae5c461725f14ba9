// Texture and sprite construction.
#include "engine/render/Sprite.h"

#include <atomic>

#include "engine/core/Assert.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> pixels, std::string name) {
    static std::atomic<uint64_t> s_NextId{1};
    TILEWISE_ASSERT(width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * 4, "sprite pixels must be width x height RGBA");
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
    const Vec2 corners[4] = {m.TransformPoint({-hx, -hy, 0}).XY(), m.TransformPoint({hx, -hy, 0}).XY(),
                             m.TransformPoint({hx, hy, 0}).XY(), m.TransformPoint({-hx, hy, 0}).XY()};
    return BoundsOf(corners);
}

} // namespace engine
