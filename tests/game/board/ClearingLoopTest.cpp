// The clearing loop through the running scene: full rows and electro chains are cleared and
// scored, the combo counts rows, the board comes to rest, and rest decides on a push or the warning;
// the combo badge and the points number a clear puts up.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/pool/ObjectPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIText.h"
#include "game/board/BoardController.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/RandomHelper.h"
#include "game/presentation/BoardView.h"
#include "game/presentation/UIController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

struct ClearingLoop : ::testing::Test {
    GameHarness game{GameHarness::Options{5, false, {}}};
    Component::Player& player = Components::Player();

    std::vector<int> PreviewIds() const {
        std::vector<int> ids;
        for (int id : *Components::MapBrick().GetArrayObjID()) {
            if (Components::MapBrick().Get(id).row == -1) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

/// Writes down what the board tells its view, in order, with the score as each call saw it.
struct RecordingView final : IBoardView {
    std::vector<std::string> calls;
    void OnLightning() override { calls.push_back("lightning"); }
    void OnContinueClear() override { calls.push_back("continue"); }
    void OnRowsCleared(int combo, bool isCombo) override {
        calls.push_back("cleared combo " + std::to_string(combo) + (isCombo ? " badge" : ""));
    }
    void OnScored() override { calls.push_back("scored " + std::to_string(Components::Player().score)); }
    void OnGameOverGreyOut() override { calls.push_back("grey"); }
    float CameraWidth() const override { return 0.0f; }
    float CameraHeight() const override { return 0.0f; }
    bool IsReducedMotion() const override { return true; }
};

} // namespace

TEST_F(ClearingLoop, TheBoardTellsItsViewOfLightningsPointsAndClearsInTheOrderTheyHappen) {
    EXPECT_EQ(Controllers::Get<IBoardView>(), &BoardView::Instance()) << "the scene's view is the sound and HUD";
    RecordingView view;
    Controllers::Add<IBoardView>(&view);
    // An electro clear of one row: the lightning, then the points, then the clear's sound.
    ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 5}, {3, 2, 0, 1}, {1, 6, 0, 2}, {0, 1, 1, 3}, {0, 5, 1, 4}, {0, 5, 2, 0}}));
    game.Settle(false);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"lightning", "scored 9", "cleared combo 1"}));
    // Two rows in one pass: the combo badge shows with 2.
    view.calls.clear();
    Systems::Brick().RemoveAllbrick();
    BoardState::Of().SetScore(0, 0);
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 0}, {3, 4, 0, 1}, {3, 0, 1, 2}, {3, 4, 1, 3}}));
    game.Settle(false);
    ASSERT_TRUE(game.RunUntilRest());
    ASSERT_GE(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[0], "scored 32");
    EXPECT_EQ(view.calls[1], "cleared combo 2 badge");
}

TEST_F(ClearingLoop, AMoveThatCompletesARowScoresEveryCellOnce) {
    // Row 0 lacks column 4; the small brick on row 1 is moved over it and falls in.
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 0}, {1, 5, 0, 1}, {0, 7, 0, 2}, {0, 2, 1, 3}, {1, 0, -1, 4}}));
    const int previewId = game.BrickAt(-1, 0)->id;
    ASSERT_TRUE(game.MoveBrick(1, 2, 4));
    ASSERT_TRUE(game.RunUntilRest());
    // Eight cells at one point each (score 0 is below the first threshold), combo 1.
    EXPECT_EQ(player.score, 8);
    EXPECT_EQ(game.BrickCtl().LastClearPoints(), 8);
    EXPECT_EQ(Controllers::Get<UIController>()->m_TextScoreHeader->Text, "8") << "the header shows the new score";
    EXPECT_EQ(player.combo, 1);
    EXPECT_TRUE(Components::MapDestroy().Count() == 0) << "the fading copies are gone at rest";
    // The move was followed by a push: the former preview brick is on the board.
    ASSERT_TRUE(Components::MapBrick().IsContain(previewId));
    EXPECT_GE(Components::MapBrick().Get(previewId).row, 0);
}

TEST_F(ClearingLoop, TwoFullRowsInOnePassDoubleEveryBrick) {
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 0}, {3, 4, 0, 1}, {3, 0, 1, 2}, {3, 4, 1, 3}, {0, 0, 2, 4}}));
    game.Settle(false);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(player.combo, 2);
    EXPECT_EQ(player.score, 16 * 2);
    // The small brick on row 2 fell to row 0 once both rows were gone.
    EXPECT_NE(game.BrickAt(0, 0), nullptr);
}

TEST_F(ClearingLoop, ACascadeRaisesTheComboAndItStopsAtTen) {
    // Ten stacked full rows: one pass clears them all, the combo counts to ten and no further.
    std::vector<BrickSpec> layout;
    for (int r = 0; r < 9; ++r) {
        layout.push_back({3, 0, r, 0});
        layout.push_back({3, 4, r, 1});
    }
    ASSERT_TRUE(game.BuildBoard(layout));
    BoardState::Of().SetScore(player.score, 5);
    game.Settle(false);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(player.combo, Rules::kMaxCombo);
    EXPECT_EQ(player.score, 9 * 8 * 10);
}

TEST_F(ClearingLoop, AnElectroBrickInAFullRowTakesTheBrickAboveIt) {
    // The electro brick (columns 0-1) takes the small brick over column 1; the two small bricks
    // over column 5 are out of its reach and stay above row 0, so no row is pushed afterwards.
    ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 5}, {3, 2, 0, 1}, {1, 6, 0, 2}, {0, 1, 1, 3}, {0, 5, 1, 4}, {0, 5, 2, 0}}));
    game.Settle(false);
    // The pass waits ElectroDuration with the lightnings up before it clears.
    game.Step(2);
    EXPECT_GT(Components::MapEffect().Count(), 0u);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(player.score, 8 + 1);
    EXPECT_EQ(Components::MapEffect().Count(), 0u) << "lightnings and the electro brick's effects are gone";
    EXPECT_EQ(game.Bricks(), (std::vector<BrickSpec>{{0, 5, 0, 4}, {0, 5, 1, 0}}));
}

TEST_F(ClearingLoop, RestOnTheRowBelowTheTopWarnsAndStillPushes) {
    std::vector<BrickSpec> layout;
    for (int r = 0; r < 9; ++r) {
        layout.push_back({0, 0, r, r % 5});
    }
    layout.push_back({0, 0, -1, 1});
    ASSERT_TRUE(game.BuildBoard(layout));
    EXPECT_TRUE(game.BoardCtl().IsWarning()) << "a rebuilt board one row below the top warns";
    ASSERT_TRUE(game.MoveBrick(0, 0, 0));
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_TRUE(game.BoardCtl().IsWarning()) << "same columns: no pass ran, no push";
    game.Settle(true);
    ASSERT_TRUE(game.RunUntilRest());
    // After a player's move a row is pushed even from row 8: the tower, standing on the former
    // preview brick, now reaches the top row; that rest pushes nothing more and does not warn.
    EXPECT_NE(game.BrickAt(9, 0), nullptr) << game.GridText();
    EXPECT_NE(game.BrickAt(0, 0), nullptr);
    EXPECT_FALSE(game.BoardCtl().IsWarning());
}

TEST_F(ClearingLoop, RestWithABrickOnTheTopRowPushesNothing) {
    std::vector<BrickSpec> layout;
    for (int r = 0; r < 10; ++r) {
        layout.push_back({0, 0, r, r % 5});
    }
    layout.push_back({0, 3, -1, 1});
    ASSERT_TRUE(game.BuildBoard(layout));
    const std::vector<int> preview = PreviewIds();
    game.Settle(true);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(PreviewIds(), preview);
    EXPECT_NE(game.BrickAt(9, 0), nullptr);
}

TEST(ClearingLoopRowTarget, AfterAPushRowsComeUntilTheRowTarget) {
    // Row target 4 at score 3 (1 + the index of the first threshold above 3).
    GameHarness game{GameHarness::Options{5, false, [](GameDataFiles& d) {
                                              d.GamePlay.arrDifficultLevel2 = {1, 2, 3, 4};
                                          }}};
    ASSERT_TRUE(game.BuildBoard({{0, 0, -1, 1}}));
    BoardState::Of().SetScore(3, 0);
    game.BrickCtl().SpawnNewRow();
    ASSERT_TRUE(game.RunUntilRest(120.0f));
    EXPECT_GE(Systems::Brick().GetHighestBrick(), 4);
}

namespace {

/// The combo badges in flight: the sprite each shows.
std::vector<engine::SpritePtr> BadgesShown(GameHarness& game) {
    std::vector<engine::SpritePtr> shown;
    const PrefabsData& prefabs = *Controllers::Get<PrefabsData>();
    for (engine::SpriteRenderer* spr : game.Engine().ActiveScene().FindObjectsOfType<engine::SpriteRenderer>()) {
        engine::GameObject& obj = spr->Object();
        if (obj.Name() == prefabs.spriteCombo->Name() && engine::ObjectPool::Get().IsPooled(obj)) {
            shown.push_back(spr->Sprite);
        }
    }
    return shown;
}

/// The points numbers in flight: their text and alpha.
std::vector<std::pair<std::string, float>> NumbersShown(GameHarness& game) {
    std::vector<std::pair<std::string, float>> shown;
    const PrefabsData& prefabs = *Controllers::Get<PrefabsData>();
    for (engine::UIText* text : game.Engine().ActiveScene().FindObjectsOfType<engine::UIText>()) {
        engine::GameObject& obj = text->Object();
        if (obj.Name() == prefabs.textScoreAdd->Name() && engine::ObjectPool::Get().IsPooled(obj)) {
            shown.emplace_back(text->Text, text->Tint.a);
        }
    }
    return shown;
}

} // namespace

TEST_F(ClearingLoop, ADoubleClearShowsTheComboBadgeWithTwoAndTheNumberWithItsPoints) {
    // The dragged brick fills row 0 and the brick it held falls into row 1's gaps: two rows in one
    // pass. At score 100 a cell is worth 2: 16 cells x 2 x combo 2.
    ASSERT_TRUE(game.BuildBoard(
        {{3, 0, 0, 0}, {2, 4, 0, 1}, {3, 0, 1, 2}, {1, 4, 1, 3}, {0, 6, 1, 4}, {1, 6, 2, 0}, {1, 2, -1, 3}}));
    BoardState::Of().SetScore(100, player.combo);
    game.DragBrick(1, 6, 1.0f);
    float waited = 0.0f;
    while (BadgesShown(game).empty() && waited < 5.0f) {
        game.Step();
        waited += 1.0f / 60.0f;
    }
    ASSERT_EQ(BadgesShown(game).size(), 1u) << "the combo badge went up";
    EXPECT_EQ(BadgesShown(game)[0], Controllers::Get<SpriteData>()->spritesCombo.front()) << "the badge of combo 2";
    ASSERT_EQ(NumbersShown(game).size(), 1u) << "the points went up with it";
    EXPECT_EQ(NumbersShown(game)[0].first, "64");
    EXPECT_EQ(NumbersShown(game)[0].second, 1.0f);
    EXPECT_EQ(player.score, 164);
    // Halfway up their flight.
    game.StepSeconds(0.35f);
    if (const char* dir = std::getenv("TILEWISE_SHOTS_DIR"); dir != nullptr && *dir != 0) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(game.SavePng((std::filesystem::path(dir) / "combo_and_points.png").string()));
    }
    EXPECT_EQ(BadgesShown(game).size(), 1u);
    EXPECT_EQ(NumbersShown(game).size(), 1u);
    // Both are gone once their 1.1 s have run.
    game.StepSeconds(1.0f);
    EXPECT_TRUE(BadgesShown(game).empty());
    EXPECT_TRUE(NumbersShown(game).empty());
    ASSERT_TRUE(game.RunUntilRest());
}

TEST_F(ClearingLoop, ASingleRowShowsItsPointsAndNoBadge) {
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 0}, {1, 5, 0, 1}, {0, 7, 0, 2}, {0, 2, 1, 3}, {1, 0, -1, 4}}));
    std::vector<std::string> numbers;
    bool badge = false;
    ASSERT_TRUE(game.MoveBrick(1, 2, 4));
    for (int i = 0; i < 600 && !game.IsAtRest(); ++i) {
        game.Step();
        badge = badge || !BadgesShown(game).empty();
        for (const auto& [text, alpha] : NumbersShown(game)) {
            if (numbers.empty() || numbers.back() != text) {
                numbers.push_back(text);
            }
        }
    }
    EXPECT_EQ(numbers, std::vector<std::string>{"8"});
    EXPECT_FALSE(badge);
}

namespace {

/// Draws the first of what is left every time: a continue then takes rows 0 to 4.
class FirstDraw final : public Rules::IRandom {
public:
    int Range(int minInclusive, int) override { return minInclusive; }
    float Range(float minInclusive, float) override { return minInclusive; }
};

} // namespace

TEST_F(ClearingLoop, AContinueShowsThePointsOfItsRowsAndNoBadge) {
    // A tower on column 0 and a brick beside it: rows 0 to 4 hold six cells. The combo of the move
    // before the game ended still counts: 6 cells x 1 x combo 3.
    std::vector<BrickSpec> layout;
    for (int r = 0; r < 7; ++r) {
        layout.push_back({0, 0, r, r % 5});
    }
    layout.push_back({0, 3, 0, 1});
    layout.push_back({0, 5, -1, 2});
    ASSERT_TRUE(game.BuildBoard(layout));
    BoardState::Of().SetScore(player.score, 3);
    FirstDraw first;
    RandomHelper::SetSource(&first);
    game.BoardCtl().ContinueGame();
    game.Step(2);
    RandomHelper::SetSource(nullptr);
    std::vector<std::string> numbers;
    bool badge = false;
    for (int i = 0; i < 1200 && !game.IsAtRest(); ++i) {
        game.Step();
        badge = badge || !BadgesShown(game).empty();
        for (const auto& [text, alpha] : NumbersShown(game)) {
            if (numbers.empty() || numbers.back() != text) {
                numbers.push_back(text);
            }
        }
    }
    ASSERT_TRUE(game.IsAtRest());
    EXPECT_EQ(numbers, std::vector<std::string>{"18"});
    EXPECT_FALSE(badge) << "a continue's clear is not a combo";
    EXPECT_EQ(player.score, 18);
}
