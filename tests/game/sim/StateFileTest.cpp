// The state file in the running game scene: written at the rests only, with the runner's line for
// the board as it stands, and rectangles that lead a pointer on the window to the bricks they name.
#include "game/sim/StateFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/sim/BoardWatch.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using nlohmann::json;
using testing::BrickSpec;
using testing::GameHarness;

/// A window half the logical size with bars of 10 pixels left and 30 above (until the test
/// resizes it): what the window reports for a screen point, and the way back.
class HalfSizeWindow final : public engine::RenderBackend {
public:
    float scale = 0.5f;
    void Present(const engine::DrawList&) override {}
    bool SavePng(const std::string&, const engine::DrawList*) override { return false; }
    int LogicalWidth() const override { return 1080; }
    int LogicalHeight() const override { return 1920; }
    engine::Vec2 ScreenToWindow(engine::Vec2 s) const override {
        return {10.0f + scale * s.x, 30.0f + scale * (1920.0f - s.y)};
    }
    engine::Vec2 WindowToScreen(engine::Vec2 w) const {
        return {(w.x - 10.0f) / scale, 1920.0f - (w.y - 30.0f) / scale};
    }
};

class StateFileTest : public ::testing::Test {
protected:
    void Start(GameHarness& game) {
        m_Path = game.Engine().DataDir() / "state.json";
        // The window outlives the harness's engine, which is made and goes within the test.
        game.Engine().GetEngine().System<engine::RenderSystem>().SetBackend(&m_Window);
        m_File = &game.Engine().GetEngine().System<StateFile>();
        m_File->Open(m_Path);
    }
    json Read() const {
        std::ifstream in(m_Path);
        std::string line, more;
        std::getline(in, line);
        EXPECT_FALSE(std::getline(in, more)) << "one line";
        return json::parse(line);
    }
    /// Steps a frame so the file's system sees the rest the board reached.
    static bool Rest(GameHarness& game) {
        const bool rest = game.RunUntilRest();
        game.Step();
        return rest;
    }

    std::filesystem::path m_Path;
    HalfSizeWindow m_Window;
    StateFile* m_File = nullptr;
};

TEST_F(StateFileTest, EveryRestRewritesTheBoardAndTheRectanglesLeadToTheBricks) {
    GameHarness game(4);
    Start(game);
    ASSERT_TRUE(Rest(game));
    ASSERT_EQ(m_File->Writes(), 1);
    json state = Read();
    EXPECT_EQ(state["move"], 0);
    const json board = BoardWatch::BoardState();
    for (const char* key : {"bricks", "preview", "score", "combo", "stage", "gameOver", "hint"}) {
        EXPECT_EQ(state[key], board[key]) << key;
    }
    ASSERT_EQ(state["rects"].size(), state["bricks"].size());
    ASSERT_FALSE(state["bricks"].empty());
    const float cell = 0.5f * Components::Board().gridSize.x * 100.0f;
    for (size_t i = 0; i < state["bricks"].size(); ++i) {
        const json& b = state["bricks"][i];
        const json& r = state["rects"][i];
        EXPECT_EQ(r["row"], b["row"]);
        EXPECT_EQ(r["colStart"], b["colStart"]);
        EXPECT_NEAR(r["w"].get<float>(), cell * float(b["size"].get<int>() + 1), 1.0f);
        EXPECT_NEAR(r["h"].get<float>(), cell, 1.0f);
    }

    // Press in the middle of a brick's rectangle on the window and drag it one column, as a tool
    // reading the file would: the first brick with a free cell beside it.
    const int width = Components::Board().boardWidth;
    size_t pick = state["bricks"].size();
    int to = -1;
    for (size_t i = 0; i < state["bricks"].size() && pick == state["bricks"].size(); ++i) {
        const json& b = state["bricks"][i];
        const int row = b["row"], col = b["colStart"], end = col + b["size"].get<int>();
        if (end + 1 < width && game.BrickAt(row, end + 1) == nullptr) {
            pick = i;
            to = col + 1;
        } else if (col > 0 && game.BrickAt(row, col - 1) == nullptr) {
            pick = i;
            to = col - 1;
        }
    }
    ASSERT_LT(pick, state["bricks"].size()) << "the opening board of seed 4 has a brick that can slide";
    const json& r = state["rects"][pick];
    const int row = state["bricks"][pick]["row"], col = state["bricks"][pick]["colStart"];
    const engine::Vec2 from = m_Window.WindowToScreen(
        {r["x"].get<float>() + r["w"].get<float>() / 2, r["y"].get<float>() + r["h"].get<float>() / 2});
    const engine::Vec2 dest{from.x + float(to - col) * 2.0f * cell, from.y};
    engine::Input::FeedPointerDown(0, from);
    game.Step();
    ASSERT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::DRAGING);
    ASSERT_EQ(Components::GamePlay().brickDraging, game.BrickAt(row, col));
    for (int i = 1; i <= 6; ++i) {
        engine::Input::FeedPointerMove(engine::Lerp(from, dest, float(i) / 6.0f));
        game.Step();
    }
    game.Step(20);
    engine::Input::FeedPointerUp(0, dest);
    game.Step();
    EXPECT_EQ(m_File->Writes(), 1) << "nothing is written while the board works";
    ASSERT_TRUE(Rest(game));
    EXPECT_EQ(m_File->Writes(), 2) << "the pushes of a move are one rest";
    state = Read();
    EXPECT_EQ(state["move"], 1);
    const json now = BoardWatch::BoardState();
    EXPECT_EQ(state["bricks"], now["bricks"]);
    EXPECT_FALSE(state["generated"].empty()) << "a move that changed columns pushes a row";
    EXPECT_FALSE(std::filesystem::exists(m_Path.string() + ".tmp"));
}

TEST_F(StateFileTest, ANewGameCountsItsMovesFromZeroAndAResizeRewritesTheRectangles) {
    GameHarness game(4);
    Start(game);
    ASSERT_TRUE(Rest(game));
    // A move that changes columns: the first brick with a free cell to its right.
    json state = Read();
    const int width = Components::Board().boardWidth;
    bool moved = false;
    for (const json& b : state["bricks"]) {
        const int row = b["row"], col = b["colStart"], end = col + b["size"].get<int>();
        if (end + 1 < width && game.BrickAt(row, end + 1) == nullptr) {
            game.DragBrick(row, col, 1.0f);
            moved = true;
            break;
        }
    }
    ASSERT_TRUE(moved);
    ASSERT_TRUE(Rest(game));
    ASSERT_EQ(Read()["move"], 1);

    // The window shrinks while the board is idle: the next frame writes the rectangles anew.
    const int writes = m_File->Writes();
    const json before = Read()["rects"];
    game.Step();
    EXPECT_EQ(m_File->Writes(), writes) << "nothing changed, nothing written";
    m_Window.scale = 0.25f;
    game.Step();
    EXPECT_EQ(m_File->Writes(), writes + 1);
    const json after = Read()["rects"];
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i]["w"].get<float>() * 2.0f, before[i]["w"].get<float>(), 2.0f);
    }
    EXPECT_EQ(Read()["move"], 1);

    // A replay from the header starts a game of its own.
    Controllers::Get<EventController>()->RaiseEvent(Controllers::Get<EventsList>()->REPLAY_ON_HEADER,
                                                    EventParam(nullptr));
    ASSERT_TRUE(Rest(game));
    ASSERT_EQ(Components::GamePlay().gameStage, Component::GameStage::GAME_PLAYING);
    EXPECT_EQ(Read()["move"], 0);
}

TEST_F(StateFileTest, TheGameOverIsWrittenWithTheBoardItEndedOn) {
    GameHarness game{GameHarness::Options{5, false, {}}};
    std::vector<BrickSpec> stack;
    for (int r = 0; r < Components::Board().boardHeight - 1; ++r) {
        stack.push_back({0, 0, r, r % 5});
    }
    stack.push_back({0, 3, 0, 1});
    stack.push_back({1, 0, -1, 2});
    ASSERT_TRUE(game.BuildBoard(stack));
    Start(game);
    game.Step();
    ASSERT_EQ(m_File->Writes(), 1);
    game.DragBrick(0, 3, 2.0f);
    game.StepSeconds(10.0f);
    ASSERT_EQ(m_File->Writes(), 2);
    const json state = Read();
    EXPECT_EQ(state["gameOver"], true);
    EXPECT_EQ(state["stage"], "GAME_OVER");
    EXPECT_EQ(state["hint"], nullptr);
    EXPECT_EQ(state["bricks"].size(), stack.size()) << "every brick, before the game-over sequence blows them away";
    EXPECT_EQ(state["rects"].size(), state["bricks"].size());
    ASSERT_FALSE(state["events"].empty());
    EXPECT_EQ(state["events"].back()["name"], "game_over");
}

TEST_F(StateFileTest, ADropTheTutorialRefusesIsNoMove) {
    GameHarness game{GameHarness::Options{5, true, {}, true}};
    Start(game);
    ASSERT_TRUE(Rest(game));
    // Twice to the wrong column: the brick goes back home each time and the move count stays.
    for (int i = 0; i < 2; ++i) {
        game.DragBrick(1, 2, 1.0f);
        ASSERT_TRUE(Rest(game));
        ASSERT_NE(game.BrickAt(1, 2), nullptr);
        EXPECT_EQ(Read()["move"], 0);
    }
    game.DragBrick(1, 2, 3.0f);
    ASSERT_TRUE(Rest(game));
    EXPECT_EQ(Read()["move"], 1);
}

} // namespace
} // namespace KeloPuzzle
