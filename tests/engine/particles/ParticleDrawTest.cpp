// What the particles put in the frame: one mesh per system at the projected positions, colour and
// size over lifetime, sprite proportions and rotation, and the place among the sprites.
#include <vector>

#include <gtest/gtest.h>

#include "engine/particles/ParticleTextures.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/particles/ParticleFixture.h"

namespace engine::testing {
namespace {

// The tests play small bursts through the shared fixture, step the engine and inspect the draw
// items of the resulting frame. Items are picked out by texture, and their vertices are reduced to
// screen bounds that can be compared in pixels, at 50 pixels per unit. The frame shows the last
// step, so a change to a system is visible only after another H.Step, and items are looked up
// again after it. Most checks need a camera, which each test adds itself.
class ParticleDrawTest : public ParticleFixture {
protected:
    /// The frame's items drawn with this texture.
    std::vector<const DrawItem*> ItemsWith(const TexturePtr& tex) {
        // The pointers refer to entries of the frame's own item list, so they are for use before
        // the next step.
        std::vector<const DrawItem*> out;
        for (const DrawItem& item : Frame().Items()) {
            if (item.Tex == tex) {
                out.push_back(&item);
            }
        }
        return out;
    }

    /// Screen bounds of the i-th quad of an item.
    Rect QuadBounds(const DrawItem& item, size_t quad) {
        // Each quad takes four consecutive vertices: quad 2 reads vertices 8 to 11, so the index
        // must stay below VertexCount / 4. Bounds don't depend on the order of the corners.
        auto v = Frame().Vertices(item);
        const Vec2 corners[4] = {v[quad * 4].Position, v[quad * 4 + 1].Position, v[quad * 4 + 2].Position,
                                 v[quad * 4 + 3].Position};
        return BoundsOf(corners);
    }

    // Finds systems left with their default sprite; a test that sets Renderer.Sprite has to search
    // for its own texture.
    const TexturePtr& Circle() { return ParticleTextures::SoftCircleSprite()->Tex; }
};

TEST_F(ParticleDrawTest, LiveParticlesDrawAsOneMeshAndNothingAfterClear) {
    AddCamera();
    ParticleSystem* ps = AddBurst("fx", 3, 5.0f, {1.0f, 0.5f, 0.0f});
    ps->Play();
    H.Step();

    auto items = ItemsWith(Circle());
    ASSERT_EQ(items.size(), 1u) << "one mesh per system";
    const DrawItem& item = *items[0];
    EXPECT_EQ(item.Key.Pass, DrawPass::World);
    // Three particles give 3 * 4 = 12 vertices and 3 * 6 = 18 indices. This one is an ASSERT
    // because the loop below reads all twelve.
    ASSERT_EQ(item.VertexCount, 12u);
    EXPECT_EQ(item.IndexCount, 18u);
    for (size_t q = 0; q < 3; ++q) {
        // (1, 0.5) is pixel (150, 75); 0.2 units are 10 pixels.
        const Rect b = QuadBounds(item, q);
        EXPECT_NEAR(b.Center().x, 150.0f, 1e-3f);
        EXPECT_NEAR(b.Center().y, 75.0f, 1e-3f);
        EXPECT_NEAR(b.w, 10.0f, 1e-3f);
        EXPECT_NEAR(b.h, 10.0f, 1e-3f);
    }

    ps->Clear();
    H.Step();
    EXPECT_TRUE(ItemsWith(Circle()).empty());
}

TEST_F(ParticleDrawTest, NothingIsDrawnWithoutACameraOrOffScreen) {
    ParticleSystem* ps = AddBurst("fx", 3, 5.0f);
    ps->Play();
    H.Step();
    // Shows that the particles exist, so the empty result below comes from the missing camera and
    // not from a burst that never started.
    ASSERT_EQ(ps->ParticleCount(), 3);
    EXPECT_TRUE(ItemsWith(Circle()).empty());

    AddCamera();
    ps->GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    H.Step();
    EXPECT_TRUE(ItemsWith(Circle()).empty()) << "x = 5 is outside the view -2..2";
    // Play isn't called again: the same particles come back into view with their system, so going
    // undrawn did not end them.
    ps->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    H.Step();
    EXPECT_EQ(ItemsWith(Circle()).size(), 1u);
}

TEST_F(ParticleDrawTest, ColourAndSizeFollowTheirLifetimeCurves) {
    AddCamera();
    ParticleSystem* ps = AddBurst("fx", 1, 1.0f);
    ps->Main.StartColor = Color(1.0f, 0.5f, 0.0f, 1.0f);
    // Halfway through, the fade gives alpha 0.5 and leaves red and green to the start colour,
    // because the two colours are multiplied.
    ps->ColorOverLifetime = Gradient::Fade(Color::White(), Color(1, 1, 1, 0));
    ps->SizeOverLifetime = Curve::Linear(1.0f, 0.5f);
    ps->Play();
    H.Step(30); // half its life

    auto items = ItemsWith(Circle());
    ASSERT_EQ(items.size(), 1u);
    const DrawVertex& v = Frame().Vertices(*items[0])[0];
    EXPECT_NEAR(v.Col.r, 1.0f, 1e-4f);
    EXPECT_NEAR(v.Col.g, 0.5f, 1e-4f);
    // The tolerance leaves room for an age one frame off, which shifts alpha by about 1/60, or
    // 0.017.
    EXPECT_NEAR(v.Col.a, 0.5f, 0.02f);
    // 0.2 units at three quarters of their size: 7.5 pixels.
    EXPECT_NEAR(QuadBounds(*items[0], 0).w, 7.5f, 0.1f);
}

TEST_F(ParticleDrawTest, QuadsKeepTheSpriteProportionsAndTurnWithTheParticle) {
    AddCamera();
    // A sprite twice as wide as it is tall.
    auto tex = Texture::Create(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255), "bar");
    // At 8 pixels per unit the sprite itself is 1 by 0.5 units. StartSize sets the width, and the
    // height follows as 0.4 * 4 / 8 = 0.2.
    auto sprite = Sprite::FromTexture(tex, 8.0f);
    struct Case {
        float Rotation;
        float Width;
        float Height;
    };
    // 0.4 units wide (20 pixels), 0.2 tall (10 pixels); a quarter turn swaps them.
    for (const Case& c : {Case{0.0f, 20.0f, 10.0f}, Case{90.0f, 10.0f, 20.0f}}) {
        SCOPED_TRACE(c.Rotation);
        ParticleSystem* ps = AddBurst("fx", 1, 5.0f);
        ps->Renderer.Sprite = sprite;
        ps->Main.StartSize = 0.4f;
        ps->Main.StartRotation = c.Rotation;
        ps->Play();
        H.Step();
        auto items = ItemsWith(tex);
        ASSERT_EQ(items.size(), 1u);
        const Rect b = QuadBounds(*items[0], 0);
        EXPECT_NEAR(b.w, c.Width, 1e-3f);
        EXPECT_NEAR(b.h, c.Height, 1e-3f);
        // Both cases draw with the same texture, so the first system must be gone before the next
        // case expects exactly one item. The step after this brings a frame without it.
        Active().Destroy(&ps->Object());
        H.Step();
    }
}

TEST_F(ParticleDrawTest, SortsWithTheSpritesByLayerAndOrder) {
    AddCamera();
    auto white = Texture::Create(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255), "white");
    auto square = Sprite::FromTexture(white, 4.0f);
    auto addSprite = [&](const char* name, const char* layer, int order, Color tint) {
        auto* r = Active().CreateObject(name)->AddComponent<SpriteRenderer>();
        r->Sprite = square;
        r->SortingLayerName = layer;
        r->SortingOrder = order;
        r->Tint = tint;
    };
    // The objects are created out of drawing order, and the order numbers contradict the layers:
    // by SortingOrder alone "ui" at -10 would come first and "back" at 50 last. The expected
    // result holds only if the layer is compared first, Default before Brick before UI, and the
    // order number within a layer.
    addSprite("ui", "UI", -10, Color(0, 0, 1));
    addSprite("over", "Brick", 1, Color(0, 1, 0));
    ParticleSystem* ps = AddBurst("fx", 2, 5.0f);
    ps->Renderer.SortingLayerName = "Brick";
    ps->Renderer.SortingOrder = 0;
    addSprite("under", "Brick", -1, Color(1, 0, 0));
    addSprite("back", "Default", 50, Color(1, 1, 0));
    ps->Play();
    H.Step();

    std::vector<std::string> order;
    for (const DrawItem& item : Frame().Items()) {
        // The sprites share one white texture, so they are told apart by tint, while the particles
        // are known by their texture. Two particles still give one entry, since a system is one
        // mesh.
        if (item.Tex == Circle()) {
            order.push_back("particles");
        } else if (item.Tint == Color(0, 0, 1)) {
            order.push_back("ui");
        } else if (item.Tint == Color(0, 1, 0)) {
            order.push_back("over");
        } else if (item.Tint == Color(1, 0, 0)) {
            order.push_back("under");
        } else if (item.Tint == Color(1, 1, 0)) {
            order.push_back("back");
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"back", "under", "particles", "over", "ui"}));
}

} // namespace
} // namespace engine::testing
