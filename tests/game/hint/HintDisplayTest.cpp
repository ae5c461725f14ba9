// The hint in the game scene: the delayed show with ghost, shadow and arrow, the slide, the stop
// paths, requests without a result, electro effects riding on the ghost, and the hint-off setting.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/loop/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/hint/HintController.h"
#include "game/hint/HintControllerTestAccess.h"
#include "game/presentation/PlayerSettings.h"
#include "game/services/IAnalyticABTestService.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle::testing {
namespace {

struct ShowCase {
    const char* name;
    std::vector<BrickSpec> board;
    int row, colStart, endCol;
    bool isRight;
};

class HintFixture : public ::testing::Test {
protected:
    GameHarness game{GameHarness::Options{3, false, {}}};
    HintController& hint = *Controllers::Get<HintController>();

    // The resumed empty game asked for a hint without a result; that request would stand.
    void SetUp() override { hint.StopShowingHint(); }

    /// Lays out the board (which asks for a hint) and waits out most of the delay.
    void Lay(const std::vector<BrickSpec>& bricks) {
        ASSERT_TRUE(game.BuildBoard(bricks));
        game.StepSeconds(hint.m_Data->HintDelayTime - 0.2f);
        ASSERT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
    }
    float X(const engine::GameObject* obj) const { return obj->GetTransform().Position().x; }
    void CheckShow(const ShowCase& c);
};

// Row 0: 0..4 taken; the three-wide brick on row 1 at column 2 slides right to 5 and fills it.
const std::vector<BrickSpec> kRightBoard{{2, 0, 0, 0}, {1, 3, 0, 1}, {1, 0, 1, 2}, {2, 2, 1, 3}};
// The mirror: row 0: 3..7 taken; the brick on row 1 at 3..5 slides left to 0.
const std::vector<BrickSpec> kLeftBoard{{2, 5, 0, 0}, {1, 3, 0, 1}, {1, 6, 1, 2}, {2, 3, 1, 4}};

void HintFixture::CheckShow(const ShowCase& c) {
    Lay(c.board);
    game.StepSeconds(0.3f);
    const Component::Brick& brick = *game.BrickAt(c.row, c.colStart);
    engine::GameObject* ghost = HintControllerTestAccess::Ghost(hint);
    engine::GameObject* shadow = HintControllerTestAccess::Shadow(hint);
    engine::GameObject* arrow = HintControllerTestAccess::ArrowObject(hint);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(HintControllerTestAccess::BestHint(hint).has_value());
    EXPECT_EQ(HintControllerTestAccess::BestHint(hint)->EndCol, c.endCol);
    GridSystem& grid = Systems::Grid();
    EXPECT_EQ(shadow->GetTransform().Position().XY(), grid.GetGridPos(c.row, c.endCol, brick.size));
    EXPECT_FALSE(ghost->GetComponent<engine::BoxCollider2D>()->Enabled);
    EXPECT_FALSE(shadow->GetComponent<engine::BoxCollider2D>()->Enabled);
    const int order = brick.sprBrick->SortingOrder;
    EXPECT_EQ(shadow->GetComponent<engine::SpriteRenderer>()->SortingOrder, order - 1);
    EXPECT_EQ(ghost->GetComponent<engine::SpriteRenderer>()->SortingOrder, order + 1);
    // The slide is a looping effect: while only it moves, the window steps at its own rate.
    EXPECT_GT(ghost->GetComponent<engine::SpriteRenderer>()->AmbientRate, 0.0f);
    EXPECT_EQ(arrow->GetTransform().GetChild(0)->Object().GetComponent<engine::SpriteRenderer>()->SortingOrder,
              order + 3);
    EXPECT_FALSE(brick.sprBrick->Enabled);
    EXPECT_EQ(arrow->GetTransform().Parent(), &ghost->GetTransform());
    // The arrow: on the last cell unrotated to the right, on the first cell turned 180 to the left.
    const int arrowCol = c.isRight ? c.colStart + brick.size : c.colStart;
    EXPECT_NEAR(X(arrow) - X(ghost), grid.GetGridPos(c.row, arrowCol, 0).x - brick.pos.x, 1e-3f);
    EXPECT_NEAR(arrow->GetTransform().Rotation().ToEuler().z, c.isRight ? 0.0f : 180.0f, 1e-2f);

    // Each 1.5 s cycle goes out to half a column towards the target (HintCurve peaks mid-cycle)
    // and starts again from the brick's place; it never goes further.
    const float next = grid.GetGridPos(c.row, c.colStart + (c.isRight ? 1 : -1), brick.size).x;
    const float reach = std::abs((brick.pos.x + next) * 0.5f - brick.pos.x);
    float farthest = 0.0f;
    float nearest = reach;
    for (int f = 0; f < 90; ++f) {
        game.Step();
        const float d = X(ghost) - brick.pos.x;
        EXPECT_GE(c.isRight ? d : -d, -1e-3f);
        farthest = std::max(farthest, std::abs(d));
        nearest = std::min(nearest, std::abs(d));
    }
    EXPECT_NEAR(farthest, reach, 0.02f);
    EXPECT_LT(nearest, 0.05f);

    // A drag start takes it all down and gives the brick its sprite back.
    const int ghostId = ghost->InstanceId();
    game.PressAt(game.BrickCenter(c.row, c.colStart));
    game.Step(2);
    EXPECT_FALSE(HintControllerTestAccess::IsShowingHint(hint));
    EXPECT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
    EXPECT_EQ(HintControllerTestAccess::Shadow(hint), nullptr);
    EXPECT_EQ(engine::GameObject::FindById(ghostId), nullptr);
    EXPECT_TRUE(game.BrickAt(c.row, c.colStart)->sprBrick->Enabled);
}

TEST_F(HintFixture, RightHintOnTheLastCell) {
    CheckShow({"right", kRightBoard, 1, 2, 5, true});
}

TEST_F(HintFixture, LeftHintTurnedOnTheFirstCell) {
    CheckShow({"left", kLeftBoard, 1, 3, 0, false});
}

TEST_F(HintFixture, NoMoveShowsNothingAndLaterRequestsWaitForTheNextDrag) {
    // Row 0 with three holes no single slide closes.
    Lay({{2, 0, 0, 0}, {1, 4, 0, 1}, {0, 0, 1, 2}});
    game.StepSeconds(1.0f);
    EXPECT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
    EXPECT_TRUE(HintControllerTestAccess::IsShowingHint(hint));
    EXPECT_FALSE(HintControllerTestAccess::BestHint(hint).has_value());
    EXPECT_EQ(HintControllerTestAccess::RunningWork(hint), 0);
    hint.CalculateAndShowHint();
    EXPECT_EQ(HintControllerTestAccess::RunningWork(hint), 0);
    // A drag start clears the request; the next one searches again.
    game.PressAt(game.BrickCenter(1, 0));
    game.Step(2);
    EXPECT_FALSE(HintControllerTestAccess::IsShowingHint(hint));
    game.ReleaseAt(game.BrickCenter(1, 0));
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_TRUE(HintControllerTestAccess::IsShowingHint(hint));
}

TEST_F(HintFixture, ADragDuringTheDelayCancelsThePendingHint) {
    Lay(kRightBoard);
    game.PressAt(game.BrickCenter(1, 0));
    game.Step(2);
    EXPECT_EQ(HintControllerTestAccess::RunningWork(hint), 0);
    game.StepSeconds(2.0f);
    EXPECT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
}

TEST_F(HintFixture, TheDelayIsRealTime) {
    engine::Time::SetTimeScale(0.25f);
    ASSERT_TRUE(game.BuildBoard(kRightBoard));
    game.StepSeconds(hint.m_Data->HintDelayTime + 0.2f);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_NE(HintControllerTestAccess::Ghost(hint), nullptr);
}

TEST_F(HintFixture, AfterAContinueTheHintIsAskedForOneSecondOfGameTimeLater) {
    ASSERT_TRUE(game.BuildBoard(kRightBoard));
    hint.StopShowingHint();
    // At half speed a second of game time takes two of real time.
    engine::Time::SetTimeScale(0.5f);
    hint.HintAfterContinue();
    game.StepSeconds(1.8f);
    const bool early = HintControllerTestAccess::IsShowingHint(hint);
    game.StepSeconds(0.4f);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_FALSE(early) << "0.9 s of game time after the continue";
    EXPECT_TRUE(HintControllerTestAccess::IsShowingHint(hint)) << "1.1 s of game time after the continue";
}

TEST_F(HintFixture, ElectroEffectsRideOnTheGhostAndGoBack) {
    // The hinted brick is an electro brick with one effect per cell.
    Lay({{2, 0, 0, 0}, {1, 3, 0, 1}, {1, 0, 1, 2}, {2, 2, 1, 5}});
    game.StepSeconds(0.3f);
    ASSERT_NE(HintControllerTestAccess::Ghost(hint), nullptr);
    Component::Brick& brick = *game.BrickAt(1, 2);
    ASSERT_EQ(brick.effects.size(), 3u);
    for (engine::GameObject* fx : brick.effects) {
        EXPECT_EQ(fx->GetTransform().Parent(), &HintControllerTestAccess::Ghost(hint)->GetTransform());
    }
    hint.StopShowingHint();
    for (size_t i = 0; i < brick.effects.size(); ++i) {
        engine::Transform& t = brick.effects[i]->GetTransform();
        EXPECT_FALSE(brick.effects[i]->IsDestroyed());
        EXPECT_EQ(t.Parent(), brick.transform);
        EXPECT_EQ(t.LocalPosition(), brick.effectsPos[i]);
    }
}

TEST_F(HintFixture, TheHintOffSettingStopsRequests) {
    PlayerSettings::SetHintOff(true);
    ASSERT_TRUE(game.BuildBoard(kRightBoard));
    EXPECT_FALSE(HintControllerTestAccess::IsShowingHint(hint));
    game.StepSeconds(hint.m_Data->HintDelayTime + 0.5f);
    EXPECT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
    PlayerSettings::SetHintOff(false);
}

TEST(HintDelay, EachGroupOfTheShippedDelayTestWaitsItsOwnDelay) {
    GameHarness::TweakNextServices([](ServicesConfig& c) {
        c = LoadServicesConfig(DefaultAssetsDir() / "services.json");
        c.remoteConfigUrl.clear();
        c.analyticsUrl.clear();
        c.ads.enabled = false;
    });
    GameHarness game{GameHarness::Options{3, false, {}}};
    for (int group : {0, 1, 0}) {
        SCOPED_TRACE(group);
        // An install kept in this group launches again (no longer a new install: no new draw).
        engine::PlayerPrefs::SetInt("HintDelayTest", group);
        game.Relaunch();
        ASSERT_EQ(ServicesManager::ABTest()->GetValue("HintDelayTest"), group);
        HintController& hint = *Controllers::Get<HintController>();
        const float delay = hint.m_Data->HintDelayByGroup.at(size_t(group));
        EXPECT_FLOAT_EQ(HintControllerTestAccess::IdleDelay(hint), delay);
        // The launch opened a game of its own: its bricks go before the test lays its board.
        ASSERT_TRUE(game.RunUntilRest());
        Systems::Brick().RemoveAllbrick();
        game.SpawnCtl().RecycleSubBricks();
        hint.StopShowingHint();
        ASSERT_TRUE(game.BuildBoard(kRightBoard));
        game.StepSeconds(delay - 0.2f);
        EXPECT_EQ(HintControllerTestAccess::Ghost(hint), nullptr);
        game.StepSeconds(0.4f);
        EXPECT_NE(HintControllerTestAccess::Ghost(hint), nullptr);
    }
}

} // namespace
} // namespace KeloPuzzle::testing
