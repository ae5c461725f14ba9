// `--state-file FILE`: the running game (windowed or headless) keeps FILE holding the board as one
// line of the scenario runner, plus where each board brick shows in the window, rewritten whole at
// every rest so that tools and end-to-end tests can read it at any moment and drag a brick.
#pragma once

#include <array>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/loop/EngineSystem.h"
#include "game/core/Component/Enums.h"
#include "game/sim/BoardWatch.h"

namespace KeloPuzzle {

class BoardController;

/// An engine system: it watches the board of the running game each frame and writes FILE (a
/// temporary file next to it, then a rename) when the board comes to rest in play, when a game ends,
/// when the window's picture moves or changes size while the board is at rest, and never in
/// between. Owns no game state.
class StateFile final : public engine::EngineSystem {
public:
    /// Starts keeping `path`. An empty path keeps nothing.
    void Open(std::filesystem::path path);
    const std::filesystem::path& Path() const { return m_Path; }
    /// Files written so far.
    int Writes() const { return m_Writes; }

    /// Each board brick's rectangle on the output (the window, or the logical picture headless):
    /// {row,colStart,x,y,w,h} in pixels from the top-left corner, sorted like the bricks.
    static nlohmann::ordered_json BrickRects();

    void Animate() override;
    void OnSceneUnloading(engine::Scene& scene) override;
    void OnEngineShutdown() override;

private:
    void Write();
    /// Where the picture's corners show on the output now: a resize, a fullscreen switch or a
    /// move of the letterbox changes it, and with it every rectangle.
    static std::array<engine::Vec2, 2> OutputPlace();

    std::filesystem::path m_Path;
    BoardWatch m_Watch;
    /// The board controller of a scene that went: never hooked again.
    const BoardController* m_Gone = nullptr;
    bool m_WasIdle = false;
    Component::GameStage m_LastGameStage = Component::GameStage::GAME_INIT;
    Component::GamePlayStage m_LastPlayStage = Component::GamePlayStage::NONE;
    /// The player's drops since the game on the board started (a new game starts again at 0).
    int m_Moves = 0;
    /// The output's place at the last write.
    std::array<engine::Vec2, 2> m_WrittenPlace{};
    int m_Writes = 0;
    bool m_Failing = false;
};

} // namespace KeloPuzzle
