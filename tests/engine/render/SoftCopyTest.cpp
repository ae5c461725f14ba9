// Texture copies drawn straight into the software surface give SDL_RenderCopyF's pixels.
#include "engine/backends/sdl/SoftCopy.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/render/SoftSurface.h"
#include "tests/support/engine/AllocationCounter.h"

namespace engine {
namespace {

using soft_surface::kH;
using soft_surface::kW;
using soft_surface::Side;

// One copy to draw both ways. Mod becomes the texture's colour and alpha modulation, and a case
// that stops after Dst gets 255 in each channel, which changes nothing. Clip selects the fixed
// rectangle in ExpectSame.
struct Case {
    std::string What;
    SDL_Rect Src;
    SDL_FRect Dst;
    SDL_Color Mod{255, 255, 255, 255};
    bool Clip = false;
};

// Draws the case both ways, twice over on one scratch and over a queued fill, and says where the
// pictures differ. With a clip SDL's copy is drawn whole, then kept only within the clip: a copy
// drawn clip by clip must make the same picture as the copy drawn at once.
void ExpectSame(const Case& c, SoftCopyScratch& scratch) {
    // The third side gets the fill but no copy, so it supplies the pixels expected outside the
    // clip.
    Side sdl, direct, before;
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next case.
    ASSERT_TRUE(sdl.Texture && direct.Texture);
    const SDL_Rect clip{10, 7, 30, 25};
    const SDL_Rect under{0, 10, kW, 20};
    for (Side* side : {&sdl, &direct, &before}) {
        SDL_SetRenderDrawBlendMode(side->Renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(side->Renderer, 20, 200, 90, 160);
        // The fill may still sit in the renderer's queue when the direct copy writes to the
        // surface. It has to land first: drawn later, it would blend over the copy in rows 10 to
        // 29.
        SDL_RenderFillRect(side->Renderer, &under);
        SDL_SetTextureScaleMode(side->Texture, SDL_ScaleModeLinear);
        SDL_SetTextureColorMod(side->Texture, c.Mod.r, c.Mod.g, c.Mod.b);
        SDL_SetTextureAlphaMod(side->Texture, c.Mod.a);
    }
    // Set only after the fill, so that the fill covers the full band on each side. Clipped, it
    // would leave this surface different from the untouched one outside the rectangle.
    if (c.Clip) {
        SDL_RenderSetClipRect(direct.Renderer, &clip);
    }
    // The second pass blends over the result of the first and meets a scratch that is already
    // filled.
    for (int pass = 0; pass < 2; ++pass) {
        SDL_RenderCopyF(sdl.Renderer, sdl.Texture, &c.Src, &c.Dst);
        // What it leaves to SDL the caller copies through SDL, as the drawer does.
        if (!DrawSoftwareCopy(direct.Renderer, direct.Surface, direct.Texture, c.Src, c.Dst, scratch)) {
            // This relies on a refused copy having drawn nothing, since a partial one would be
            // blended twice. The clip set above holds here too.
            SDL_RenderCopyF(direct.Renderer, direct.Texture, &c.Src, &c.Dst);
        }
    }
    const std::vector<uint8_t> drawn = sdl.Pixels(), got = direct.Pixels(), untouched = before.Pixels();
    for (size_t i = 0; i < drawn.size(); ++i) {
        // This takes rows to be exactly kW * 4 = 256 bytes apart. Byte 1000 is pixel 250, which is
        // x 58, y 3, channel 0.
        const int x = int(i / 4) % kW, y = int(i / 4) / kW;
        // The right and bottom edges are exclusive: the clip keeps x 10 to 39 and y 7 to 31.
        const bool kept = !c.Clip || (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h);
        const uint8_t want = kept ? drawn[i] : untouched[i];
        if (want != got[i]) {
            ADD_FAILURE() << c.What << ": pixel " << x << "," << y << " channel " << i % 4 << " is " << int(got[i])
                          << ", SDL draws " << int(want);
            // One wrong pixel is enough to report; a shifted picture would otherwise print
            // thousands of failures.
            return;
        }
    }
}

TEST(SoftCopyTest, DrawsTheSamePixelsAsSdl) {
    // The three separate the ways of modulating: glow changes colour and alpha, faded alpha alone,
    // tinted colour alone.
    const SDL_Color glow{61, 242, 255, 92}, faded{255, 255, 255, 140}, tinted{200, 90, 30, 255};
    const SDL_Rect all{0, 0, 16, 8};
    // The rows that draw nothing still compare whole surfaces, so a stray pixel fails them. The
    // source {10, 4, 12, 9} reaches column 22 and row 13 of a 16 x 8 texture, so the part outside
    // must be dealt with as SDL does.
    const std::vector<Case> cases = {
        {"shrunk a little, at a fractional place", all, {3.4f, 5.7f, 13.45f, 6.73f}},
        {"grown", all, {2, 3, 57, 41}},
        {"grown, tinted and see-through", all, {2, 3, 57, 41}, glow},
        {"faded only", all, {5, 4, 27.9f, 19.2f}, faded},
        {"tinted only", all, {5, 4, 27.9f, 19.2f}, tinted},
        {"clipped", all, {4.5f, 2.25f, 51.3f, 38.8f}, {}, true},
        {"clipped and tinted", all, {4.5f, 2.25f, 51.3f, 38.8f}, glow, true},
        {"past the surface's edges", all, {-9.5f, -6.2f, 60, 30}},
        {"past the surface's edges, clipped and faded", all, {30, 20, 50, 40}, faded, true},
        {"unscaled", all, {7, 9, 16, 8}},
        {"unscaled, clipped and tinted", all, {3.9f, 3, 16, 8}, glow, true},
        {"part of the texture", {3, 2, 9, 5}, {6, 6, 31, 17}},
        {"texels asked beyond the texture", {10, 4, 12, 9}, {1, 1, 40, 30}},
        {"one texel stretched", {5, 3, 1, 1}, {8, 8, 9, 7}},
        {"one column and one row", {2, 0, 1, 8}, {40, 2, 6, 44}},
        {"shrunk to a pixel", all, {12, 12, 1.6f, 1.2f}},
        {"nothing: off the surface", all, {70, 60, 10, 10}},
        {"nothing: less than a pixel wide", all, {10, 10, 0.6f, 20}},
        {"nothing: no texel", {20, 20, 4, 4}, {5, 5, 10, 10}},
    };
    // Shared by cases of different sizes, so anything left from a larger copy would show in a
    // smaller one.
    SoftCopyScratch scratch;
    for (const Case& c : cases) {
        ExpectSame(c, scratch);
    }
}

TEST(SoftCopyTest, RandomCopiesDrawTheSamePixelsAsSdl) {
    const unsigned seed = 20260304;
    std::mt19937 random(seed);
    // Starts down to -20 and sizes up to 70 let a copy overhang any edge of the 64 x 48 surface,
    // and a size under 1 can cover less than a pixel.
    std::uniform_real_distribution<float> x(-20.0f, float(kW)), y(-20.0f, float(kH)), size(0.5f, 70.0f);
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 3), texelX(0, 15), texelY(0, 7);
    SoftCopyScratch scratch;
    for (int round = 0; round < 80; ++round) {
        // Values in braces are evaluated left to right, so the draws from the generator keep their
        // order. One round in four is clipped.
        Case c{"random", {}, {x(random), y(random), size(random), size(random)}, {}, coin(random) == 0};
        c.Src.x = texelX(random);
        c.Src.y = texelY(random);
        // The source may run past the texture: x 12 with width 10 ends at column 22 of 16.
        c.Src.w = 1 + texelX(random);
        c.Src.h = 1 + texelY(random);
        if (coin(random) != 0) {
            c.Mod = {Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random)), Uint8(byte(random))};
        }
        SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round);
        ExpectSame(c, scratch);
    }
}

TEST(SoftCopyTest, CopiesOnAKeptScratchAllocateNothing) {
    Side side;
    ASSERT_TRUE(side.Texture);
    SoftCopyScratch scratch;
    const SDL_Rect src{0, 0, 16, 8};
    const SDL_FRect wide{1.5f, 2.5f, 60.2f, 30.7f}, narrow{4.2f, 6.1f, 21.3f, 9.9f};
    SDL_SetTextureScaleMode(side.Texture, SDL_ScaleModeLinear);
    // The larger copy goes first, outside the count, so that the scratch has grown to its full
    // need before counting begins.
    ASSERT_TRUE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, wide, scratch));
    // Held in an optional so that counting can be ended by hand before the expectation runs,
    // keeping the test framework's own allocations out of it.
    std::optional<testing::AllocationScope> counting;
    counting.emplace();
    for (int i = 0; i < 10; ++i) {
        DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, i % 2 ? wide : narrow, scratch);
    }
    const long allocations = counting->Count();
    counting.reset();
    EXPECT_EQ(allocations, 0);
}

// Each refusal has a single cause: a setting is changed, tested and put back before the next one.
TEST(SoftCopyTest, LeavesToSdlWhatItDoesNotCover) {
    Side side;
    ASSERT_TRUE(side.Texture);
    SoftCopyScratch scratch;
    const SDL_Rect src{0, 0, 16, 8};
    const SDL_FRect dst{2, 2, 20, 10};
    SDL_SetTextureScaleMode(side.Texture, SDL_ScaleModeNearest);
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, dst, scratch)) << "nearest";
    SDL_SetTextureScaleMode(side.Texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(side.Texture, SDL_BLENDMODE_ADD);
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, dst, scratch)) << "another blend";
    SDL_SetTextureBlendMode(side.Texture, SDL_BLENDMODE_BLEND);
    SDL_RenderSetScale(side.Renderer, 2.0f, 2.0f);
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, dst, scratch)) << "a render scale";
    SDL_RenderSetScale(side.Renderer, 1.0f, 1.0f);
    const SDL_FRect huge{0, 0, 40000, 10};
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, huge, scratch)) << "too large";
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, nullptr, src, dst, scratch)) << "no texture";
    // The whole parts of 16.2 x 8.9 equal the 16 x 8 source, so this counts as unscaled despite
    // the fractions.
    const SDL_FRect same{3.5f, 4.5f, 16.2f, 8.9f};
    EXPECT_FALSE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, same, scratch)) << "unscaled";
    EXPECT_TRUE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, dst, scratch)) << "scaled";
    // The same rectangle is accepted once the alpha is modulated, so the refusal above depends on
    // the modulation as well as the size.
    SDL_SetTextureAlphaMod(side.Texture, 200);
    EXPECT_TRUE(DrawSoftwareCopy(side.Renderer, side.Surface, side.Texture, src, same, scratch)) << "unscaled, faded";
}

} // namespace
} // namespace engine
