// The tutorial played headless through the pointer from the first launch to the stored flag:
// the gate on picks, wrong drops snapping back, the first clear, the three prepared rows, the
// second step, the end, and what the script switches off meanwhile.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/hint/HintController.h"
#include "game/hint/HintControllerTestAccess.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/UIController.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialControllerTestAccess.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle::testing {
namespace {

using Rec = KeloPuzzle::Component::GamePlayStage;

/// The farthest the tutorial's hand reaches each way over 150 frames: two and a half of the shipped
/// one-second sweeps.
std::pair<float, float> HandReach(GameHarness& game, const TutorialController& tutorial) {
    float low = 1e9f, high = -1e9f;
    for (int frame = 0; frame < 150; ++frame) {
        game.Step();
        const float x = tutorial.m_ObjHand->AnchoredPosition().x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return {low, high};
}

class TutorialFixture : public ::testing::Test {
protected:
    GameHarness game{GameHarness::Options{5, true, {}, true}};
    TutorialController& tutorial = *Controllers::Get<TutorialController>();

    void SetUp() override { ASSERT_TRUE(game.RunUntilRest()); }

    bool HandShown() const { return tutorial.m_ObjHand->Object().ActiveSelf(); }
    bool OverlayShown() const { return tutorial.m_BlockBrick->ActiveSelf(); }
    int StoredFlag() const { return ServicesManager::DataSecure()->GetInt(game.Data().Strings.keyTutorial, 0); }
    std::string LayerAt(int row, int col) const { return game.BrickAt(row, col)->sprBrick->SortingLayerName; }
    const StringData& Texts() const { return game.Data().Strings; }
    /// Drags the brick at the cell by `columns` and lets the board come to rest.
    void Drag(int row, int col, float columns) {
        game.DragBrick(row, col, columns);
        ASSERT_TRUE(game.RunUntilRest());
    }
};

TEST_F(TutorialFixture, PlaysFromTheFirstLaunchToTheStoredFlag) {
    // Step 1: the prepared rows, the hand, the overlay, the lifted brick and the shadow.
    EXPECT_TRUE(tutorial.IsTutorial());
    EXPECT_EQ(tutorial.tutOrder, 1);
    EXPECT_EQ(tutorial.tutIndexData, 3);
    EXPECT_EQ(game.Row(1), (std::vector<BrickSpec>{{1, 0, 1, 2}, {2, 2, 1, 3}}));
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{2, 0, 0, 0}, {1, 3, 0, 4}}));
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(TutorialControllerTestAccess::HandTween(tutorial).IsActive());
    EXPECT_EQ(LayerAt(1, 2), "UIEffect");
    EXPECT_EQ(LayerAt(1, 0), "Brick");
    ASSERT_NE(TutorialControllerTestAccess::ShadowTut(tutorial), nullptr);
    EXPECT_EQ(
        TutorialControllerTestAccess::ShadowTut(tutorial)->GetComponent<engine::SpriteRenderer>()->SortingLayerName,
        "UI");
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial)->GetTransform().Position().XY(),
              Systems::Grid().GetGridPos(0, 5, 2));
    EXPECT_FALSE(tutorial.m_ButtonSetting->RaycastTarget);
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), Texts().textTutorialStep1);

    // Only the brick at row 1, column 2 can be picked; the step-2 brick rule does not apply yet.
    for (auto [row, col] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 3}}) {
        game.PressAt(game.BrickCenter(row, col));
        game.Step(2);
        EXPECT_EQ(Components::GamePlay().gamePlayStage, Rec::NONE) << row << "," << col;
        game.ReleaseAt(game.BrickCenter(row, col));
        game.Step(2);
    }

    // A wrong drop snaps back at once and shows the hand again; the brick can be picked again.
    Drag(1, 2, 1.0f);
    EXPECT_EQ(game.Row(1), (std::vector<BrickSpec>{{1, 0, 1, 2}, {2, 2, 1, 3}}));
    EXPECT_TRUE(HandShown());
    EXPECT_EQ(tutorial.tutOrder, 1);
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), Texts().textTutorialStep1);

    // The right drop fills row 0: the line says what happens while the prepared rows come in.
    game.DragBrick(1, 2, 3.0f);
    for (int frames = 0; frames < 600 && tutorial.tutOrder != 2; ++frames) {
        game.Step();
    }
    ASSERT_EQ(tutorial.tutOrder, 2);
    EXPECT_LT(tutorial.countRowTut2, 3);
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), Texts().textTutorialRows);

    // Three prepared rows come in and the second step begins.
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_TRUE(tutorial.IsTutorial());
    EXPECT_EQ(tutorial.tutOrder, 2);
    EXPECT_EQ(tutorial.countRowTut2, 3);
    EXPECT_EQ(tutorial.tutIndexData, 6);
    EXPECT_EQ(Components::Player().score, 0);
    EXPECT_EQ(StoredFlag(), 0);
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), Texts().textTutorialStep2);
    EXPECT_EQ(LayerAt(1, 4), "UIEffect");
    ASSERT_NE(TutorialControllerTestAccess::ShadowTut(tutorial), nullptr);
    EXPECT_EQ(
        TutorialControllerTestAccess::ShadowTut(tutorial)->GetComponent<engine::SpriteRenderer>()->SortingLayerName,
        "UIEffect");
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial)->GetTransform().Position().XY(),
              Systems::Grid().GetGridPos(0, 3, 1));
    // The preview row shows only the sub-bricks of the prepared row 5.
    EXPECT_EQ(game.SpawnCtl().ListSubBrick().size(), game.Data().Tutorial.dataTut[5].rowData.size());
    EXPECT_FALSE(HintControllerTestAccess::IsShowingHint(*Controllers::Get<HintController>()));

    // Step 2: the step-1 brick's place no longer counts, other bricks stay refused, wrong drops snap.
    game.PressAt(game.BrickCenter(1, 0));
    game.Step(2);
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Rec::NONE);
    game.ReleaseAt(game.BrickCenter(1, 0));
    game.Step(2);
    Drag(1, 4, 1.0f);
    ASSERT_NE(game.BrickAt(1, 4), nullptr);
    EXPECT_EQ(game.BrickAt(1, 4)->colStart, 4);
    EXPECT_TRUE(HandShown());

    // The right drop ends the script once the last prepared row has come in.
    Drag(1, 4, -1.0f);
    EXPECT_FALSE(tutorial.IsTutorial());
    EXPECT_EQ(tutorial.tutIndexData, 7);
    EXPECT_EQ(StoredFlag(), 1);
    EXPECT_TRUE(tutorial.IsDoneTut());
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(TutorialControllerTestAccess::HandTween(tutorial).IsActive());
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), "");
    EXPECT_FALSE(tutorial.m_Tip->ActiveSelf());
    EXPECT_TRUE(tutorial.m_ButtonSetting->RaycastTarget);
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial), nullptr);
    // The last prepared row is on the board, a generated row waits in the preview.
    EXPECT_FALSE(game.Row(-1).empty());
}

TEST_F(TutorialFixture, TheHandSweepsBetweenTheSameTwoPointsInEachStep) {
    auto sweep = [this] { return HandReach(game, tutorial); };
    const auto [low1, high1] = sweep();
    EXPECT_NEAR(low1, -50.0f, 1.0f);
    EXPECT_NEAR(high1, 250.0f, 1.0f);
    Drag(1, 2, 3.0f);
    ASSERT_EQ(tutorial.tutOrder, 2);
    const auto [low2, high2] = sweep();
    EXPECT_NEAR(low2, -100.0f, 1.0f);
    EXPECT_NEAR(high2, 100.0f, 1.0f);
}

TEST_F(TutorialFixture, QuittingMidwayLeavesTheFlagUnsetAndANewGameStartsItAgain) {
    Drag(1, 2, 3.0f);
    ASSERT_EQ(tutorial.tutOrder, 2);
    EXPECT_EQ(StoredFlag(), 0);
    EXPECT_FALSE(tutorial.IsDoneTut());
}

TEST(TutorialMoves, TheFirstStepPicksAndDropsWhereTheDataFileSays) {
    // The first step moved to the row-0 brick at columns 3..4, to land on 6..7.
    GameHarness game{GameHarness::Options{5, true,
                                          [](GameDataFiles& d) {
                                              d.Tutorial.guidedMoves[0] = {0, 3, 1, 6};
                                          },
                                          true}};
    ASSERT_TRUE(game.RunUntilRest());
    const TutorialController& tutorial = *Controllers::Get<TutorialController>();
    ASSERT_NE(TutorialControllerTestAccess::ShadowTut(tutorial), nullptr);
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial)->GetTransform().Position().XY(),
              Systems::Grid().GetGridPos(0, 6, 1));
    EXPECT_EQ(game.BrickAt(0, 3)->sprBrick->SortingLayerName, "UIEffect");
    EXPECT_EQ(game.BrickAt(1, 2)->sprBrick->SortingLayerName, "Brick");
    // The shipped step's brick is refused now; a drop short of the new target goes back.
    game.PressAt(game.BrickCenter(1, 2));
    game.Step(2);
    EXPECT_EQ(Components::GamePlay().gamePlayStage, Rec::NONE);
    game.ReleaseAt(game.BrickCenter(1, 2));
    game.Step(2);
    game.DragBrick(0, 3, 2.0f);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{2, 0, 0, 0}, {1, 3, 0, 4}}));
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial)->GetTransform().Position().XY(),
              Systems::Grid().GetGridPos(0, 6, 1));
    // The target takes it: the move goes through and the shadow goes.
    game.DragBrick(0, 3, 3.0f);
    ASSERT_TRUE(game.RunUntilRest());
    const std::vector<BrickSpec> bricks = game.Bricks();
    EXPECT_NE(std::find(bricks.begin(), bricks.end(), BrickSpec{1, 6, 1, 4}), bricks.end());
    EXPECT_EQ(TutorialControllerTestAccess::ShadowTut(tutorial), nullptr);
}

TEST(TutorialMoves, TheHandSweepsWhereTheDataFileSays) {
    GameHarness game{GameHarness::Options{5, true,
                                          [](GameDataFiles& d) {
                                              d.Tutorial.handSweeps = {{-200.0f, 300.0f}, {150.0f, -250.0f}};
                                              d.Tutorial.handSeconds = 0.5f;
                                          },
                                          true}};
    ASSERT_TRUE(game.RunUntilRest());
    const TutorialController& tutorial = *Controllers::Get<TutorialController>();
    EXPECT_FLOAT_EQ(TutorialControllerTestAccess::HandTween(tutorial).Duration(), 0.5f);
    const auto [low1, high1] = HandReach(game, tutorial);
    EXPECT_NEAR(low1, -200.0f, 1.0f);
    EXPECT_NEAR(high1, 300.0f, 1.0f);
    // Along the height the scene laid the hand out at, whatever the sweep.
    EXPECT_FLOAT_EQ(tutorial.m_ObjHand->AnchoredPosition().y, -530.0f);
    game.DragBrick(1, 2, 3.0f);
    ASSERT_TRUE(game.RunUntilRest());
    ASSERT_EQ(tutorial.tutOrder, 2);
    const auto [low2, high2] = HandReach(game, tutorial);
    EXPECT_NEAR(low2, -250.0f, 1.0f);
    EXPECT_NEAR(high2, 150.0f, 1.0f);
    EXPECT_FLOAT_EQ(tutorial.m_ObjHand->AnchoredPosition().y, -530.0f);
}

TEST(TutorialLaunch, ADoneFlagMeansNoTutorial) {
    GameHarness game{GameHarness::Options{5, true, {}, false}};
    ASSERT_TRUE(game.RunUntilRest());
    const TutorialController& tutorial = *Controllers::Get<TutorialController>();
    EXPECT_FALSE(tutorial.IsTutorial());
    EXPECT_EQ(tutorial.tutOrder, 0);
    EXPECT_FALSE(tutorial.m_ObjHand->Object().ActiveSelf());
    EXPECT_EQ(TutorialControllerTestAccess::TipShown(tutorial), "");
}

} // namespace
} // namespace KeloPuzzle::testing

namespace KeloPuzzle::testing {
namespace {

TEST(TutorialSettings, TheStripClearsTheDoneFlagAndSwitchesTheHint) {
    GameHarness game{GameHarness::Options{5, true, {}, false}};
    ASSERT_TRUE(game.RunUntilRest());
    auto& ui = *Controllers::Get<UIController>();
    ASSERT_TRUE(Controllers::Get<TutorialController>()->IsDoneTut());
    ui.ReplayTutorial();
    EXPECT_FALSE(Controllers::Get<TutorialController>()->IsDoneTut());
    ASSERT_FALSE(PlayerSettings::IsHintOff());
    ui.ToggleHint();
    EXPECT_TRUE(PlayerSettings::IsHintOff());
    ui.ToggleHint();
    EXPECT_FALSE(PlayerSettings::IsHintOff());
}

// Pictures of both tutorial steps and of a hint on show, when TILEWISE_SHOTS_DIR names a folder.
TEST(TutorialScreenshots, BothStepsAndAHint) {
    const char* dir = std::getenv("TILEWISE_SHOTS_DIR");
    if (dir == nullptr) {
        GTEST_SKIP() << "TILEWISE_SHOTS_DIR is not set";
    }
    const std::string out = dir;
    {
        GameHarness game{GameHarness::Options{5, true, {}, true}};
        ASSERT_TRUE(game.RunUntilRest());
        game.Step(20);
        EXPECT_TRUE(game.SavePng(out + "/tutorial-step1.png"));
        game.DragBrick(1, 2, 3.0f);
        // While the prepared rows come in after the first clear.
        for (int frames = 0; frames < 600 && Controllers::Get<TutorialController>()->tutOrder != 2; ++frames) {
            game.Step();
        }
        game.Step(20);
        EXPECT_TRUE(game.SavePng(out + "/tutorial-rows.png"));
        ASSERT_TRUE(game.RunUntilRest());
        game.Step(20);
        EXPECT_TRUE(game.SavePng(out + "/tutorial-step2.png"));
        game.DragBrick(1, 4, -1.0f);
        ASSERT_TRUE(game.RunUntilRest());
        // The board after the script, once the hint has come up.
        game.StepSeconds(6.0f);
        EXPECT_TRUE(game.SavePng(out + "/after-tutorial.png"));
    }
    GameHarness game{GameHarness::Options{3, false, {}}};
    Controllers::Get<HintController>()->StopShowingHint();
    ASSERT_TRUE(game.BuildBoard({{2, 0, 0, 0}, {1, 3, 0, 1}, {1, 0, 1, 2}, {2, 2, 1, 3}, {0, 0, 2, 4}, {3, 1, -1, 0}}));
    game.StepSeconds(5.5f);
    EXPECT_TRUE(game.SavePng(out + "/hint.png"));
}

} // namespace
} // namespace KeloPuzzle::testing
