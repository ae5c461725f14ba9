// Layout of UI rectangles: canvas scaling to the screen, anchors and pivots, children following a
// resize, and world positions under the main camera.
#include "engine/ui/UIRect.h"

#include <cmath>
#include <vector>

#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

using UIRectTest = UIFixture;

// The rectangle in canvas space, lower-left corner of the canvas at (0, 0). Valid for direct
// children of the canvas at scale 1.
Rect InCanvas(Canvas& canvas, UIRect& rect) {
    const Vec2 size = canvas.Size();
    const Vec2 pivot = canvas.RootRect()->Pivot();
    const Vec3 p = rect.GetTransform().LocalPosition();
    const Rect local = rect.LocalRect();
    return {p.x + local.x + pivot.x * size.x, p.y + local.y + pivot.y * size.y, local.w, local.h};
}

void ExpectRect(const Rect& actual, const Rect& expected, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(actual.x, expected.x, 1e-2f);
    EXPECT_NEAR(actual.y, expected.y, 1e-2f);
    EXPECT_NEAR(actual.w, expected.w, 1e-2f);
    EXPECT_NEAR(actual.h, expected.h, 1e-2f);
}

TEST_F(UIRectTest, ScalerFitsTheReferenceLayoutToTheScreen) {
    struct Case {
        int W, H;
        float Match;
        float Factor;
    };
    const std::vector<Case> cases = {
        {1080, 1920, 0.0f, 1.0f},
        {540, 960, 0.0f, 0.5f},
        {1080, 1080, 0.0f, 1.0f},
        {1080, 1080, 1.0f, 0.5625f},
        {1080, 1080, 0.5f, 0.75f}, // blended on a log scale
        {2160, 1920, 0.5f, std::sqrt(2.0f)},
        {720, 1280, 1.0f, 2.0f / 3.0f},
    };
    Canvas* canvas = AddCanvas();
    CanvasScaler* scaler = canvas->Object().GetComponent<CanvasScaler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " match " << c.Match);
        Screen::SetSize(c.W, c.H);
        scaler->MatchWidthOrHeight = c.Match;
        canvas->Refresh();
        EXPECT_NEAR(canvas->ScaleFactor(), c.Factor, 1e-4f);
        ExpectVec(canvas->Size(), {float(c.W) / c.Factor, float(c.H) / c.Factor}, 0.05f);
        ExpectVec(canvas->RootRect()->Size(), canvas->Size(), 0.05f);
    }

    // Settings that cannot scale anything leave one pixel per unit; constant size uses its factor.
    Screen::SetSize(1080, 1920);
    scaler->ReferenceResolution = {0.0f, 1920.0f};
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    scaler->Mode = CanvasScaleMode::ConstantPixelSize;
    scaler->ScaleFactor = 2.0f;
    canvas->Refresh();
    ExpectVec(canvas->Size(), {540.0f, 960.0f});
    scaler->ScaleFactor = -1.0f;
    canvas->Refresh();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
}

TEST_F(UIRectTest, AnchorsAndPivotPlaceRectanglesAndFollowTheScreen) {
    struct Case {
        const char* Name;
        Vec2 AnchorMin, AnchorMax, Pivot, SizeDelta, Position;
        Rect At1920, At2400;
    };
    const std::vector<Case> cases = {
        {"centred point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {10, 20},
         {450, 930, 200, 100},
         {450, 1170, 200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {30, -40}, {30, 1830, 100, 50}, {30, 2310, 100, 50}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -200},
         {0, 0},
         {50, 100, 980, 1720},
         {50, 100, 980, 2200}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 300}, {0, 20}, {0, 20, 1080, 300}, {0, 20, 1080, 300}},
        {"right-bottom pivot", {1, 0}, {1, 0}, {1, 0}, {100, 100}, {-10, 10}, {970, 10, 100, 100}, {970, 10, 100, 100}},
        {"stretched off-centre pivot",
         {0, 0.5f},
         {1, 1},
         {0.25f, 0.75f},
         {-80, 0},
         {-20, 5},
         {0, 965, 1000, 960},
         {0, 1205, 1000, 1200}},
    };
    Canvas* canvas = AddCanvas();
    std::vector<UIRect*> rects;
    for (const Case& c : cases) {
        UIRect* rect = UI::CreateRect(T(*canvas), c.Name);
        rect->SetAnchors(c.AnchorMin, c.AnchorMax);
        rect->SetPivot(c.Pivot);
        rect->SetSizeDelta(c.SizeDelta);
        rect->SetAnchoredPosition(c.Position);
        rects.push_back(rect);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        ExpectRect(InCanvas(*canvas, *rects[i]), cases[i].At1920, cases[i].Name);
    }

    // A taller screen (width matched): the canvas grows, every rectangle keeps its anchored position.
    Screen::SetSize(1080, 2400);
    H.Step();
    ExpectVec(canvas->Size(), {1080.0f, 2400.0f});
    for (size_t i = 0; i < cases.size(); ++i) {
        ExpectRect(InCanvas(*canvas, *rects[i]), cases[i].At2400, cases[i].Name);
        ExpectVec(rects[i]->AnchoredPosition(), cases[i].Position);
    }
}

TEST_F(UIRectTest, ChangesMoveTheChildrenAndKeepAnchoredPositions) {
    Canvas* canvas = AddCanvas();
    UIRect* panel = UI::CreateRect(T(*canvas), "panel", {400, 300});
    UIRect* corner = UI::CreateRect(T(*panel), "corner", {50, 50});
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    UIRect* fill = UI::CreateRect(T(*panel), "fill");
    UI::Stretch(*fill);
    UIRect* inner = UI::CreateRect(T(*fill), "inner", {20, 20});
    inner->SetAnchors({0, 0}, {0, 0});
    inner->SetAnchoredPosition({15, 15});

    // The corner sits 10 units in from the panel's upper-right corner, the inner box 15 in from the
    // lower-left of the stretched fill, whatever the panel's size and pivot.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const Rect p = panel->LocalRect();
        const Vec3 c = corner->GetTransform().LocalPosition();
        EXPECT_NEAR(c.x, p.x + p.w - 10.0f, 1e-3f);
        EXPECT_NEAR(c.y, p.y + p.h - 10.0f, 1e-3f);
        ExpectVec(fill->Size(), panel->Size());
        const Vec3 f = fill->GetTransform().LocalPosition();
        const Rect fr = fill->LocalRect();
        EXPECT_NEAR(f.x + fr.x, p.x, 1e-3f); // the fill covers the panel
        EXPECT_NEAR(f.y + fr.y, p.y, 1e-3f);
        const Vec3 i = inner->GetTransform().LocalPosition(); // in the fill's space
        EXPECT_NEAR(fr.x + 15.0f, i.x, 1e-3f);
        EXPECT_NEAR(fr.y + 15.0f, i.y, 1e-3f);
        ExpectVec(corner->AnchoredPosition(), {-10, -10});
        ExpectVec(inner->AnchoredPosition(), {15, 15});
    };
    check("created");
    panel->SetSizeDelta({600, 200});
    check("resized");
    panel->SetPivot({0, 0});
    check("pivot moved");
    panel->SetSizeWithCurrentAnchors(RectAxis::Vertical, 500);
    EXPECT_FLOAT_EQ(panel->Size().y, 500.0f);
    check("height set");
    panel->SetAnchors({0, 0}, {1, 0.5f});
    check("stretched over the canvas");
    ExpectVec(panel->AnchoredPosition(), {0, 0});

    // Moving the transform itself (a world-space tween, a re-parent) moves the anchored position.
    const Vec3 world = corner->GetTransform().Position();
    corner->GetTransform().SetPosition(world + Vec3{5, 0, 0});
    ExpectVec(corner->AnchoredPosition(), {-5, -10});
    corner->GetTransform().SetParent(&T(*canvas));
    EXPECT_NEAR(corner->GetTransform().Position().x, world.x + 5.0f, 1e-3f);
    EXPECT_EQ(corner->ParentRect(), canvas->RootRect());

    // Values that are not numbers are refused.
    panel->SetSizeDelta({NAN, 10});
    panel->SetAnchoredPosition({INFINITY, 0});
    EXPECT_TRUE(std::isfinite(panel->Size().x));
    EXPECT_TRUE(std::isfinite(panel->AnchoredPosition().x));
}

TEST_F(UIRectTest, WorldPositionsAreWhereTheUIShowsUnderTheMainCamera) {
    AddCamera({1.0f, 2.0f}); // view 5.625 x 10 around (1, 2)
    Canvas* canvas = AddCanvas({540.0f, 960.0f});
    UIRect* area = UI::CreateRect(T(*canvas), "play area");
    UI::Stretch(*area);
    UIRect* topLeft = UI::CreateRect(T(*canvas), "top-left", {54, 96});
    topLeft->SetAnchors({0, 1}, {0, 1});
    topLeft->SetPivot({0, 1});
    topLeft->SetAnchoredPosition({0, 0});
    UIRect* group = UI::CreateRect(T(*canvas), "group", {270, 480});
    group->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    UIRect* child = UI::CreateRect(T(*group), "child", {10, 10});
    child->SetAnchors({1, 1}, {1, 1});
    child->SetAnchoredPosition({0, 0});

    // Before any frame: the canvas placed itself when it woke.
    auto check = [&](Vec2 centre, const char* when) {
        SCOPED_TRACE(when);
        ExpectVec(area->GetTransform().Position().XY(), centre);
        Vec3 corners[4];
        area->GetWorldCorners(corners);
        ExpectVec(corners[0].XY(), centre - Vec2{2.8125f, 5.0f});
        ExpectVec(corners[2].XY(), centre + Vec2{2.8125f, 5.0f});
        ExpectVec(topLeft->GetTransform().Position().XY(), centre + Vec2{-2.8125f, 5.0f});
        // 270 x 480 units at half scale: its upper-right corner is a quarter of the view from the centre.
        ExpectVec(child->GetTransform().Position().XY(), centre + Vec2{2.8125f * 0.25f, 5.0f * 0.25f});
        // The board's sizing rule: rect size over parent size times the camera's view.
        const Vec2 a = area->Size(), p = area->ParentRect()->Size();
        EXPECT_NEAR(a.x * 5.625f / p.x, 5.625f, 1e-4f);
        EXPECT_NEAR(a.y * 10.0f / p.y, 10.0f, 1e-4f);
    };
    check({1.0f, 2.0f}, "at wake");
    H.Step();
    check({1.0f, 2.0f}, "after a frame");

    // The canvas follows the camera and the screen.
    Camera::Main()->GetTransform().SetPosition({-3.0f, 0.0f, -10.0f});
    Screen::SetSize(540, 960);
    H.Step();
    check({-3.0f, 0.0f}, "camera moved, screen halved");
}

TEST_F(UIRectTest, WithoutACameraTheWorldIsTheScreenInPixels) {
    Screen::SetSize(800, 600);
    Canvas* canvas = AddCanvas({400, 300});
    UIRect* rect = UI::CreateRect(T(*canvas), "rect", {10, 10});
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({50, 25});
    H.Step();
    ExpectVec(rect->GetTransform().Position().XY(), {100.0f, 50.0f}); // two pixels per unit
}

} // namespace
} // namespace engine::testing
