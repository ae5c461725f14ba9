// Frame building: draw order, what is left out, sprite geometry through the camera, masks and sources.
#include "engine/render/RenderSystem.h"

#include <functional>
#include <map>
#include <memory>

#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

using RenderSystemTest = RenderFixture;

// Items are told apart by the red channel of their tint.
std::vector<int> OrderOfTints(const DrawList& list) {
    std::vector<int> out;
    for (const DrawItem& item : list.Items()) {
        // Rounding is needed because n / 10 is not exact in a float: a plain cast could turn a
        // product just under 3 into 2.
        out.push_back(int(std::lround(item.Tint.r * 10.0f)));
    }
    return out;
}

// Makes the tint that OrderOfTints reads back: Tag(3) has red 0.3, which returns as 3. Alpha stays
// at 1 because a sprite with zero alpha is left out of the frame.
Color Tag(int n) {
    return {float(n) / 10.0f, 0.0f, 0.0f, 1.0f};
}

// The fixture lists the layers as Default, Brick, UI, and the layer outweighs the order: "ui" at
// -50 still comes last and "brick" at -3 follows Default sprites at 5. Within Default, -1 comes
// first, then the three sprites at 5 in the order they were created.
TEST_F(RenderSystemTest, OrdersByLayerThenOrderThenCreation) {
    AddCamera();
    AddSprite("ui", {}, Tag(1), "UI", -50);
    AddSprite("late-equal", {}, Tag(2), "Default", 5);
    AddSprite("brick", {}, Tag(3), "Brick", -3);
    AddSprite("low", {}, Tag(4), "Default", -1);
    AddSprite("unknown-layer", {}, Tag(5), "NoSuchLayer", 5); // counts as Default
    AddSprite("later-equal", {}, Tag(6), "Default", 5);
    H.Step();
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{4, 2, 5, 6, 3, 1}));

    // Changing an order moves the sprite on the next frame; creation order still breaks ties.
    Active().FindRoot("ui")->GetComponent<SpriteRenderer>()->SortingLayerName = "Default";
    // "ui" now leads Default with its -50. "low" joins the sprites at 5 and lands between 2 and 5,
    // where its creation places it, not at the end as the latest change.
    Active().FindRoot("low")->GetComponent<SpriteRenderer>()->SortingOrder = 5;
    H.Step();
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{1, 2, 4, 5, 6, 3}));
}

TEST_F(RenderSystemTest, ChildrenAndClonesDrawOverEarlierObjectsOfTheSameOrder) {
    AddCamera();
    SpriteRenderer* parent = AddSprite("parent", {}, Tag(1));
    AddSprite("child", {}, Tag(2), "Default", 0, {}, &parent->GetTransform());
    AddSprite("other", {}, Tag(3));
    // The clone brings a copy of the child along. Both copies keep their tints and count as
    // created after "other", hence the second 1, 2 at the end.
    Active().Clone(parent->Object());
    H.Step();
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{1, 2, 3, 1, 2}));
}

// Every row gets a fresh victim, shows that it is drawn, applies one change and expects an empty
// frame.
TEST_F(RenderSystemTest, LeavesOutWhatCannotBeSeen) {
    struct Case {
        const char* Name;
        std::function<void(SpriteRenderer&)> Change;
    };
    const std::vector<Case> cases = {
        {"renderer disabled", [](SpriteRenderer& r) { r.Enabled = false; }},
        {"object inactive", [](SpriteRenderer& r) { r.Object().SetActive(false); }},
        {"parent inactive",
         [this](SpriteRenderer& r) {
             // The victim itself stays enabled and active here; being under an inactive parent is
             // enough to hide it.
             GameObject* p = Active().CreateObject("parent");
             r.GetTransform().SetParent(&p->GetTransform());
             p->SetActive(false);
         }},
        {"zero alpha", [](SpriteRenderer& r) { r.Tint.a = 0.0f; }},
        {"NaN alpha", [](SpriteRenderer& r) { r.Tint.a = std::nanf(""); }},
        {"no sprite", [](SpriteRenderer& r) { r.Sprite = nullptr; }},
        {"sprite without texture",
         [](SpriteRenderer& r) {
             // The sprite is copied before its texture is taken away. m_Square is shared through
             // the fixture, and later rows need it whole.
             auto s = std::make_shared<Sprite>(*r.Sprite);
             s->Tex = nullptr;
             r.Sprite = s;
         }},
        {"left of the view",
         [](SpriteRenderer& r) {
             // The square reaches half a unit to each side, so its right edge is at -2.1, just
             // past the view's left edge at -2.
             r.GetTransform().SetPosition({-2.6f, 0, 0});
         }},
        {"above the view",
         [](SpriteRenderer& r) {
             // The lower edge is at 1.6 - 0.5 = 1.1, just above the view's top at 1.
             r.GetTransform().SetPosition({0, 1.6f, 0});
         }},
        {"zero scale",
         [](SpriteRenderer& r) {
             r.GetTransform().SetLocalScale({0, 0, 1});
         }},
        {"destroyed", [this](SpriteRenderer& r) { Active().Destroy(&r.Object()); }},
    };
    AddCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SpriteRenderer* r = AddSprite("victim", {}, Color::White());
        H.Step();
        // Without this check a victim that was never visible would pass the row for the wrong
        // reason.
        ASSERT_EQ(Frame().Items().size(), 1u);
        c.Change(*r);
        // Destroy only marks the object, so r may still be read here. The next step frees it,
        // after which r must not be touched; that is why the two branches differ.
        if (!r->Object().IsDestroyed()) {
            H.Step();
            EXPECT_TRUE(Frame().Items().empty());
            Active().Destroy(&r->Object());
        } else {
            H.Step(); // frees the object
            EXPECT_TRUE(Frame().Items().empty());
        }
        // Lets the destroyed victim go before the next row, which expects exactly one item.
        H.Step();
    }
}

TEST_F(RenderSystemTest, WithoutCameraOnlyTheClearColourAndOverlaysRemain) {
    AddSprite("s", {}, Color::White());
    int overlayCalls = 0;
    Render().AddDrawSource([&](DrawList& list, const RenderView& view) {
        // The source runs again in the later steps, and by the last one a main camera exists. The
        // null check therefore holds for the first call alone.
        if (++overlayCalls == 1) {
            EXPECT_EQ(view.Cam, nullptr);
        }
        Vec2 c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        // There is no texture to sample, so the corners also serve as texture coordinates.
        list.AddQuad(nullptr, c, c, Color::White(), {DrawPass::Overlay, 0, 0, 0});
    });
    H.Step();
    ASSERT_EQ(overlayCalls, 1);
    ASSERT_EQ(Frame().Items().size(), 1u);
    EXPECT_EQ(Frame().Items()[0].Key.Pass, DrawPass::Overlay);
    EXPECT_EQ(Frame().ClearColor(), Color::Black());

    // A camera that is not tagged as the main one does not count either.
    Camera* cam = AddCamera();
    cam->Object().SetTag("Untagged");
    H.Step();
    EXPECT_EQ(Frame().Items().size(), 1u);
    cam->Object().SetTag("MainCamera");
    cam->Background = Color::Hex(0x336699);
    H.Step();
    // The overlay plus the sprite, which had been in the scene all along and lacked only a main
    // camera.
    EXPECT_EQ(Frame().Items().size(), 2u);
    EXPECT_EQ(Frame().ClearColor(), Color::Hex(0x336699));
}

TEST_F(RenderSystemTest, DrawsTheSpritesOfBothLiveScenesAndNoneOfASceneBeingBuilt) {
    // The camera may live in the persistent scene; the active scene's sprites still show.
    Camera* cam = AddCamera();
    Active().MoveRootTo(&cam->Object(), H.GetEngine().PersistentScene());
    AddSprite("active", {}, Color::White());
    SpriteRenderer* kept = AddSprite("kept", {0.5f, 0, 0}, Color(1, 0, 0));
    Active().MoveRootTo(&kept->Object(), H.GetEngine().PersistentScene());
    // This scene is owned by the test and never handed to the engine, so its sprite must not reach
    // the frame. The two items expected below are "active" and "kept".
    auto building = std::make_unique<Scene>("building");
    GameObject* later = building->CreateObject("later");
    later->AddComponent<SpriteRenderer>()->Sprite = m_Square;
    H.Step();
    EXPECT_EQ(Camera::Main(), cam);
    EXPECT_EQ(Frame().Items().size(), 2u) << "the scene being built is not drawn";

    // Sprites added to a live scene after frames were drawn show from the next frame on, and
    // disappear with an inactive parent.
    GameObject* parent = Active().CreateObject("parent");
    AddSprite("child", {-0.5f, 0, 0}, Color::White(), "Default", 0, {}, &parent->GetTransform());
    H.Step();
    EXPECT_EQ(Frame().Items().size(), 3u);
    // Only the parent is switched; the child's own state stays as it is. The count goes from 3 to
    // 2 and back to 3.
    parent->SetActive(false);
    H.Step();
    EXPECT_EQ(Frame().Items().size(), 2u);
    parent->SetActive(true);
    H.Step();
    EXPECT_EQ(Frame().Items().size(), 3u);
}

// World (x, y) to this fixture's screen pixels: 50 per unit, origin at (100, 50).
Vec2 Px(float x, float y) {
    // Screen y grows with world y here, so a lower corner has the smaller value: Px(-0.25, -0.25)
    // is (87.5, 37.5). It holds for a camera at the origin with size 1.
    return {100.0f + x * 50.0f, 50.0f + y * 50.0f};
}

// Compares corner by corner in the list's order: lower-left, lower-right, upper-right, upper-left
// for an unturned quad. The right points in another order fail. The size assertion leaves this
// helper only, and the calling test goes on.
void ExpectCorners(const DrawList& list, const DrawItem& item, const std::vector<Vec2>& expected) {
    auto v = list.Vertices(item);
    ASSERT_EQ(v.size(), expected.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].Position.x, expected[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(v[i].Position.y, expected[i].y, 1e-3f) << "corner " << i;
    }
}

TEST_F(RenderSystemTest, QuadFollowsPivotSizeTransformAndCamera) {
    AddCamera({0.5f, 0, -10}); // the view now spans x -1.5..2.5
    GameObject* parent = Active().CreateObject("parent");
    parent->GetTransform().SetLocalPosition({0.5f, 0.25f, 0});
    parent->GetTransform().SetLocalScale({2, 1, 1});
    // The explicit size replaces the one unit the sprite would have by itself.
    SpriteRenderer* r = AddSprite("s", {0.25f, 0, 0}, Color(0.2f, 0.4f, 0.6f, 0.25f), "Default", 0, {0.5f, 0.5f},
                                  &parent->GetTransform());
    // Works on a copy so that the shared m_Square keeps its pivot. With the pivot at (0, 0) the
    // quad extends right and up from the object's position.
    auto sprite = std::make_shared<Sprite>(*m_Square);
    sprite->Pivot = {0, 0};
    r->Sprite = sprite;
    H.Step();
    ASSERT_EQ(Frame().Items().size(), 1u);
    const DrawItem& item = Frame().Items()[0];
    // In the world the quad spans x 1..2 (the parent doubles the local offset and width) and y 0.25..0.75;
    // seen from x = 0.5 the screen's left edge is x = -1.5.
    ExpectCorners(Frame(), item, {{125, 62.5f}, {175, 62.5f}, {175, 87.5f}, {125, 87.5f}});
    EXPECT_EQ(item.Tint, Color(0.2f, 0.4f, 0.6f, 0.25f));
    EXPECT_EQ(item.Tex, m_White);
    EXPECT_FALSE(item.HasClip);

    // A quarter turn about z (counter-clockwise) takes the lower-right corner above the pivot.
    parent->GetTransform().SetLocalScale({1, 1, 1});
    // With the parent back to neutral, the turn is the only thing left that shapes the quad.
    parent->GetTransform().SetLocalPosition({0, 0, 0});
    r->GetTransform().SetLocalPosition({0, 0, 0});
    r->GetTransform().SetLocalEulerAngles({0, 0, 90});
    H.Step();
    // The pivot at world (0, 0) lands on (75, 50), since the view starts at x -1.5. The
    // lower-right corner (0.5, 0) turns to (0, 0.5), which is (75, 75); the upper-right turns to
    // (-0.5, 0.5), which is (50, 75).
    ExpectCorners(Frame(), Frame().Items()[0], {{75, 50}, {75, 75}, {50, 75}, {50, 50}});
}

TEST_F(RenderSystemTest, SubRectangleUvsAndFlipsMirrorThroughThePivot) {
    AddCamera();
    auto atlas = Texture::Create(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255), "atlas");
    auto sprite = std::make_shared<Sprite>();
    sprite->Tex = atlas;
    // On the 8 x 4 texture this gives u from 4/8 to 1 and v from 0 to 2/4, with v counted from the
    // top. At 4 pixels per unit it measures 1 x 0.5 units.
    sprite->PixelRect = {4, 0, 4, 2}; // the right half of the top two rows
    sprite->PixelsPerUnit = 4;
    // An off-centre pivot is what makes the flip visible in the positions: unflipped the sprite
    // spans x -0.25..0.75, flipped -0.75..0.25. Mirrored about its centre it would keep its span.
    sprite->Pivot = {0.25f, 0.5f};
    SpriteRenderer* r = AddSprite("s", {}, Color::White());
    r->Sprite = sprite;

    struct Case {
        bool FlipX, FlipY;
        std::vector<Vec2> Corners;
    };
    // The sprite is 1 x 0.5 units, its pivot a quarter in from the left.
    const std::vector<Case> cases = {
        {false, false, {Px(-0.25f, -0.25f), Px(0.75f, -0.25f), Px(0.75f, 0.25f), Px(-0.25f, 0.25f)}},
        {true, false, {Px(0.25f, -0.25f), Px(-0.75f, -0.25f), Px(-0.75f, 0.25f), Px(0.25f, 0.25f)}},
        {false, true, {Px(-0.25f, 0.25f), Px(0.75f, 0.25f), Px(0.75f, -0.25f), Px(-0.25f, -0.25f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flipX " << c.FlipX << " flipY " << c.FlipY);
        r->FlipX = c.FlipX;
        r->FlipY = c.FlipY;
        H.Step();
        ASSERT_EQ(Frame().Items().size(), 1u);
        const DrawItem& item = Frame().Items()[0];
        ExpectCorners(Frame(), item, c.Corners);
        // Each corner keeps its texel: lower-left is (u 0.5, v 0.5), upper-right (u 1, v 0).
        auto v = Frame().Vertices(item);
        // The same values hold for all three rows: a flip moves the corners and leaves their
        // texture coordinates alone.
        EXPECT_EQ(v[0].Uv, Vec2(0.5f, 0.5f));
        EXPECT_EQ(v[1].Uv, Vec2(1.0f, 0.5f));
        EXPECT_EQ(v[2].Uv, Vec2(1.0f, 0.0f));
        EXPECT_EQ(v[3].Uv, Vec2(0.5f, 0.0f));
    }
}

TEST_F(RenderSystemTest, VisibleInsideMaskClipsToTheFirstActiveMask) {
    AddCamera();
    GameObject* disabledMask = Active().CreateObject("disabled mask");
    // Created first but disabled, so it must be passed over when the mask is chosen.
    disabledMask->AddComponent<SpriteMask>()->Enabled = false;
    GameObject* maskObject = Active().CreateObject("mask");
    maskObject->GetTransform().SetPosition({-1, 0.5f, 0});
    maskObject->AddComponent<SpriteMask>()->Size = {2, 1}; // world x -2..0, y 0..1
    GameObject* second = Active().CreateObject("second mask");
    // Covers the whole view. If it were chosen instead of "mask", the clip would be the full 200 x
    // 100 screen.
    second->AddComponent<SpriteMask>()->Size = {4, 2};

    SpriteRenderer* inside = AddSprite("inside", {}, Tag(1), "Default", 0, {4, 2});
    inside->Mask = MaskInteraction::VisibleInsideMask;
    SpriteRenderer* outside = AddSprite("outside", {}, Tag(2), "Default", 1, {4, 2});
    outside->Mask = MaskInteraction::VisibleOutsideMask;
    AddSprite("plain", {}, Tag(3), "Default", 2, {4, 2});
    // Spans x 0.5..1.5 and y -1..0, which the mask's area does not meet, so it is missing from the
    // first frame.
    SpriteRenderer* away = AddSprite("away from the mask", {1, -0.5f, 0}, Tag(4), "Default", 3);
    away->Mask = MaskInteraction::VisibleInsideMask;
    H.Step();

    ASSERT_EQ(OrderOfTints(Frame()), (std::vector<int>{1, 2, 3}));
    const DrawItem& clipped = Frame().Items()[0];
    ASSERT_TRUE(clipped.HasClip);
    // World x -2..0 becomes pixels 0..100 and y 0..1 becomes 50..100.
    EXPECT_EQ(clipped.Clip, (Rect{0, 50, 100, 50}));
    ASSERT_TRUE(Render().View().MaskClip.has_value());
    EXPECT_EQ(*Render().View().MaskClip, (Rect{0, 50, 100, 50}));
    EXPECT_FALSE(Frame().Items()[1].HasClip);
    EXPECT_FALSE(Frame().Items()[2].HasClip);

    // The mask follows its object; with no active mask left, masked sprites show nowhere.
    maskObject->GetTransform().SetPosition({1, -0.5f, 0});
    H.Step();
    // The mask now covers x 0..2 and y -1..0, which takes in the fourth sprite, so it appears.
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Frame().Items()[0].Clip, (Rect{100, 0, 100, 50}));
    maskObject->SetActive(false);
    // Both masks have to go; with "mask" alone inactive, the second would be the first active one.
    second->SetActive(false);
    H.Step();
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{2, 3}));
}

TEST_F(RenderSystemTest, SourcesAddItemsAndOverlaysDrawAfterAllWorldItems) {
    AddCamera();
    AddSprite("top sprite", {}, Tag(1), "UI", 1000);
    int calls = 0;
    const int overlay = Render().AddDrawSource([&](DrawList& list, const RenderView& view) {
        ++calls;
        ASSERT_NE(view.Cam, nullptr);
        // The world origin is the middle of the screen, (100, 50), which the first corner is
        // compared with below.
        const Vec2 at = view.WorldToScreen({0, 0, 0});
        Vec2 c[4] = {at, at + Vec2{10, 0}, at + Vec2{10, 10}, at + Vec2{0, 10}};
        // The pass outweighs the rest of the key: order -100 in the overlay pass still draws after
        // the UI sprite at 1000.
        list.AddQuad(nullptr, c, c, Tag(2), {DrawPass::Overlay, 0, -100, 0});
    });
    Render().AddDrawSource([&](DrawList& list, const RenderView&) {
        const DrawVertex v[3] = {
            {{0, 0}, {}, Color::White()}, {{5, 0}, {}, Color::White()}, {{0, 5}, {}, Color::White()}};
        const uint32_t good[3] = {0, 1, 2};
        list.AddMesh(nullptr, v, good, Tag(3), {DrawPass::World, 0, 0, 0});
        const uint32_t bad[6] = {0, 1, 2, 0, 1, 7}; // the second triangle points past the mesh
        // The last part of the key is 1 against 0 for the good mesh, which puts this one second.
        list.AddMesh(nullptr, v, bad, Tag(4), {DrawPass::World, 0, 0, 1});
    });
    H.Step();
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{3, 4, 1, 2}));
    // The corners were a local array of the source, gone by now, so the list has to hold its own
    // copy.
    EXPECT_EQ(Frame().Vertices(Frame().Items()[3])[0].Position, Vec2(100, 50));
    // The broken triangle is dropped and the sound one before it stays, leaving three of the six
    // indices.
    EXPECT_EQ(Frame().Indices(Frame().Items()[1]).size(), 3u);

    Render().RemoveDrawSource(overlay);
    H.Step();
    EXPECT_EQ(calls, 1);
    // Removal by id takes out the overlay alone; the meshes of the other source are still drawn.
    EXPECT_EQ(OrderOfTints(Frame()), (std::vector<int>{3, 4, 1}));
}

TEST_F(RenderSystemTest, SourceMayRemoveItselfWhileRunning) {
    int id = 0;
    int calls = 0;
    // The id is captured by reference because it is known only once AddDrawSource has returned.
    // The source first runs in a later step, when it is set.
    id = Render().AddDrawSource([&](DrawList&, const RenderView&) {
        ++calls;
        // Happens while the sources are being run, so the removal must not upset that pass, and
        // the two steps after it must not call the source again.
        Render().RemoveDrawSource(id);
    });
    H.Step(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderSystemTest, NothingIsBuiltWhileRenderingIsDisabled) {
    AddCamera();
    AddSprite("s", {}, Color::White());
    H.Step();
    const uint64_t built = Render().FramesBuilt();
    H.GetEngine().SetRenderingEnabled(false);
    // The engine still steps here; it just builds no frames.
    H.Step(5);
    EXPECT_EQ(Render().FramesBuilt(), built);
    H.GetEngine().SetRenderingEnabled(true);
    H.Step();
    // The five steps without rendering are not made up for: one step adds one frame.
    EXPECT_EQ(Render().FramesBuilt(), built + 1);
}

} // namespace
} // namespace engine::testing
