// The life of one game: start, best score, game over, continue, restart; and the player's input.
// Owns: game state of the game's life (game stage, best score) and interaction state (the drag).
// So far only what the board's clearing loop calls is here: the best-score update and the entry
// point of a game over, which for now only ends the game (no continue offer, no game-over panel).
#pragma once

#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

namespace KeloPuzzle {

class GamePlayController : public engine::ComponentOf<GamePlayController, engine::Behaviour>,
                           public IController,
                           public IGameFlow {
public:
    void LocateController() override;
    bool IsActive();

    /// Raises and stores the best score when the score has passed it.
    void UpdateBestScore() override;
    /// The settled stack reached the top row.
    void HandleGameOver() override;
};

} // namespace KeloPuzzle
