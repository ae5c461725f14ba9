// Sprite construction, the sprite mask's rectangle, and the registration of renderers and masks.
#include "engine/render/Sprite.h"

#include "engine/render/SpriteGeometry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr tex, float pixelsPerUnit, Vec2 pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->PixelRect = {0, 0, float(tex->Width), float(tex->Height)};
    s->Tex = std::move(tex);
    s->Pivot = pivot;
    s->PixelsPerUnit = pixelsPerUnit;
    s->Name = std::move(name);
    return s;
}

// The render system finds them through their scene's typed lists.
void SpriteRenderer::OnAttached() {
    Object().RegisterTyped(this);
}

void SpriteMask::OnAttached() {
    Object().RegisterTyped(this);
}

Rect SpriteMask::WorldRect() const {
    Mat4 m = GetTransform().LocalToWorld();
    float hx = Size.x * 0.5f, hy = Size.y * 0.5f;
    const Vec2 corners[4] = {m.TransformPoint({-hx, -hy, 0}).XY(), m.TransformPoint({hx, -hy, 0}).XY(),
                             m.TransformPoint({hx, hy, 0}).XY(), m.TransformPoint({-hx, hy, 0}).XY()};
    return BoundsOf(corners);
}

} // namespace engine
