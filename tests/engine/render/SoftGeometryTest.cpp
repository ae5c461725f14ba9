// Textured triangles drawn straight into the software surface give SDL_RenderGeometry's pixels.
#include "engine/backends/sdl/SoftGeometry.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/render/SoftSurface.h"

namespace engine {
namespace {

using soft_surface::kH;
using soft_surface::kW;
using soft_surface::Side;

// A list of triangles to draw both ways: each three entries of Indices pick corners from Vertices.
// Unlike a copy's clip, Clip here is set on both renderers, so SDL's own clipped drawing is the
// reference.
struct Case {
    const char* What;
    std::vector<SDL_Vertex> Vertices;
    std::vector<int> Indices;
    bool Clip = false;
};

// Puts the colour last, though SDL_Vertex holds it between position and texture coordinates, so
// that plain white corners can leave it out.
SDL_Vertex V(float x, float y, float u, float v, SDL_Color c = {255, 255, 255, 255}) {
    return {{x, y}, c, {u, v}};
}

// Draws the case both ways and says where the pictures differ.
void ExpectSame(const Case& c) {
    // Both sides start from the same patterned surface and texture, so any difference comes from
    // the drawing.
    Side sdl, direct;
    ASSERT_TRUE(sdl.Texture && direct.Texture);
    const SDL_Rect clip{10, 7, 30, 25};
    if (c.Clip) {
        SDL_RenderSetClipRect(sdl.Renderer, &clip);
        SDL_RenderSetClipRect(direct.Renderer, &clip);
    }
    SDL_RenderGeometry(sdl.Renderer, sdl.Texture, c.Vertices.data(), int(c.Vertices.size()), c.Indices.data(),
                       int(c.Indices.size()));
    // There is no fallback to SDL here: a refusal fails the case, even one where nothing is to be
    // drawn.
    ASSERT_TRUE(DrawSoftwareGeometry(direct.Renderer, direct.Surface, direct.Texture, c.Vertices, c.Indices)) << c.What;
    const std::vector<uint8_t> want = sdl.Pixels(), got = direct.Pixels();
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != got[i]) {
            // Four bytes make a pixel and kW pixels a row, with no padding between rows. Byte 518
            // is pixel 129, which is x 1, y 2, channel 2.
            const size_t pixel = i / 4;
            ADD_FAILURE() << c.What << ": pixel " << pixel % kW << "," << pixel / kW << " channel " << i % 4 << " is "
                          << int(got[i]) << ", SDL draws " << int(want[i]);
            return;
        }
    }
}

TEST(SoftGeometryTest, DrawsTheSamePixelsAsSdl) {
    const SDL_Color glow{61, 242, 255, 92}, red{255, 0, 0, 255}, half{255, 255, 255, 128};
    // The rectangle between two triangles uses indices 3 to 6 for two triangles that together
    // cover x 30 to 50 and y 10 to 30, so a rectangle must be found in the middle of a list and
    // drawn in its turn. The flat triangle has all corners at y 5 and so no area. SDL rejects the
    // u of 1.5, so that surface must keep its pattern.
    const std::vector<Case> cases = {
        {"a rotated quad, tinted and see-through",
         {V(20, 3, 0, 0, glow), V(45, 12, 1, 0, glow), V(36, 40, 1, 1, glow), V(11, 30, 0, 1, glow)},
         {0, 1, 2, 0, 2, 3}},
        {"the same turned the other way round",
         {V(20, 3, 0, 0, glow), V(45, 12, 1, 0, glow), V(36, 40, 1, 1, glow), V(11, 30, 0, 1, glow)},
         {0, 2, 1, 0, 3, 2}},
        {"clipped", {V(2, 2, 0, 0), V(60, 5, 1, 0), V(30, 46, 0.5f, 1)}, {0, 1, 2}, true},
        {"partly off the surface",
         {V(-20, -10, 0, 0, half), V(80, 4, 1, 0.2f, half), V(5, 70, 0.3f, 1, half)},
         {0, 1, 2}},
        {"colours that differ at the corners",
         {V(4, 40, 0, 1, red), V(50, 44, 1, 1, glow), V(28, 2, 0.5f, 0, half)},
         {0, 1, 2}},
        {"fractional corners",
         {V(3.7f, 5.2f, 0.1f, 0.05f), V(40.5f, 9.9f, 0.93f, 0.4f), V(17.25f, 33.6f, 0.4f, 0.97f)},
         {0, 1, 2}},
        {"an axis-aligned rectangle, which SDL copies instead",
         {V(8, 8, 0, 0, glow), V(40, 8, 1, 0, glow), V(40, 30, 1, 1, glow), V(8, 30, 0, 1, glow)},
         {0, 1, 2, 0, 2, 3}},
        {"a rectangle mirrored", {V(8, 8, 1, 0), V(40, 8, 0, 0), V(40, 30, 0, 1), V(8, 30, 1, 1)}, {0, 1, 2, 0, 2, 3}},
        {"a rectangle between two triangles",
         {V(1, 1, 0, 0), V(20, 3, 1, 0), V(5, 20, 0, 1), V(30, 10, 0, 0), V(50, 10, 1, 0), V(50, 30, 1, 1),
          V(30, 30, 0, 1), V(40, 35, 0.2f, 0.3f), V(60, 47, 0.9f, 0.8f), V(33, 46, 0.1f, 1)},
         {0, 1, 2, 3, 4, 5, 3, 5, 6, 7, 8, 9}},
        {"a flat triangle", {V(5, 5, 0, 0), V(25, 5, 1, 0), V(45, 5, 1, 1)}, {0, 1, 2}},
        {"texture coordinates out of range: nothing", {V(5, 5, 0, 0), V(25, 5, 1.5f, 0), V(15, 30, 1, 1)}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        ExpectSame(c);
    }
}

TEST(SoftGeometryTest, RandomTrianglesDrawTheSamePixelsAsSdl) {
    // Fixed, so that a given build repeats the same rounds and a failing one can be run again.
    const unsigned seed = 20260304;
    std::mt19937 random(seed);
    // Corners fall up to 16 pixels outside each edge, while the texture coordinates stay within 0
    // to 1, the range SDL accepts.
    std::uniform_real_distribution<float> x(-16.0f, float(kW) + 16.0f), y(-16.0f, float(kH) + 16.0f), uv(0.0f, 1.0f);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 3);
    for (int round = 0; round < 60; ++round) {
        Case c{"random", {}, {}, coin(random) == 0};
        // The coin gives 0 to 3, so a round has one to four triangles, which may overlap and then
        // must blend in list order.
        const int triangles = 1 + coin(random);
        for (int t = 0; t < triangles; ++t) {
            // One colour serves all three corners of a triangle; corners of differing colours are
            // covered by the fixed cases.
            SDL_Color col{Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random))};
            if (coin(random) == 0) {
                col = {255, 255, 255, 255};
            }
            for (int k = 0; k < 3; ++k) {
                c.Vertices.push_back(V(x(random), y(random), uv(random), uv(random), col));
                // Corners are not shared, so each index is that of the vertex just added: the
                // second triangle gets 3, 4, 5.
                c.Indices.push_back(int(c.Vertices.size()) - 1);
            }
        }
        // Set before the call so that a failure inside the helper names its round.
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
        ExpectSame(c);
    }
}

// Each unsupported state is undone before the next is tried, so every refusal has one cause.
TEST(SoftGeometryTest, LeavesToSdlWhatItDoesNotCover) {
    Side side;
    ASSERT_TRUE(side.Texture);
    const std::vector<SDL_Vertex> v = {V(1, 1, 0, 0), V(20, 3, 1, 0), V(5, 20, 0, 1)};
    const std::vector<int> k = {0, 1, 2};
    SDL_SetTextureBlendMode(side.Texture, SDL_BLENDMODE_ADD);
    EXPECT_FALSE(DrawSoftwareGeometry(side.Renderer, side.Surface, side.Texture, v, k)) << "another blend";
    SDL_SetTextureBlendMode(side.Texture, SDL_BLENDMODE_BLEND);
    SDL_RenderSetScale(side.Renderer, 2.0f, 2.0f);
    EXPECT_FALSE(DrawSoftwareGeometry(side.Renderer, side.Surface, side.Texture, v, k)) << "a render scale";
    SDL_RenderSetScale(side.Renderer, 1.0f, 1.0f);
    // Two indices do not make a whole triangle, although the vertices are valid.
    const std::vector<int> two = {0, 1};
    EXPECT_FALSE(DrawSoftwareGeometry(side.Renderer, side.Surface, side.Texture, v, two)) << "not triangles";
    EXPECT_FALSE(DrawSoftwareGeometry(side.Renderer, side.Surface, nullptr, v, k)) << "no texture";
    // The control: the same triangle is accepted once blend mode and scale are restored.
    EXPECT_TRUE(DrawSoftwareGeometry(side.Renderer, side.Surface, side.Texture, v, k));
}

} // namespace
} // namespace engine
