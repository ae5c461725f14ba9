// The ready-made effects and the generated particle images; shapes and lifetime curves.
#include "engine/particles/ParticlePresets.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/particles/ParticleTextures.h"
#include "tests/engine/particles/ParticleFixture.h"

namespace engine::testing {
namespace {

using ParticlePresetsTest = ParticleFixture;

// Runs each ready-made effect inside the headless engine, and checks the generated images, the
// shape sampling and the lifetime curves by calling them directly. An effect is applied to a bare
// emitter, played, stepped one frame, looked for in the draw list and then run past 3 s, where a
// one-shot must be over and a loop must not. Only this first test needs the fixture's screen,
// layers and camera. The cases sit in tables, and SCOPED_TRACE names the case that failed.
TEST_F(ParticlePresetsTest, OneShotsEndInTimeAndTheGlowKeepsGoing) {
    struct Case {
        const char* Name;
        void (*Apply)(ParticleSystem&, Color);
        bool Loops;
    };
    const Case cases[] = {
        {"explosion", ParticlePresets::Explosion, false},
        {"sparks", ParticlePresets::Sparks, false},
        {"glow", ParticlePresets::Glow, true},
        {"star burst", ParticlePresets::StarBurst, false},
    };
    AddCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GameObject* go = Active().CreateObject(c.Name);
        auto* ps = go->AddComponent<ParticleSystem>();
        // Set before Apply, so a preset that overwrote the sorting would fail the two checks after
        // it.
        ps->Renderer.SortingLayerName = "Brick";
        ps->Renderer.SortingOrder = 3;
        c.Apply(*ps, Color::Hex(0xFF8800));
        EXPECT_EQ(ps->Renderer.SortingLayerName, "Brick") << "presets keep the sorting layer";
        EXPECT_EQ(ps->Renderer.SortingOrder, 3);
        EXPECT_TRUE(ps->Main.PlayOnAwake);

        ps->Play();
        H.Step();
        EXPECT_GT(ps->ParticleCount(), 0);
        bool drawn = false;
        // The emitter's items are recognised by texture alone, and an item without vertices does
        // not count as drawn.
        for (const DrawItem& item : Frame().Items()) {
            drawn = drawn || (item.Tex == ps->Renderer.Sprite->Tex && item.VertexCount > 0);
        }
        EXPECT_TRUE(drawn);

        // The game recycles one-shot effects 3 s after spawning them.
        H.StepSeconds(3.0f);
        EXPECT_EQ(ps->IsAlive(), c.Loops);
        if (c.Loops) {
            EXPECT_GT(ps->ParticleCount(), 0);
            EXPECT_LE(ps->ParticleCount(), ps->Main.MaxParticles);
        }
        Active().Destroy(go);
        // Stepping after Destroy clears the old emitter away, so its items cannot satisfy the
        // texture match of the next preset.
        H.Step();
    }
}

TEST(ParticleTexturesTest, SoftCircleFadesFromCentreToRim) {
    auto tex = ParticleTextures::MakeSoftCircle(32);
    ASSERT_EQ(tex->Width, 32);
    // Pixels are stored row by row with four values each, alpha last: (16, 16) is at (16 * 32 +
    // 16) * 4 + 3 = 2115.
    auto alpha = [&](int x, int y) { return int(tex->Pixels[(size_t(y) * 32 + size_t(x)) * 4 + 3]); };
    EXPECT_GT(alpha(16, 16), 240);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_LE(alpha(0, 16), 2) << "nearly clear at the rim";
    // Stops at x = 30, because x + 1 = 31 is the last column; one step more would read the start
    // of the next row.
    for (int x = 16; x < 31; ++x) {
        EXPECT_GE(alpha(x, 16), alpha(x + 1, 16));
    }
    EXPECT_EQ(tex->Pixels[0], 255) << "white, so the particle colour tints it";
}

// Row 0 is the top. Tips are 72° apart, so straight down (180°) falls midway between those at 144°
// and 216°. Pixel (46, 12) is 14 right and 20 up from the centre, about 35° from the top tip and
// so also in a gap.
TEST(ParticleTexturesTest, StarHasItsTipUpAndGapsBetweenTips) {
    auto tex = ParticleTextures::MakeStar(64);
    auto alpha = [&](int x, int y) { return int(tex->Pixels[(size_t(y) * 64 + size_t(x)) * 4 + 3]); };
    EXPECT_EQ(alpha(32, 32), 255);
    EXPECT_GT(alpha(32, 6), 200) << "the top tip";
    EXPECT_LT(alpha(32, 58), 40) << "no tip points straight down on a five-pointed star";
    // Between the top tip and the next one, well outside the inner radius.
    EXPECT_LT(alpha(46, 12), 40);
    EXPECT_LT(alpha(0, 0), 5);
    EXPECT_EQ(ParticleTextures::MakeStar(0)->Width, 2) << "sizes are clamped";
}

TEST(ParticleShapeTest, SpawnPositionsAndDirectionsStayInsideTheirShape) {
    struct Case {
        const char* Name;
        ParticleShape Shape;
        bool (*Check)(Vec3 position, Vec3 direction);
    };
    auto shape = [](ParticleShapeType type, float radius, bool edge) {
        ParticleShape s;
        s.Type = type;
        s.Radius = radius;
        s.EmitFromEdge = edge;
        s.BoxSize = {2.0f, 1.0f, 0.0f};
        s.ConeAngle = 30.0f;
        return s;
    };
    const Case cases[] = {
        {"point", shape(ParticleShapeType::Point, 1, false),
         [](Vec3 p, Vec3 d) { return p.Length() == 0.0f && std::fabs(d.Length() - 1.0f) < 1e-4f && d.z == 0.0f; }},
        {"disc", shape(ParticleShapeType::Circle, 1, false),
         [](Vec3 p, Vec3 d) { return p.Length() <= 1.0f + 1e-4f && p.z == 0.0f && Dot(p, d) >= -1e-4f; }},
        {"rim", shape(ParticleShapeType::Circle, 1, true),
         [](Vec3 p, Vec3 d) { return std::fabs(p.Length() - 1.0f) < 1e-4f && Dot(p, d) > 0.99f; }},
        {"ball surface", shape(ParticleShapeType::Sphere, 0.5f, true),
         [](Vec3 p, Vec3) { return std::fabs(p.Length() - 0.5f) < 1e-4f; }},
        {"box", shape(ParticleShapeType::Box, 1, false),
         [](Vec3 p, Vec3 d) {
             // BoxSize is the full extent, so 2 x 1 allows 1 and 0.5 on either side of the centre.
             return std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 0.5f && d == Vec3{0, 1, 0};
         }},
        {"cone", shape(ParticleShapeType::Cone, 0.25f, false),
         [](Vec3 p, Vec3 d) {
             // A direction within 30° of straight up has a y of at least cos 30°, about 0.866.
             return std::fabs(p.x) <= 0.25f && p.y == 0.0f && d.y >= std::cos(30.0f * Deg2Rad) - 1e-4f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        detail::ParticleRandom rng;
        // A fixed seed gives the same 500 samples in each run, so a failure can be repeated.
        rng.Seed(9);
        float spreadX = 0.0f;
        for (int i = 0; i < 500; ++i) {
            Vec3 p, d;
            SampleShape(c.Shape, rng, p, d);
            ASSERT_TRUE(c.Check(p, d)) << "sample " << i << ": (" << p.x << ", " << p.y << ", " << p.z << ") dir ("
                                       << d.x << ", " << d.y << ", " << d.z << ")";
            spreadX = std::max(spreadX, std::fabs(d.x));
        }
        if (c.Shape.Type == ParticleShapeType::Cone) {
            // The largest sideways part is sin 30° = 0.5. Without this check a cone that only shot
            // straight up would pass.
            EXPECT_GT(spreadX, 0.4f) << "the cone actually fans out";
        }
    }
}

TEST(ParticleCurvesTest, GradientsAndCurvesInterpolateAndClamp) {
    Gradient g{{{0.0f, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1.0f, Color(0, 0, 1, 0)}}};
    EXPECT_EQ(g.Evaluate(-1.0f), Color(1, 0, 0, 1));
    // 0.25 is halfway between the keys at 0 and 0.5, so red and green are mixed in equal parts.
    // Alpha is interpolated in the same way, as the next line shows.
    EXPECT_EQ(g.Evaluate(0.25f), Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(g.Evaluate(0.75f), Color(0, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(2.0f), Color(0, 0, 1, 0));
    // An empty gradient gives white and an empty curve gives 1, so neither changes what it is
    // multiplied with.
    EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color::White());

    // The keys do not span 0 to 1: before 0.2 the first value holds, after 0.6 the last. At 0.4,
    // halfway, 2 and 0 give 1. NaN falls back to the first value.
    Curve c{{{0.2f, 2.0f}, {0.6f, 0.0f}}};
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.9f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 2.0f);
    EXPECT_FLOAT_EQ(Curve{}.Evaluate(0.5f), 1.0f);
}

} // namespace
} // namespace engine::testing
