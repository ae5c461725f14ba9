// Image geometry (simple, filled, sliced, aspect kept) and how images reach the frame: overlay items
// in tree order, with the sprite's texture coordinates and the tint's alpha.
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/UIImageGeometry.h"
#include "engine/ui/UIRectMask.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

class UIImageTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // An 8 x 4 texture; the sprite is its right half (x 4..8), 100 pixels per unit.
        m_Tex = Texture::Create(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255), "atlas");
        m_Sprite = std::make_shared<Sprite>();
        m_Sprite->Tex = m_Tex;
        m_Sprite->PixelRect = {4, 0, 4, 4};
        m_Sprite->PixelsPerUnit = 100.0f;
    }

    UIImage m_Image; // geometry tests need no object
    TexturePtr m_Tex;
    SpritePtr m_Sprite;
};

const Rect kRect{-100, -50, 200, 100};

TEST_F(UIImageTest, FillsCutTheImageByAmountMethodAndOrigin) {
    struct Case {
        const char* Name;
        FillMethod Method;
        int Origin;
        float Amount;
        bool Clockwise;
        float Area; // share of the rectangle
        Rect Bounds;
    };
    const std::vector<Case> cases = {
        {"horizontal 0", FillMethod::Horizontal, 0, 0.0f, true, 0.0f, {}},
        {"horizontal half from the left", FillMethod::Horizontal, 0, 0.5f, true, 0.5f, {-100, -50, 100, 100}},
        {"horizontal half from the right", FillMethod::Horizontal, 1, 0.5f, true, 0.5f, {0, -50, 100, 100}},
        {"horizontal full", FillMethod::Horizontal, 0, 1.0f, true, 1.0f, kRect},
        {"horizontal beyond 1 is full", FillMethod::Horizontal, 0, 7.0f, true, 1.0f, kRect},
        {"not a number is empty", FillMethod::Horizontal, 0, NAN, true, 0.0f, {}},
        {"vertical quarter from the top", FillMethod::Vertical, 1, 0.25f, true, 0.25f, {-100, 25, 200, 25}},
        {"vertical half from the bottom", FillMethod::Vertical, 0, 0.5f, true, 0.5f, {-100, -50, 200, 50}},
        // Clockwise on screen from the bottom: the left half first.
        {"radial half clockwise from the bottom", FillMethod::Radial360, 0, 0.5f, true, 0.5f, {-100, -50, 100, 100}},
        {"radial half anticlockwise from the bottom", FillMethod::Radial360, 0, 0.5f, false, 0.5f, {0, -50, 100, 100}},
        {"radial quarter clockwise from the top", FillMethod::Radial360, 2, 0.25f, true, 0.25f, {0, 0, 100, 50}},
        {"radial eighth from the right", FillMethod::Radial360, 1, 0.125f, false, 0.125f, {0, 0, 100, 50}},
        {"radial full", FillMethod::Radial360, 3, 1.0f, true, 1.0f, kRect},
        {"radial 0", FillMethod::Radial360, 0, 0.0f, true, 0.0f, {}},
    };
    m_Image.Sprite = m_Sprite;
    m_Image.Type = ImageType::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Image.Fill = c.Method;
        m_Image.FillOrigin = c.Origin;
        m_Image.FillAmount = c.Amount;
        m_Image.FillClockwise = c.Clockwise;
        UIMesh mesh;
        const bool drawn = BuildImageMesh(m_Image, kRect, mesh);
        EXPECT_EQ(drawn, c.Area > 0.0f);
        EXPECT_NEAR(mesh.Area(), c.Area * kRect.w * kRect.h, 0.5f);
        if (drawn) {
            const Rect b = mesh.Bounds();
            EXPECT_NEAR(b.x, c.Bounds.x, 1e-3f);
            EXPECT_NEAR(b.y, c.Bounds.y, 1e-3f);
            EXPECT_NEAR(b.w, c.Bounds.w, 1e-3f);
            EXPECT_NEAR(b.h, c.Bounds.h, 1e-3f);
        }
    }
}

TEST_F(UIImageTest, TextureCoordinatesFollowTheCutOfTheSprite) {
    m_Image.Sprite = m_Sprite;
    m_Image.Type = ImageType::Filled;
    m_Image.FillAmount = 0.5f;
    UIMesh mesh;
    ASSERT_TRUE(BuildImageMesh(m_Image, kRect, mesh));
    // The sprite spans u 0.5..1; the left half of it is u 0.5..0.75. v runs from 1 at the bottom to 0.
    for (uint32_t i = 0; i < mesh.VertexCount; ++i) {
        const Vec2 p = mesh.Positions[i], uv = mesh.Uvs[i];
        EXPECT_NEAR(uv.x, 0.5f + (p.x + 100.0f) / 200.0f * 0.5f, 1e-5f);
        EXPECT_NEAR(uv.y, 1.0f - (p.y + 50.0f) / 100.0f, 1e-5f);
        EXPECT_LE(uv.x, 0.75f + 1e-5f);
    }

    // Sliced: corners keep their size (one sprite pixel = one unit at 100 pixels per unit), the
    // centre stretches; the texture coordinates of the inner lines are one pixel in.
    m_Image.Type = ImageType::Sliced;
    m_Image.Border = {1, 1, 1, 1};
    ASSERT_TRUE(BuildImageMesh(m_Image, kRect, mesh));
    EXPECT_EQ(mesh.VertexCount, 16u);
    EXPECT_EQ(mesh.IndexCount, 54u);
    EXPECT_NEAR(mesh.Area(), kRect.w * kRect.h, 0.5f);
    EXPECT_NEAR(mesh.Positions[1].x, -99.0f, 1e-4f);
    EXPECT_NEAR(mesh.Uvs[1].x, 0.5f + 1.0f / 8.0f, 1e-5f);
    // Borders larger than the rectangle shrink to fit it.
    m_Image.Border = {300, 0, 300, 0};
    ASSERT_TRUE(BuildImageMesh(m_Image, kRect, mesh));
    EXPECT_NEAR(mesh.Bounds().w, 200.0f, 1e-3f);
    EXPECT_NEAR(mesh.Positions[1].x, 0.0f, 1e-3f);

    // Aspect kept: a square sprite in a 200 x 100 rectangle is 100 x 100, centred by the pivot.
    m_Image.Type = ImageType::Simple;
    m_Image.PreserveAspect = true;
    ASSERT_TRUE(BuildImageMesh(m_Image, kRect, mesh));
    const Rect b = mesh.Bounds();
    EXPECT_NEAR(b.x, -50.0f, 1e-3f);
    EXPECT_NEAR(b.w, 100.0f, 1e-3f);
    EXPECT_NEAR(b.h, 100.0f, 1e-3f);

    // Nothing to draw: an empty rectangle, a sprite without a texture.
    EXPECT_FALSE(BuildImageMesh(m_Image, {0, 0, 0, 10}, mesh));
    m_Sprite->Tex.reset();
    EXPECT_FALSE(BuildImageMesh(m_Image, kRect, mesh));
}

TEST_F(UIImageTest, ImagesDrawAfterTheWorldInTreeOrder) {
    AddCamera();
    Canvas* canvas = AddCanvas({540, 960}); // two screen pixels per unit
    UIImage* back = UI::CreateImage(T(*canvas), "back", {540, 960}, nullptr, {0.1f, 0, 0, 1});
    UIImage* bar = UI::CreateImage(T(*back), "bar", {100, 20}, m_Sprite, {0.2f, 0, 0, 1});
    R(*bar).SetAnchors({0, 0}, {0, 0});
    R(*bar).SetPivot({0, 0});
    R(*bar).SetAnchoredPosition({10, 10});
    bar->Type = ImageType::Filled;
    bar->FillAmount = 0.5f;
    UIImage* front = UI::CreateImage(T(*canvas), "front", {50, 50}, nullptr, {0.3f, 0, 0, 0.5f});
    UIImage* hidden = UI::CreateImage(T(*canvas), "faded out", {50, 50}, nullptr, {0.4f, 0, 0, 0});
    H.Step();

    auto tints = [&] {
        std::vector<int> out;
        for (const DrawItem& item : Render().Frame().Items()) {
            EXPECT_EQ(item.Key.Pass, DrawPass::Overlay);
            out.push_back(int(std::lround(item.Tint.r * 10.0f)));
        }
        return out;
    };
    EXPECT_EQ(tints(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(UI().LastDrawCount(), 3);

    const DrawList& frame = Render().Frame();
    const DrawItem& item = frame.Items()[1];
    EXPECT_EQ(item.Tex, m_Tex);
    // Half of a 100 x 20 bar at (10, 10) canvas units: screen pixels 20..120 by 20..60.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const DrawVertex& v : frame.Vertices(item)) {
        lo = {std::min(lo.x, v.Position.x), std::min(lo.y, v.Position.y)};
        hi = {std::max(hi.x, v.Position.x), std::max(hi.y, v.Position.y)};
    }
    ExpectVec(lo, {20, 20});
    ExpectVec(hi, {120, 60});
    EXPECT_FLOAT_EQ(frame.Items()[2].Tint.a, 0.5f);

    // Sibling order is draw order; a scale on the transform scales the drawing; a mask clips.
    front->GetTransform().SetSiblingIndex(0);
    back->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    back->Object().AddComponent<UIRectMask>();
    R(*bar).SetAnchoredPosition({-25, 10}); // half outside the back image
    hidden->Tint.a = 1.0f;
    H.Step();
    EXPECT_EQ(tints(), (std::vector<int>{3, 1, 2, 4}));
    const DrawItem& clipped = Render().Frame().Items()[2];
    ASSERT_TRUE(clipped.HasClip);
    EXPECT_NEAR(clipped.Clip.x, 270.0f, 1e-3f); // the back image at half size: 270..810
    EXPECT_NEAR(clipped.Clip.w, 540.0f, 1e-3f);
}

TEST_F(UIImageTest, WorldSpaceCanvasesDrawAndTakeTouchesWhereTheyStandInTheWorld) {
    AddCamera(); // 5.625 x 10 world units on 1080 x 1920 pixels: 192 pixels per unit
    GameObject* go = Active().CreateObject("world canvas");
    go->AddComponent<UIRect>()->SetSizeDelta({2, 1});
    auto* canvas = go->AddComponent<Canvas>();
    canvas->RenderMode = CanvasRenderMode::WorldSpace;
    canvas->SortingOrder = 3;
    go->GetTransform().SetPosition({1, 0, 0});
    go->GetTransform().SetLocalScale({1, 1, 1});
    UIImage* panel = UI::CreateImage(go->GetTransform(), "panel", {0, 0});
    UI::Stretch(R(*panel));
    H.Step();

    const DrawList& frame = Render().Frame();
    ASSERT_EQ(frame.Items().size(), 1u);
    const DrawItem& item = frame.Items()[0];
    EXPECT_EQ(item.Key.Pass, DrawPass::World);
    EXPECT_EQ(item.Key.Order, 3);
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const DrawVertex& v : frame.Vertices(item)) {
        lo = {std::min(lo.x, v.Position.x), std::min(lo.y, v.Position.y)};
        hi = {std::max(hi.x, v.Position.x), std::max(hi.y, v.Position.y)};
    }
    // World x 0..2, y -0.5..0.5.
    ExpectVec(lo, {540, 864}, 1e-2f);
    ExpectVec(hi, {924, 1056}, 1e-2f);
    EXPECT_EQ(UI().RaycastAt({700, 960}), panel);
    EXPECT_EQ(UI().RaycastAt({500, 960}), nullptr);

    // Screen-space UI lies over it for touches.
    Canvas* overlay = AddCanvas();
    UIImage* cover = UI::CreateImage(T(*overlay), "cover", {1080, 1920});
    EXPECT_EQ(UI().RaycastAt({700, 960}), cover);
}

} // namespace
} // namespace engine::testing
