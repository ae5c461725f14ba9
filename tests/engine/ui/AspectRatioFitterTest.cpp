// Aspect fitting: every mode against its parent, at once from game code (even while the scene
// wakes) and again on its own when the screen changes.
#include "engine/ui/AspectRatioFitter.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

using AspectRatioFitterTest = UIFixture;

TEST_F(AspectRatioFitterTest, ModesSizeTheRectangleAgainstItselfOrTheParent) {
    struct Case {
        const char* Name;
        AspectMode Mode;
        float Ratio;
        Vec2 Size;
    };
    // The parent is the 1080 x 1920 canvas; the rectangle starts at 400 x 300.
    const std::vector<Case> cases = {
        {"none", AspectMode::None, 2.0f, {400, 300}},
        {"width controls height", AspectMode::WidthControlsHeight, 2.0f, {400, 200}},
        {"height controls width", AspectMode::HeightControlsWidth, 2.0f, {600, 300}},
        {"fit, wider than the parent", AspectMode::FitInParent, 1.0f, {1080, 1080}},
        {"fit, narrower than the parent", AspectMode::FitInParent, 0.5f, {960, 1920}},
        {"envelope, wider than the parent", AspectMode::EnvelopeParent, 1.0f, {1920, 1920}},
        {"envelope, narrower than the parent", AspectMode::EnvelopeParent, 0.5f, {1080, 2160}},
        {"ratio zero is ignored", AspectMode::FitInParent, 0.0f, {400, 300}},
        {"ratio not a number is ignored", AspectMode::WidthControlsHeight, NAN, {400, 300}},
    };
    Canvas* canvas = AddCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UIRect* rect = UI::CreateRect(T(*canvas), c.Name, {400, 300});
        rect->SetAnchoredPosition({30, 40});
        auto* fitter = rect->Object().AddComponent<AspectRatioFitter>();
        fitter->Mode = c.Mode;
        fitter->AspectRatio = c.Ratio;
        fitter->UpdateRect();
        ExpectVec(rect->Size(), c.Size, 1e-2f);
        if (c.Mode == AspectMode::FitInParent || c.Mode == AspectMode::EnvelopeParent) {
            if (c.Ratio > 0.0f) {
                ExpectVec(rect->GetTransform().LocalPosition().XY(), {0, 0}); // centred on the parent
            }
        } else {
            ExpectVec(rect->AnchoredPosition(), {30, 40});
        }
        // Applying it again changes nothing.
        const Vec2 before = rect->Size();
        fitter->UpdateRect();
        ExpectVec(rect->Size(), before);
    }
}

TEST_F(AspectRatioFitterTest, RefitsEveryFrameAndMovesWhatHangsOnTheRectangle) {
    Canvas* canvas = AddCanvas();
    UIRect* board = UI::CreateRect(T(*canvas), "board");
    auto* fitter = board->Object().AddComponent<AspectRatioFitter>();
    fitter->Mode = AspectMode::FitInParent;
    fitter->AspectRatio = 0.75f;
    UIRect* header = UI::CreateRect(T(*board), "header", {0, 100});
    header->SetAnchors({0, 1}, {1, 1});
    header->SetPivot({0.5f, 1.0f});
    header->SetAnchoredPosition({0, 0});
    UIRect* frozen = UI::CreateRect(T(*canvas), "frozen", {100, 100});
    auto* off = frozen->Object().AddComponent<AspectRatioFitter>();
    off->Mode = AspectMode::WidthControlsHeight;
    off->AspectRatio = 2.0f;
    off->Enabled = false;

    H.Step();
    ExpectVec(board->Size(), {1080, 1440});
    EXPECT_NEAR(header->GetTransform().LocalPosition().y, 720.0f, 1e-3f);
    ExpectVec(frozen->Size(), {100, 100});

    Screen::SetSize(1080, 1200); // a landscape-ish window: the board is limited by the height now
    H.Step();
    ExpectVec(board->Size(), {900, 1200});
    ExpectVec(header->Size(), {900, 100});
    EXPECT_NEAR(header->GetTransform().LocalPosition().y, 600.0f, 1e-3f);
}

// Like the board controller: a behaviour that wakes before the canvas fits its rectangle and reads
// world positions at once.
class FitsOnWake : public ComponentOf<FitsOnWake, Behaviour> {
public:
    AspectRatioFitter* Fitter = nullptr;
    Vec2 Size;
    Vec2 World;
    void Awake() override {
        Fitter->UpdateRect();
        UIRect& rect = *Fitter->Object().GetComponent<UIRect>();
        Size = rect.Size();
        World = rect.GetTransform().Position().XY();
    }
};

TEST_F(AspectRatioFitterTest, UpdateRectWorksWhileTheSceneWakes) {
    auto scene = std::make_unique<Scene>("MainGame");
    GameObject* hub = scene->CreateObject("hub");
    auto* probe = hub->AddComponent<FitsOnWake>();
    GameObject* cam = scene->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    cam->AddComponent<Camera>()->OrthographicSize = 5.0f;
    Canvas* canvas = UI::CreateCanvas(*scene, "Canvas", {1080, 1920}, 0.0f);
    UIRect* area = UI::CreateRect(T(*canvas), "area");
    area->SetAnchors({0, 0}, {1, 0.5f});
    area->SetSizeDelta({0, 0});
    area->SetAnchoredPosition({0, 0});
    probe->Fitter = area->Object().AddComponent<AspectRatioFitter>();
    probe->Fitter->Mode = AspectMode::HeightControlsWidth;
    probe->Fitter->AspectRatio = 0.5f;

    H.GetEngine().SetActiveScene(std::move(scene));
    ExpectVec(probe->Size, {480, 960});
    // The lower half of a 10-unit-high view centred on the origin: centre at y = -2.5.
    ExpectVec(probe->World, {0.0f, -2.5f});
}

} // namespace
} // namespace engine::testing
