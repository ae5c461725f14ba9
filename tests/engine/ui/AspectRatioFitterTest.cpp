// Aspect fitting: every mode against its parent, at once from game code (even while the scene
// wakes) and again on its own when the screen changes.
#include "engine/ui/AspectRatioFitter.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

using AspectRatioFitterTest = UIFixture;

// Calls UpdateRect directly and never steps a frame, so each expected size comes from that call
// alone and not from a later layout.
TEST_F(AspectRatioFitterTest, ModesSizeTheRectangleAgainstItselfOrTheParent) {
    struct Case {
        const char* Name;
        AspectMode Mode;
        // Width divided by height: at 2.0 a width of 400 gives a height of 200, and a height of
        // 300 gives a width of 600.
        float Ratio;
        // Fit takes the largest rectangle inside the parent: at ratio 0.5 the full height of 1920
        // needs a width of 960, which is within 1080. Envelope takes the smallest that covers it:
        // the same ratio at the full width of 1080 gives a height of 2160, which is at least 1920.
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
        // Off centre on purpose, so the checks below can tell modes that centre the rectangle from
        // those that leave its position alone.
        rect->SetAnchoredPosition({30, 40});
        auto* fitter = rect->Object().AddComponent<AspectRatioFitter>();
        fitter->Mode = c.Mode;
        fitter->AspectRatio = c.Ratio;
        fitter->UpdateRect();
        ExpectVec(rect->Size(), c.Size, 1e-2f);
        if (c.Mode == AspectMode::FitInParent || c.Mode == AspectMode::EnvelopeParent) {
            // A ratio of zero leaves the rectangle as it was, so it is not centred and this check
            // must not run for it.
            if (c.Ratio > 0.0f) {
                ExpectVec(rect->GetTransform().LocalPosition().XY(), {0, 0}); // centred on the parent
            }
        } else {
            ExpectVec(rect->AnchoredPosition(), {30, 40});
        }
        // Applying it again changes nothing.
        const Vec2 before = rect->Size();
        // The width and height modes read the rectangle's own size, so a second run starts from
        // the first one's result and must not drift.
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
    // Stretched along the board's top edge: the width is the board's width plus a size delta of 0,
    // the height stays 100.
    header->SetAnchors({0, 1}, {1, 1});
    header->SetPivot({0.5f, 1.0f});
    header->SetAnchoredPosition({0, 0});
    UIRect* frozen = UI::CreateRect(T(*canvas), "frozen", {100, 100});
    auto* off = frozen->Object().AddComponent<AspectRatioFitter>();
    off->Mode = AspectMode::WidthControlsHeight;
    off->AspectRatio = 2.0f;
    // Were it on, the height would become 100 / 2 = 50; the check for 100 x 100 below shows that a
    // disabled fitter is passed over.
    off->Enabled = false;

    H.Step();
    ExpectVec(board->Size(), {1080, 1440});
    // The header's pivot is its top centre, so it sits half the board's height above the middle:
    // 1440 / 2 = 720.
    EXPECT_NEAR(header->GetTransform().LocalPosition().y, 720.0f, 1e-3f);
    ExpectVec(frozen->Size(), {100, 100});

    Screen::SetSize(1080, 1200); // a landscape-ish window: the board is limited by the height now
    H.Step();
    // The full width would need a height of 1080 / 0.75 = 1440, more than 1200, so the height
    // decides: 1200 * 0.75 = 900.
    ExpectVec(board->Size(), {900, 1200});
    ExpectVec(header->Size(), {900, 100});
    EXPECT_NEAR(header->GetTransform().LocalPosition().y, 600.0f, 1e-3f);
}

// A frame lays the UI out only when something the layout reads changed since the last one ran;
// each change below must show in the next frame as a full layout would show it.
TEST_F(AspectRatioFitterTest, ALayoutRunsWhenWhatItReadsChangedAndOnlyThen) {
    struct Case {
        const char* Name;
        // Whether the frame after Change is expected to run a layout.
        bool Lays;
        std::function<void()> Change;
        std::function<void()> Expect;
    };
    Camera* cam = AddCamera();
    Canvas* canvas = AddCanvas();
    auto* scaler = canvas->Object().GetComponent<CanvasScaler>();
    UIRect* board = UI::CreateRect(T(*canvas), "board");
    auto* fit = board->Object().AddComponent<AspectRatioFitter>();
    fit->Mode = AspectMode::FitInParent;
    fit->AspectRatio = 0.75f;
    UIRect* strip = UI::CreateRect(T(*canvas), "strip", {400, 100});
    auto* follow = strip->Object().AddComponent<AspectRatioFitter>();
    follow->Mode = AspectMode::WidthControlsHeight;
    follow->AspectRatio = 4.0f;
    UIRect* label = UI::CreateRect(T(*canvas), "label", {100, 50});
    // Gets the first layout out of the way, so that the "nothing" case starts from a settled UI.
    H.Step();
    ExpectVec(board->Size(), {1080, 1440});
    // The cases share one scene and build on each other: the 1080 x 1200 screen, for example,
    // stays for all that follow it. Reordering them changes the expected numbers.
    const std::vector<Case> cases = {
        {"nothing", false, [] {},
         [&] {
             ExpectVec(board->Size(), {1080, 1440});
         }},
        {"a label moves over the canvas", false,
         [&] {
             label->SetAnchoredPosition({30, 40});
         },
         [&] {
             ExpectVec(label->AnchoredPosition(), {30, 40});
         }},
        {"the screen", true, [] { Screen::SetSize(1080, 1200); },
         [&] {
             ExpectVec(board->Size(), {900, 1200});
         }},
        {"a fitter's ratio", true, [&] { fit->AspectRatio = 1.0f; },
         [&] {
             ExpectVec(board->Size(), {1080, 1080});
         }},
        {"a fitter switched off, then its rectangle", true,
         [&] {
             follow->Enabled = false;
             // A frame with the fitter off. The layout counter is read after Change returns, so
             // whatever this step does is not counted.
             H.Step();
             strip->SetSizeWithCurrentAnchors(RectAxis::Vertical, 300.0f);
             follow->Enabled = true;
         },
         [&] {
             // The height of 300 set while the fitter was off gives way to 400 / 4 = 100 once it
             // is on again.
             ExpectVec(strip->Size(), {400, 100});
         }},
        {"a fitted rectangle moved", true,
         [&] {
             board->SetAnchoredPosition({50, 60});
         },
         [&] {
             // The fitter owns the position in this mode, so moving the board by hand must bring a
             // layout that centres it again, unlike moving the label above.
             ExpectVec(board->GetTransform().LocalPosition().XY(), {0, 0});
         }},
        {"the width a height follows", true, [&] { strip->SetSizeWithCurrentAnchors(RectAxis::Horizontal, 200.0f); },
         [&] {
             ExpectVec(strip->Size(), {200, 50});
         }},
        {"the scaler's reference", true,
         [&] {
             scaler->ReferenceResolution = {540.0f, 960.0f};
         },
         [&] {
             // With match 0 the width sets the scale: 1080 / 540 = 2 pixels per unit, so the
             // height is 1200 / 2 = 600.
             ExpectVec(canvas->Size(), {540, 600}); // the screen is 1080 x 1200 by now
         }},
        {"the camera", true,
         [&] {
             cam->GetTransform().SetPosition({3.0f, 4.0f, -10.0f});
         },
         [&] {
             ExpectVec(T(*canvas).Position().XY(), {3.0f, 4.0f});
         }},
        {"a fitter added", true,
         [&] {
             auto* f = label->Object().AddComponent<AspectRatioFitter>();
             f->Mode = AspectMode::HeightControlsWidth;
             f->AspectRatio = 3.0f;
         },
         [&] {
             // The height of 50 is kept and the width becomes 50 * 3 = 150.
             ExpectVec(label->Size(), {150, 50});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        // Read after the change and before the step, so the difference covers just the frames
        // stepped below.
        const uint64_t before = UI().Layouts();
        H.Step();
        EXPECT_EQ(UI().Layouts() - before, c.Lays ? 1u : 0u);
        c.Expect();
        H.Step();
        // Measured from the same starting count, so a changed case must still show 1, not 2.
        EXPECT_EQ(UI().Layouts() - before, c.Lays ? 1u : 0u) << "a frame after it, nothing is new";
    }
}

// Like the board controller: a behaviour that wakes before the canvas fits its rectangle and reads
// world positions at once.
class FitsOnWake : public ComponentOf<FitsOnWake, Behaviour> {
public:
    // Must be set before the scene becomes active, since Awake uses it without a check.
    AspectRatioFitter* Fitter = nullptr;
    // Size and World are copied during Awake, so a layout that runs later cannot hide a wrong
    // result.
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
    // Created ahead of the camera and the canvas so that its Awake comes before theirs.
    GameObject* hub = scene->CreateObject("hub");
    auto* probe = hub->AddComponent<FitsOnWake>();
    GameObject* cam = scene->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    cam->AddComponent<Camera>()->OrthographicSize = 5.0f;
    Canvas* canvas = UI::CreateCanvas(*scene, "Canvas", {1080, 1920}, 0.0f);
    UIRect* area = UI::CreateRect(T(*canvas), "area");
    area->SetAnchors({0, 0}, {1, 0.5f});
    // With no size delta the rectangle equals its anchor area, 1080 x 960; the fitter then makes
    // the width 960 * 0.5 = 480.
    area->SetSizeDelta({0, 0});
    area->SetAnchoredPosition({0, 0});
    probe->Fitter = area->Object().AddComponent<AspectRatioFitter>();
    probe->Fitter->Mode = AspectMode::HeightControlsWidth;
    probe->Fitter->AspectRatio = 0.5f;

    // Activation wakes the scene and runs the probe. No frame is stepped before the checks.
    H.GetEngine().SetActiveScene(std::move(scene));
    ExpectVec(probe->Size, {480, 960});
    // The lower half of a 10-unit-high view centred on the origin: centre at y = -2.5.
    ExpectVec(probe->World, {0.0f, -2.5f});
}

} // namespace
} // namespace engine::testing
