// The opening board of the game scene.
#include "game/scenes/GameBootstrap.h"

#include "game/board/BoardController.h"
#include "game/core/Controllers.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

void GameBootstrap::Start() {
    StartRoutine(OpenGame());
}

engine::Routine GameBootstrap::OpenGame() {
    // Started after the hub's first frame: this wait resumes after the board's set-up.
    co_await engine::EndOfFrame{};
    BoardController* board = Controllers::Get<BoardController>();
    SpawnController* spawn = Controllers::Get<SpawnController>();
    if (board == nullptr || spawn == nullptr || !board->IsSetUp()) {
        co_return;
    }
    board->InitBoard();
    if (m_StartNewGame) {
        spawn->InitNewGame();
    }
}

} // namespace KeloPuzzle
