// Pixel maths of the particle images: radial falloff for the glow, supersampled polygon for the star.
#include "engine/particles/ParticleTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ParticleTextures {
namespace {

// Side of both shared images in texels. It is also passed as the sprites' scale, so changing it
// alters the detail but not the one-unit width.
constexpr int kSharedSize = 64;

// Clamping first keeps the value within a byte, and rounding goes to the nearest step: 0.5 becomes
// 127.5, then 128.
uint8_t ToByte(float v) {
    return uint8_t(std::lround(Clamp01(v) * 255.0f));
}

// Four bytes per texel, all 255. Callers overwrite only the alpha byte, so even fully clear texels
// keep white colour.
std::vector<uint8_t> WhitePixels(int size) {
    return std::vector<uint8_t>(size_t(size) * size_t(size) * 4, 255);
}

// Even-odd test: counts the edges crossed by a ray from p towards +x, an odd count meaning inside.
bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i];
        const Vec2 b = poly[j];
        // The uneven comparison counts a vertex level with p for one side only and skips
        // horizontal edges, so the division never meets zero. For a = (0,0), b = (4,4), p = (1,2)
        // the crossing is at x = 2, right of p, and flips the result.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace

TexturePtr MakeSoftCircle(int size) {
    size = std::clamp(size, 2, 1024);
    std::vector<uint8_t> pixels = WhitePixels(size);
    const float half = float(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples at texel centres, scaled so the rim lies at 1. With size 2 the offsets are
            // -0.5 and 0.5, so d2 is 0.5 and alpha 0.25.
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            const float d2 = dx * dx + dy * dy;
            // (1 - d²)² falls to zero with a zero slope at the rim: no visible edge when scaled up.
            const float falloff = d2 < 1.0f ? (1.0f - d2) * (1.0f - d2) : 0.0f;
            pixels[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = ToByte(falloff);
        }
    }
    return Texture::Create(size, size, std::move(pixels), "particle-soft-circle");
}

TexturePtr MakeStar(int size, int points, float innerRatio) {
    size = std::clamp(size, 2, 1024);
    points = std::clamp(points, 3, 16);
    // std::clamp would let a NaN through and spoil every inner vertex.
    innerRatio = std::isfinite(innerRatio) ? std::clamp(innerRatio, 0.05f, 1.0f) : 0.45f;
    const float half = float(size) * 0.5f;
    const float outer = half * 0.92f;
    const float inner = outer * innerRatio;

    std::vector<Vec2> poly;
    poly.reserve(size_t(points) * 2);
    // Even steps are tips and odd ones notches; five points give ten vertices, 36 degrees apart.
    for (int i = 0; i < points * 2; ++i) {
        // Image rows grow downwards, so "up" is -y here; the first tip points to the top.
        const float angle = -Pi * 0.5f + Pi * float(i) / float(points);
        const float r = (i % 2 == 0) ? outer : inner;
        poly.push_back({half + r * std::cos(angle), half + r * std::sin(angle)});
    }

    constexpr int kSub = 4;
    std::vector<uint8_t> pixels = WhitePixels(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    // Centres of a 4 x 4 grid inside the texel, at 0.125, 0.375, 0.625 and 0.875,
                    // so coverage moves in sixteenths.
                    const Vec2 p{float(x) + (float(sx) + 0.5f) / kSub, float(y) + (float(sy) + 0.5f) / kSub};
                    hits += InsidePolygon(poly, p) ? 1 : 0;
                }
            }
            const float coverage = float(hits) / float(kSub * kSub);
            const float dx = (float(x) + 0.5f - half) / half;
            const float dy = (float(y) + 0.5f - half) / half;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float halo = d < 1.0f ? 0.3f * (1.0f - d) * (1.0f - d) : 0.0f;
            // Taking the larger value keeps the star's edge from being brightened by the halo,
            // which stays below 0.3.
            pixels[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = ToByte(std::max(coverage, halo));
        }
    }
    return Texture::Create(size, size, std::move(pixels), "particle-star");
}

const SpritePtr& SoftCircleSprite() {
    // Built on the first call only; later calls return a reference to the same sprite.
    static const SpritePtr s_Sprite =
        Sprite::FromTexture(MakeSoftCircle(kSharedSize), float(kSharedSize), {0.5f, 0.5f}, "particle-soft-circle");
    return s_Sprite;
}

const SpritePtr& StarSprite() {
    static const SpritePtr s_Sprite =
        Sprite::FromTexture(MakeStar(kSharedSize), float(kSharedSize), {0.5f, 0.5f}, "particle-star");
    return s_Sprite;
}

} // namespace engine::ParticleTextures
