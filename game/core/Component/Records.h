// The shared game records: board geometry and cells, bricks, play state, player, effects.
// Game state lives here (what a saved game restores); the scene objects they point at are view state.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/core/BoardArray.h"
#include "game/core/Component/Enums.h"

namespace engine {
class GameObject;
class Transform;
class SpriteRenderer;
class Rigidbody;
class ParticleSystem;
} // namespace engine

namespace KeloPuzzle::Component {

/// One board cell; created once per cell and never removed.
struct Grid {
    int row = 0;
    int col = 0;
    bool isEmpty = true;
    engine::Vec2 posGrid;
    engine::GameObject* objGrid = nullptr;
};

/// One brick on the board (row 0 and up) or in the preview row (row -1).
struct Brick {
    int id = 0;
    int size = 0;
    engine::SpriteRenderer* sprBrick = nullptr;
    int row = 0;
    int colStart = 0;
    engine::Vec2 pos;
    engine::Transform* transform = nullptr;
    engine::Transform* posColStart = nullptr;
    engine::GameObject* obj = nullptr;
    int color = 0;
    engine::Vec2 scaleDefault;
    bool isDestroy = false;
    int playStep = 0;
    engine::SpriteRenderer* sprDead = nullptr;
    std::vector<engine::GameObject*> effects;
    std::vector<engine::Vec3> effectsPos;

    /// Shows or hides the brick object.
    void SetActive(bool isActive);
};

struct Board {
    engine::Vec2 boardSize;
    engine::Vec2 boardPos;
    int boardWidth = 0;
    int boardHeight = 0;
    engine::Vec2 gridSize;
    float brickScale = 1.0f;
    engine::Transform* boardTrans = nullptr;
    BoardArray2D<Grid*> gridOnBoard;
    BoardArray<engine::Vec2> posSubBrick;
    BoardArray<engine::Vec2> posSubBrickBot;
    engine::Vec2 offset;
    engine::Vec2 halfGridSize;
    BoardArray2D<engine::Vec2> posGrid;
    BoardArray<bool> isLineExplose;
    engine::GameObject* objHighLight = nullptr;
};

struct GamePlay {
    GameStage gameStage = GameStage::GAME_INIT;
    GamePlayStage gamePlayStage = GamePlayStage::NONE;
    Brick* brickDraging = nullptr;
    float posYBrickDraging = 0.0f;
    engine::Transform* brickTran = nullptr;
    float posXMin = 0.0f;
    float posXMax = 0.0f;
    int colMin = 0;
    int colMax = 0;
    int colStartOld = 0;
    int brickSize = 0;
    int playStep = 0;
    bool isPlayContinue = false;

    /// Clears the drag fields; playStep and isPlayContinue stay.
    void ResetBrickDrag() {
        brickDraging = nullptr;
        posYBrickDraging = 0.0f;
        brickTran = nullptr;
        posXMin = posXMax = 0.0f;
        colMin = colMax = colStartOld = brickSize = 0;
    }
};

struct Player {
    int highestBrick = 0;
    int combo = 0;
    int score = 0;
    int bestScore = 0;
    int countContinue = 0;
    int oldBestScore = 0;
    int testDifficult = 0;
    bool isHaveBrickElectro = false;
    float xPosBrickClear = 0.0f;
    float yPosBrickClear = 0.0f;

    bool IsNewHighScore() const { return oldBestScore < bestScore; }
};

/// A flat copy of a brick being cleared.
struct BrickDestroy {
    engine::GameObject* obj = nullptr;
    int color = 0;
    int row = 0;
    int colStart = 0;
    int size = 0;
};

/// A rigid-body debris piece of the game-over effect.
struct BrickDestroy3D {
    engine::GameObject* obj = nullptr;
    engine::Rigidbody* rigidbody = nullptr;
    int delayOrder = 0;
    int size = 0;
};

/// A particle or highlight effect object; electroBrick is the brick it rides on, if any.
struct Effect {
    engine::GameObject* obj = nullptr;
    engine::ParticleSystem* particle = nullptr;
    Brick* electroBrick = nullptr;
};

/// Test entries of the store; they carry no game state.
struct Empty {
    int emptyData = 0;
};
struct Spawner {};

} // namespace KeloPuzzle::Component
