// The rules model and the scene agree: a move computed by the model on its own ends in the same
// board, preview row, score, combo, warning and game over as the same move played through the
// controllers on the simulated clock, and the scene's own model and the store's records of it end
// there too. Random legal boards, seeded; the seed prints on failure.
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "game/board/BoardController.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/RandomHelper.h"
#include "game/presentation/UIController.h"
#include "game/rules/BoardModel.h"
#include "game/spawn/SpawnController.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using testing::BrickSpec;
using testing::GameHarness;

class SeededRandom final : public Rules::IRandom {
public:
    explicit SeededRandom(uint32_t seed) : m_Engine(seed) {}
    int Range(int minInclusive, int maxExclusive) override {
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(m_Engine);
    }
    float Range(float minInclusive, float maxInclusive) override {
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(m_Engine);
    }

private:
    std::mt19937 m_Engine;
};

/// A random board: rows from the bottom up to a random height (sometimes the top row), each with
/// random bricks and at least one gap, electro bricks now and then, and a preview row.
std::vector<BrickSpec> RandomBoard(std::mt19937& rng, int width, int height) {
    std::vector<BrickSpec> bricks;
    const int top = std::uniform_int_distribution<int>(0, height - 1)(rng);
    auto row = [&](int r) {
        int col = std::uniform_int_distribution<int>(0, 1)(rng);
        bool gap = col > 0;
        while (col < width) {
            const int size = std::uniform_int_distribution<int>(0, std::min(3, width - 1 - col))(rng);
            const bool electro = std::uniform_int_distribution<int>(0, 7)(rng) == 0;
            const int color = electro ? 5 : std::uniform_int_distribution<int>(0, 4)(rng);
            // Leave a gap somewhere so the row is not full already.
            if (!gap && col + size == width - 1) {
                break;
            }
            bricks.push_back({size, col, r, color});
            col += size + 1;
            if (std::uniform_int_distribution<int>(0, 2)(rng) == 0 && col < width) {
                ++col;
                gap = true;
            }
        }
    };
    for (int r = 0; r <= top; ++r) {
        row(r);
    }
    row(-1);
    return bricks;
}

std::vector<BrickSpec> ModelBricks(const Rules::BoardModel& model) {
    std::vector<BrickSpec> out;
    for (const Rules::Brick& b : model.Bricks()) {
        out.push_back({b.size, b.colStart, b.row, b.color});
    }
    std::sort(out.begin(), out.end(), [](const BrickSpec& a, const BrickSpec& b) {
        return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
    });
    return out;
}

std::string Describe(const std::vector<BrickSpec>& bricks) {
    std::ostringstream s;
    for (const BrickSpec& b : bricks) {
        s << "{" << b.size << "," << b.colStart << "," << b.row << "," << b.color << "} ";
    }
    return s.str();
}

void ClearScene(GameHarness& game) {
    // A game over before leaves its panel up; the replay takes it down.
    Controllers::Get<UIController>()->Replay();
    Systems::Brick().RemoveAllbrick();
    game.BrickCtl().ClearAllEffect();
    game.BrickCtl().ClearEffect();
    game.SpawnCtl().RecycleSubBricks();
    Systems::Grid().ResetEmptyGrid();
    game.BoardCtl().SetWarning(false);
    BoardState::Of().NewGame();
}

TEST(ModelPlayback, TheModelAndThePlayedSceneReachTheSameBoard) {
    GameHarness game{GameHarness::Options{3, false, {}}};
    const Component::Board& board = Components::Board();
    std::mt19937 rng(20261223);
    Rules::BoardModel model(GameRules());
    int moves = 0;
    int cleared = 0;
    int electro = 0;
    int gameOvers = 0;
    for (int round = 0; round < 700; ++round) {
        const auto seed = uint32_t(rng());
        std::mt19937 caseRng(seed);
        ClearScene(game);
        const std::vector<BrickSpec> start = RandomBoard(caseRng, board.boardWidth, board.boardHeight);
        ASSERT_TRUE(game.BuildBoard(start)) << "seed " << seed;
        BoardState::Of().SetScore(std::uniform_int_distribution<int>(0, 3000)(caseRng), 0);
        for (int m = 0; m < 4 && Components::GamePlay().gameStage == Component::GameStage::GAME_PLAYING; ++m) {
            model = BoardState::Of().Model();
            // A random board brick and a random start column within its limits.
            std::vector<const Rules::Brick*> candidates;
            for (const Rules::Brick& b : model.Bricks()) {
                if (b.row >= 0) {
                    candidates.push_back(&b);
                }
            }
            if (candidates.empty()) {
                break;
            }
            const Rules::Brick& pick =
                *candidates[size_t(std::uniform_int_distribution<int>(0, int(candidates.size()) - 1)(caseRng))];
            const Rules::DragLimits limits = model.GetDragLimits(pick);
            const Rules::Move move{pick.row, pick.colStart,
                                   std::uniform_int_distribution<int>(limits.colMin, limits.colMax)(caseRng)};
            const std::string before = Describe(game.Bricks());

            const auto drawSeed = uint32_t(caseRng());
            SeededRandom modelRandom(drawSeed);
            model.SetRandom(&modelRandom);
            Rules::Outcome out;
            ASSERT_TRUE(model.Apply(move, out)) << "seed " << seed;
            cleared += out.rowsCleared;
            for (const Rules::Step& s : out.steps) {
                electro += s.isHaveBrickElectro ? 1 : 0;
            }

            SeededRandom sceneRandom(drawSeed);
            RandomHelper::SetSource(&sceneRandom);
            ASSERT_TRUE(game.MoveBrick(move.row, move.colStart, move.to)) << "seed " << seed;
            ASSERT_TRUE(game.RunUntilRest(120.0f, 1.0f / 30.0f)) << "seed " << seed;
            RandomHelper::SetSource(nullptr);
            ++moves;

            const std::string where = "seed " + std::to_string(seed) + " move " + std::to_string(m) + " (" +
                                      std::to_string(move.row) + "," + std::to_string(move.colStart) + ")->" +
                                      std::to_string(move.to) + "\nbefore: " + before;
            ASSERT_EQ(Describe(game.Bricks()), Describe(ModelBricks(model))) << where;
            ASSERT_EQ(Components::Player().score, model.score) << where;
            ASSERT_EQ(Components::Player().combo, model.combo) << where;
            ASSERT_EQ(Components::GamePlay().playStep, model.playStep) << where;
            ASSERT_EQ(Components::GamePlay().gameStage == Component::GameStage::GAME_OVER, model.isGameOver) << where;
            // The scene's own model went the same way, and the records show it brick by brick.
            ASSERT_EQ(Describe(ModelBricks(BoardState::Of().Model())), Describe(ModelBricks(model))) << where;
            ASSERT_EQ(BoardState::Of().ViewFault(), "") << where;
            // The cells the store marks are the cells the model's bricks cover, and every brick
            // rests where its cells are.
            for (int r = 0; r < board.boardHeight; ++r) {
                for (int c = 0; c < board.boardWidth; ++c) {
                    ASSERT_EQ(Systems::Grid().Cell(r, c).isEmpty, model.IsEmpty(r, c))
                        << where << " cell " << r << "," << c;
                }
            }
            ComponentMap<Component::Brick>& map = Components::MapBrick();
            for (int id : *map.GetArrayObjID()) {
                Component::Brick& b = map.Get(id);
                if (b.row >= 0 && b.transform != nullptr) {
                    const engine::Vec2 cell = Systems::Grid().GetGridPos(b.row, b.colStart, b.size);
                    ASSERT_NEAR(b.transform->Position().x, cell.x, 1e-3f) << where;
                    ASSERT_NEAR(b.transform->Position().y, cell.y, 1e-3f) << where;
                }
            }
            if (model.isGameOver) {
                ++gameOvers;
            }
        }
    }
    // The random boards reached what the test is about.
    std::printf("%d moves, %d rows cleared, %d electro passes, %d game overs\n", moves, cleared, electro, gameOvers);
    EXPECT_GT(moves, 2000);
    EXPECT_GT(cleared, 50);
    EXPECT_GT(electro, 5);
    EXPECT_GT(gameOvers, 5);
}

} // namespace
} // namespace KeloPuzzle
