// UI tweens: anchored positions, scale, fill and fades reach their end values through the tween
// machinery, and stop quietly with their object.
#include "engine/ui/UITweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/UIText.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

using UITweensTest = UIFixture;

TEST_F(UITweensTest, TweensDriveRectanglesImagesAndTexts) {
    AddCamera();
    Canvas* canvas = AddCanvas();
    UIImage* hand = UI::CreateImage(T(*canvas), "hand", {100, 100});
    R(*hand).SetAnchors({0.5f, 0}, {0.5f, 0});
    R(*hand).SetAnchoredPosition({-50, -530});
    UIImage* bar = UI::CreateImage(T(*canvas), "bar", {400, 40});
    bar->Type = ImageType::Filled;
    bar->FillAmount = 0.0f;
    UIText* label = UI::CreateText(T(*canvas), "label", {400, 100}, "x");

    Tweens::AnchorPosX(R(*hand), 250.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::AnchorPosY(R(*label), 300.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::FillAmount(*bar, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Fade(*label, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(R(*bar), 0.5f, 1.0f);
    Tweens::Tint(*hand, Color{1, 0, 0, 0.5f}, 1.0f).SetEase(Ease::Linear);

    H.StepSeconds(0.5f, 0.05f);
    EXPECT_NEAR(R(*hand).AnchoredPosition().x, 100.0f, 1e-2f);
    EXPECT_NEAR(R(*hand).AnchoredPosition().y, -530.0f, 1e-3f);
    EXPECT_NEAR(bar->FillAmount, 0.5f, 1e-3f);
    EXPECT_NEAR(label->Alpha(), 0.5f, 1e-3f);
    // The world position moves with the anchored position (the board reads UI world positions).
    const float worldPerUnit = 10.0f / 1920.0f;
    EXPECT_NEAR(hand->GetTransform().Position().x, 100.0f * worldPerUnit, 1e-4f);

    H.StepSeconds(0.6f, 0.05f);
    ExpectVec(R(*hand).AnchoredPosition(), {250.0f, -530.0f});
    EXPECT_NEAR(R(*label).AnchoredPosition().y, 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bar->FillAmount, 1.0f);
    EXPECT_FLOAT_EQ(label->Alpha(), 0.0f);
    EXPECT_EQ(hand->Tint, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(bar->GetTransform().LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));

    // Looping yoyo like the tutorial hand; killed by target; stopped by the object going.
    Tween loop = Tweens::AnchorPosX(R(*hand), -100.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    H.StepSeconds(0.2f, 0.05f);
    EXPECT_TRUE(Tweens::IsTweeningTarget(&R(*hand)));
    EXPECT_EQ(Tweens::KillTarget(&R(*hand)), 1);
    EXPECT_FALSE(loop.IsActive());
    Tween fade = Tweens::Fade(*bar, 0.0f, 1.0f);
    Active().Destroy(&bar->Object());
    H.StepSeconds(1.2f, 0.05f);
    EXPECT_FALSE(fade.IsActive());
}

} // namespace
} // namespace engine::testing
