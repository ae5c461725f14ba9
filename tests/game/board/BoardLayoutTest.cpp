// The board's layout from the interface rectangles and the camera, and the warning blink.
#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/board/BoardController.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/scenes/GameWiring.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameHarness.h"
#include "tests/support/game/GameReset.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::GameHarness;

namespace {

// Tolerance in world units, for values that go through several float conversions between interface
// pixels and the world.
constexpr float kEps = 1e-4f;

/// A bare scene: camera, interface, a play area covering it at scale 1, and the board controller
/// under a hub, on a board of 8 x 12 cells.
struct FullScreenPlayArea : ::testing::Test {
    engine::testing::EngineHarness h;
    // The fixture owns the board data and the event list; they are handed to the controllers by
    // address.
    BoardData data{8, 12};
    EventsList events;
    engine::UIRect* playArea = nullptr;

    FullScreenPlayArea() {
        // Comes before any object is created, because Controllers and Components are reached
        // through static calls and so are shared between tests.
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        auto scene = std::make_unique<engine::Scene>("MainGame");
        engine::GameObject* cam = scene->CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        // Half the height of the view: 19.2 units high and, at 1080 x 1920, 10.8 wide. One world
        // unit is thus 100 interface pixels.
        cam->AddComponent<engine::Camera>()->OrthographicSize = 9.6f;
        engine::Canvas* canvas = engine::UI::CreateCanvas(*scene, "Canvas", {1080, 1920}, 1.0f);
        playArea = engine::UI::CreateRect(canvas->GetTransform(), "PlayArea");
        engine::UI::Stretch(*playArea);
        // Two rows of eight column markers, 100 pixels or one world unit apart, from which the
        // controller takes the sub-brick places.
        engine::UIRect* groups[2];
        for (engine::UIRect*& g : groups) {
            g = engine::UI::CreateRect(canvas->GetTransform(), "Group", {800, 100});
            for (int j = 0; j < 8; ++j) {
                engine::UI::CreateRect(g->GetTransform(), "Col", {100, 100})
                    ->SetAnchoredPosition({float(j) * 100.0f, 0.0f});
            }
        }
        groups[1]->SetAnchoredPosition({0, -500});
        engine::GameObject* hub = scene->CreateObject("EventController");
        auto* board = scene->CreateObject("BoardController", &hub->GetTransform())->AddComponent<BoardController>();
        // The references must be in place before the scene is activated and stepped, since the
        // set-up reads them.
        board->m_RectPlayArea = playArea;
        board->m_GroupSubBrick = groups[0];
        board->m_GroupSubBrickBot = groups[1];
        auto* eventHub = hub->AddComponent<EventController>();
        eventHub->m_EventsList = &events;
        WireHub(*eventHub);
        Controllers::Add<BoardData>(&data);
        h.GetEngine().SetActiveScene(std::move(scene));
        // Runs the set-up, so a test finds the board component already filled in.
        h.Step();
    }
};

} // namespace

TEST_F(FullScreenPlayArea, BoardIsTheCameraViewWithCellsFromTheLowerLeftCorner) {
    const Component::Board& b = Components::Board();
    ASSERT_EQ(b.boardWidth, 8);
    ASSERT_EQ(b.boardHeight, 12);
    EXPECT_NEAR(b.boardSize.x, 10.8f, kEps);
    EXPECT_NEAR(b.boardSize.y, 19.2f, kEps);
    EXPECT_NEAR(b.gridSize.x, 10.8f / 8.0f, kEps);
    EXPECT_NEAR(b.gridSize.y, 19.2f / 12.0f, kEps);
    EXPECT_FLOAT_EQ(b.brickScale, 1.0f);
    EXPECT_NEAR(b.boardPos.x, 0.0f, kEps);
    EXPECT_NEAR(b.boardPos.y, 0.0f, kEps);
    // posGrid takes the row first, then the column, and gives the centre of a cell. With cells of
    // 1.35 x 1.6, (0, 0) lies at (-4.725, -8.8) and (11, 7) at (4.725, 8.8).
    EXPECT_NEAR(b.posGrid(0, 0).x, -5.4f + b.gridSize.x * 0.5f, kEps);
    EXPECT_NEAR(b.posGrid(0, 0).y, -9.6f + b.gridSize.y * 0.5f, kEps);
    EXPECT_NEAR(b.posGrid(11, 7).x, 5.4f - b.gridSize.x * 0.5f, kEps);
    EXPECT_NEAR(b.posGrid(11, 7).y, 9.6f - b.gridSize.y * 0.5f, kEps);
    // The sub-brick places are the world positions of the groups' children, column by column.
    EXPECT_NEAR(b.posSubBrick[1].x - b.posSubBrick[0].x, 1.0f, kEps);
    EXPECT_NEAR(b.posSubBrick[0].y - b.posSubBrickBot[0].y, 5.0f, kEps);
}

TEST_F(FullScreenPlayArea, ThePlayAreasScaleScalesTheBoardAndTheBricks) {
    // A second set-up is not part of the game; the formula is what this checks, so the play area
    // is given a scale and the controller's set-up is run again through a fresh start.
    playArea->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    auto* board = Controllers::Get<BoardController>();
    board->BehaviourStart();
    h.Step();
    const Component::Board& b = Components::Board();
    EXPECT_NEAR(b.boardSize.x, 5.4f, kEps);
    EXPECT_NEAR(b.boardSize.y, 9.6f, kEps);
    EXPECT_FLOAT_EQ(b.brickScale, 0.5f);
}

TEST(GameBoardLayout, BricksFillTheirCellsAndThePreviewRowShowsUnderTheBoard) {
    GameHarness game{GameHarness::Options{1, false, {}}};
    const Component::Board& b = Components::Board();
    EXPECT_NEAR(b.gridSize.x, 1.25f, kEps);
    EXPECT_NEAR(b.gridSize.y, 1.25f, kEps);
    EXPECT_NEAR(b.boardPos.x, 0.0f, kEps) << "centred";
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 0}, {1, 2, 0, 1}, {2, 4, 1, 2}, {3, 0, 2, 3}, {2, 1, -1, 4}}));
    for (const auto& spec : game.Bricks()) {
        const Component::Brick* brick = game.BrickAt(spec.row, spec.colStart);
        // The sprite's own width times its scale in the world is what is seen; size 2 must come to
        // 3 * 1.25 = 3.75 units.
        const float width = brick->sprBrick->Sprite->WorldSize().x * brick->transform->LossyScale().x;
        EXPECT_NEAR(width, float(spec.size + 1) * b.gridSize.x, 1e-3f) << "size " << spec.size;
    }
    // The whole board, its frame and the sub-bricks lie on the screen.
    const float halfW = 10.8f * 0.5f, halfH = 19.2f * 0.5f;
    // The offset is the board's lower-left corner, so adding the board's height gives its top
    // edge.
    EXPECT_GT(b.offset.x, -halfW);
    EXPECT_GT(b.posSubBrickBot[0].y, -halfH);
    EXPECT_LT(b.offset.y + b.boardSize.y, halfH);
}

TEST(Warning, BlinksHalfASecondUpAndDownAndRestartsOnlyFromOff) {
    GameHarness game{GameHarness::Options{1, false, {}}};
    BoardController& board = game.BoardCtl();
    EXPECT_FALSE(board.IsWarning());
    board.SetWarning(true);
    EXPECT_FLOAT_EQ(board.WarningAlpha(), 0.0f);
    float peak = 0.0f;
    int peakFrame = 0;
    // Thirty steps of 1/60 second are half a second, and alpha grows by 1/60 a step up to 0.5.
    for (int f = 1; f <= 30; ++f) {
        game.Step();
        if (board.WarningAlpha() > peak) {
            peak = board.WarningAlpha();
            peakFrame = f;
        }
    }
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
    // Only a strictly higher alpha moves peakFrame, so 30 means it was still rising on the last
    // step.
    EXPECT_EQ(peakFrame, 30);
    board.SetWarning(true); // already on: nothing restarts
    game.Step(10);
    // Ten steps down from the peak leave about 0.333, whereas a restart would have shown about
    // 0.167.
    EXPECT_NEAR(board.WarningAlpha(), 0.5f - 10.0f / 60.0f, 1e-3f) << "falling, continued";
    game.Step(20);
    EXPECT_NEAR(board.WarningAlpha(), 0.0f, 1e-3f);
    game.Step();
    EXPECT_GT(board.WarningAlpha(), 0.0f) << "rising again";

    board.SetWarning(false);
    EXPECT_FALSE(board.IsWarning());
    // Switching off stops the blink where it is; the alpha is kept, not set to zero.
    const float frozen = board.WarningAlpha();
    game.Step(5);
    EXPECT_FLOAT_EQ(board.WarningAlpha(), frozen);
    board.SetWarning(true);
    game.Step();
    // The frozen value was already about 1/60, so carrying on upwards from it would give about
    // 2/60. The tight tolerance tells that apart from a true restart.
    EXPECT_NEAR(board.WarningAlpha(), 1.0f / 60.0f, 1e-4f) << "from zero, rising";
}
