// Frame comparison: what changed, whether only looping effects did, and the areas to redraw; and
// a redraw of only those areas giving the same picture as drawing the whole frame.
#include "engine/render/FrameDiff.h"

#include <cstring>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlDrawer.h"

namespace engine {
namespace {

// Builds 64 by 64 frames from lists of coloured boxes and checks how two frames are compared. Some
// tests read the result directly: the flags, the rate and the dirty rectangles. Others paint the
// old frame with a software SDL renderer, redraw just the dirty areas of the new one over it and
// require the same bytes as a full draw. Frame turns the boxes into a sorted DrawList, with Seq or
// list position as the sort sequence.
struct Box {
    float X, Y, W, H;
    Color Tint = Color::White();
    // Nonzero marks the box as a looping effect; Frame copies it to the item's AmbientRate.
    float Ambient = 0.0f;
    /// The draw key's sequence; 0 takes the box's place in the list.
    uint64_t Seq = 0;
    /// The texture coordinate of the right edge.
    float URight = 1.0f;
};

DrawList Frame(const std::vector<Box>& boxes, Color clear = Color::Black()) {
    DrawList list;
    list.Reset(64, 64, clear);
    uint64_t place = 0;
    for (const Box& b : boxes) {
        // Without its own Seq a box is keyed by its index, so an inserted box shifts the keys
        // after it: the header is 1 in {board, header} but 2 once a glow stands between them.
        const uint64_t seq = b.Seq ? b.Seq : place;
        ++place;
        const Vec2 corners[4] = {{b.X, b.Y}, {b.X + b.W, b.Y}, {b.X + b.W, b.Y + b.H}, {b.X, b.Y + b.H}};
        // v runs against y: the edge at Y samples v = 1 and the edge at Y + H samples v = 0.
        const Vec2 uvs[4] = {{0, 1}, {b.URight, 1}, {b.URight, 0}, {0, 0}};
        // The rate is set through the returned item, which has to happen before Sort reorders the
        // list.
        list.AddQuad(nullptr, corners, uvs, b.Tint, {DrawPass::World, 0, 0, seq}).AmbientRate = b.Ambient;
    }
    list.Sort();
    return list;
}

TEST(FrameDiffTest, TellsWhatChangedAndWhere) {
    // glow and dim differ in alpha alone, so a pulse changes the tint while the box stays in
    // place.
    const Color glow{0.2f, 0.9f, 1.0f, 0.5f};
    const Color dim{0.2f, 0.9f, 1.0f, 0.3f};
    const Box board{0, 0, 64, 64, Color{0.1f, 0.1f, 0.3f, 1.0f}};
    const Box brick{8, 8, 16, 8, Color{1, 0, 0, 1}};
    const Box header{0, 56, 64, 8, Color{0.3f, 0.3f, 0.6f, 1.0f}};
    struct Case {
        const char* Name;
        std::vector<Box> Before, After;
        bool Same, AmbientOnly;
        float Rate;
    };
    // AmbientOnly needs a change, and every changed item must be a looping effect. One moved brick
    // beside a pulsing glow therefore turns it off and brings the rate from 15 back to 0, and
    // identical frames report false as well.
    const std::vector<Case> cases = {
        {"identical", {board, brick, header}, {board, brick, header}, true, false, 0.0f},
        {"a glow pulses",
         {board, {30, 30, 8, 8, glow, 15}, header},
         {board, {30, 30, 8, 8, dim, 15}, header},
         false,
         true,
         15.0f},
        {"a glow particle is born", {board, header}, {board, {30, 30, 8, 8, glow, 15}, header}, false, true, 15.0f},
        {"a brick moves",
         {board, brick, header},
         {board, {12, 8, 16, 8, Color{1, 0, 0, 1}}, header},
         false,
         false,
         0.0f},
        {"a glow and a brick change",
         {board, brick, {30, 30, 8, 8, glow, 15}},
         {board, {12, 8, 16, 8, Color{1, 0, 0, 1}}, {30, 30, 8, 8, dim, 15}},
         false,
         false,
         0.0f},
    };
    for (const Case& c : cases) {
        FrameDiff diff;
        DiffFrames(Frame(c.Before), Frame(c.After), diff, true);
        EXPECT_EQ(diff.Same, c.Same) << c.Name;
        EXPECT_EQ(diff.AmbientOnly, c.AmbientOnly) << c.Name;
        EXPECT_EQ(diff.AmbientRate, c.Rate) << c.Name;
        EXPECT_FALSE(diff.Whole) << c.Name;
        EXPECT_EQ(diff.Dirty.empty(), c.Same) << c.Name;
        // Nothing that stayed put is in the areas: the header never is.
        for (const Rect& r : diff.Dirty) {
            // The header covers y 56 to 64, while the changed boxes end at y 38 or lower, so an
            // area reaching past 56 would have taken in something that did not change.
            EXPECT_LE(r.y + r.h, 56.0f) << c.Name;
        }
    }

    FrameDiff diff;
    DiffFrames(Frame({board}), Frame({board}, Color::White()), diff, true);
    EXPECT_TRUE(diff.Whole) << "a new clear colour changes every pixel";
    EXPECT_FALSE(diff.AmbientOnly);
}

// A brick picked up shows a beam under the bricks and a shadow above them: the board and the
// bricks drawn between the two stay out of the areas, and redrawing the areas gives the new frame.
TEST(FrameDiffTest, ItemsShownAndHiddenApartDirtyOnlyTheirOwnPlaces) {
    // Explicit sequences keep each item's key the same in both frames, although the bricks are
    // third in the held list and second in the still one.
    const Box board{0, 0, 64, 64, Color{0.1f, 0.1f, 0.3f, 1.0f}, 0, 10};
    const Box beam{4, 0, 12, 64, Color{1, 1, 1, 0.3f}, 0, 15};
    const Box bricks{20, 8, 40, 16, Color{1, 0, 0, 1}, 0, 20};
    const Box shadow{4, 40, 12, 12, Color{0, 0, 0, 0.5f}, 0, 30};
    const Box header{0, 56, 64, 8, Color{0.3f, 0.3f, 0.6f, 1.0f}, 0, 40};
    const DrawList held = Frame({board, beam, bricks, shadow, header});
    const DrawList still = Frame({board, bricks, header});
    auto* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    auto* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto pixels = [&] {
        // The pitch is the byte length of a row, so this takes the whole surface. A copy is needed
        // because the next draw overwrites the pixels.
        std::vector<uint8_t> out(size_t(surface->pitch) * 64);
        std::memcpy(out.data(), surface->pixels, out.size());
        return out;
    };
    {
        // The block ends the drawer's life before the renderer it draws with is destroyed; the
        // surface under that renderer is freed last.
        SdlDrawer drawer(renderer);
        // Both directions are run: picking up adds the beam and the shadow, dropping removes them,
        // and the places they leave must be repainted too.
        for (const auto& [from, to, name] : {std::tuple{&still, &held, "picked"}, {&held, &still, "dropped"}}) {
            FrameDiff diff;
            DiffFrames(*from, *to, diff, true);
            ASSERT_FALSE(diff.Dirty.empty()) << name;
            for (const Rect& r : diff.Dirty) {
                // Beam and shadow span x 4 to 16 and the bricks start at 20, so an area may be a
                // little wider than its item but must not reach the bricks.
                EXPECT_LE(r.x + r.w, 20.0f) << name << ": the bricks stayed";
            }
            drawer.Draw(*to);
            const auto whole = pixels();
            // Starting from the old frame makes any changed pixel that the areas miss show up as a
            // difference from the full draw.
            drawer.Draw(*from);
            drawer.DrawRegions(*to, diff.Dirty);
            EXPECT_TRUE(pixels() == whole) << name;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST(FrameDiffTest, TellsFramesWhoseItemsOnlyMovedLessThanALimit) {
    const Box board{0, 0, 64, 64, Color{0.1f, 0.1f, 0.3f, 1.0f}};
    const Box brick{8, 8, 16, 8, Color{1, 0, 0, 1}};
    struct Case {
        const char* Name;
        std::vector<Box> After;
        bool Small;
    };
    // The limit is exclusive and holds for position and size alike: 8 to 8.4 passes, 8 to 8.5 does
    // not, and a width grown from 16 to 16.3 passes. Something must have moved, so equal frames
    // give false, and a change of tint, image part, item count or ambient rate rules the frame out
    // however small the move.
    const std::vector<Case> cases = {
        {"unchanged", {board, brick}, false},
        {"moved under the limit", {board, {8.4f, 7.6f, 16, 8, brick.Tint}}, true},
        {"moved by the limit", {board, {8.5f, 8, 16, 8, brick.Tint}}, false},
        {"grown under the limit", {board, {8, 8, 16.3f, 8, brick.Tint}}, true},
        {"a new tint", {board, {8.2f, 8, 16, 8, Color{1, 0, 0, 0.9f}}}, false},
        {"another part of its image", {board, {8.2f, 8, 16, 8, brick.Tint, 0, 0, 0.5f}}, false},
        {"an item more", {board, brick, {30, 30, 2, 2}}, false},
        {"a looping effect moved", {board, {8.2f, 8, 16, 8, brick.Tint, 15}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnlyMovedLessThan(Frame({board, brick}), Frame(c.After), 0.5f), c.Small) << c.Name;
    }
    EXPECT_FALSE(OnlyMovedLessThan(Frame({board, brick}), Frame({board, brick}, Color::White()), 0.5f))
        << "a new clear colour";
}

TEST(FrameDiffTest, DirtyRectanglesMergeWhenTheyTouchAndStayFew) {
    std::vector<Rect> rects;
    AddDirtyRect(rects, {0, 0, 10, 10});
    AddDirtyRect(rects, {40, 40, 10, 10});
    EXPECT_EQ(rects.size(), 2u);
    // It spans 5 to 41 on both axes, overlapping the first rectangle up to 10 and the second from
    // 40, so one call must join all three into 0 to 50.
    AddDirtyRect(rects, {5, 5, 36, 36}); // reaches both
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (Rect{0, 0, 50, 50}));
    AddDirtyRect(rects, {0, 0, 0, 5});
    EXPECT_EQ(rects.size(), 1u) << "empty rectangles are ignored";
    for (int i = 0; i < 12; ++i) {
        // These are 5 wide and start 20 apart, so none touch, and only the limit of 4 can force a
        // merge.
        AddDirtyRect(rects, {100.0f + 20.0f * float(i), 0, 5, 5}, 4);
    }
    EXPECT_LE(rects.size(), 4u) << "past the limit they are merged into one";
    // The merge must still cover the earlier rectangle that began at x 0.
    EXPECT_LE(rects[0].x, 0.0f);
}

// A frame redrawn only where it changed, over the previous frame, equals the frame drawn whole.
TEST(FrameDiffTest, RedrawingTheDirtyAreasGivesTheWholeFrame) {
    auto* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    auto* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto pixels = [&] {
        std::vector<uint8_t> out(size_t(surface->pitch) * 64);
        std::memcpy(out.data(), surface->pixels, out.size());
        return out;
    };
    const Box board{0, 0, 64, 64, Color{0.1f, 0.1f, 0.3f, 1.0f}};
    const Box over{0, 20, 64, 10, Color{1.0f, 1.0f, 1.0f, 0.25f}}; // drawn over the glow, half see-through
    // The glow moves from x 16 to 32 to x 24 to 40 and fades, so both its old and new places need
    // repainting. The band at y 20 to 30 crosses both: within the areas the opaque board has to be
    // drawn again first, or the band would blend over its own earlier result and come out too
    // bright.
    const DrawList before = Frame({board, {16, 16, 16, 16, Color{0, 1, 1, 0.8f}, 15}, over});
    const DrawList after = Frame({board, {24, 18, 16, 16, Color{0, 1, 1, 0.4f}, 15}, over});
    {
        SdlDrawer drawer(renderer);
        drawer.Draw(after);
        const auto whole = pixels();
        drawer.Draw(before);
        FrameDiff diff;
        DiffFrames(before, after, diff, true);
        ASSERT_FALSE(diff.Dirty.empty());
        drawer.DrawRegions(after, diff.Dirty);
        EXPECT_TRUE(pixels() == whole);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace
} // namespace engine
