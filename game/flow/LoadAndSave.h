// The saved game: written when the app is paused, loses the focus or quits with an idle board in
// play, and on the desktop at every rest in play; read back and checked by the game start, deleted
// at game over. Also the controller that starts the game flow: its first frame raises GAME_INIT.
// Owns: no state of its own; the saved record lives in the encrypted store.
#pragma once

#include <optional>

#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"
#include "game/persistence/SaveGameData.h"

namespace KeloPuzzle {

struct StringData;
class ITutorialScript;
class GamePlayController;

class LoadAndSave : public engine::ComponentOf<LoadAndSave, engine::Behaviour>, public IController, public IEventStart {
public:
    void LocateController() override;
    bool IsActive() override;
    /// Raises GAME_INIT, sets the game stage to GAME_INIT and caches its partners.
    void BehaviourStart() override;

    /// The saved game, or none: nothing stored, the JSON text for null, or a record that is
    /// refused because it does not read as a saved game or fails CheckSaveGameData on this board.
    /// A refused record is logged and deleted, so that it is neither resumed nor saved again.
    std::optional<SaveGameData> GetData();
    /// Deletes the saved game: from now on GetData gives none.
    void SetGameOver();

    /// Pause and quit come from the platform directly, not through the hub.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    /// A desktop window that loses the focus is not paused, but the game is written then too: a
    /// game left behind another window is the one a logout or a crash would otherwise lose.
    void OnApplicationFocus(bool focused) override;
    /// On the desktop, where a crash or a power cut is the likelier end of a session than a
    /// pause, the game is also written each time the board comes to rest in play. The engine's
    /// late update, not the hub's: it runs after the frame's routines and tweens, so the rest is
    /// written in the frame it is reached.
    void LateUpdate() override;

private:
    /// Writes the game when it is in play on an idle board outside the tutorial.
    void SaveGame();
    void OnResume();

    StringData* m_StringData = nullptr;
    ITutorialScript* m_TutorialController = nullptr;
    GamePlayController* m_GamePlayController = nullptr;
    /// Whether the board was idle in play at the last frame's end.
    bool m_WasIdle = false;
};

} // namespace KeloPuzzle
