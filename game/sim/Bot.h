// `--bot`: a player that plays the running game (windowed or headless) through the pointer, as a
// finger would: when the board is at rest and nothing covers it, it picks a move with the seeded
// policy of the rules, presses on the brick, drags it over a few frames and lets go; it answers the
// continue offer (take or decline, drawn from its seed), closes ads when they let it, and starts
// the next game from the final panel.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/EngineSystem.h"
#include "game/rules/BotPolicy.h"

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

/// An engine system that feeds the pointer queue the platform feeds; it reads the board through
/// BoardWatch and owns no game state (its own: the gesture under way and the panel it answers).
class Bot final : public engine::EngineSystem {
public:
    /// Starts playing with the policy seeded by `seed`. `games` above 0: after that many games
    /// ended it asks the engine to quit instead of starting another.
    void Start(uint64_t seed, int games = 0);
    bool IsOn() const { return m_On; }
    /// Moves dropped, and games that reached their final panel.
    int Moves() const { return m_Moves; }
    int GamesEnded() const { return m_GamesEnded; }

    void Animate() override;
    /// While it waits, for a busy game (moves playing out, a panel on its way) or the frames it
    /// gives itself before it acts, its look each frame changes nothing but that count. Otherwise
    /// it acts, and blocks.
    void QuietUntil(engine::QuietHorizon& horizon) const override;
    void PassFrames(int64_t frames, float delta, float unscaledDelta) override;

private:
    enum class Phase { Wait, Pick, Drag, Hold, Click };
    /// What the game waits for the player to do.
    enum class Target { None, AdClose, Continue, FinalPanel, Board };
    void Decide();
    /// What the game waits for the player to do now.
    Target Look() const;
    bool PlayMove();
    /// Presses and, the next frame, releases the pointer on an interface object.
    void Click(const engine::GameObject& target);

    bool m_On = false;
    Rules::BotPolicy m_Policy{0};
    int m_GameLimit = 0;
    Phase m_Phase = Phase::Wait;
    /// Frames to wait before the next decision, and frames of the phase under way.
    int m_Wait = 0;
    int m_Frame = 0;
    engine::Vec2 m_From;
    engine::Vec2 m_To;
    /// The continue offer already answered (the panel is still on its way out).
    bool m_Answered = false;
    bool m_TookContinue = false;
    Target m_Target = Target::None;
    bool m_FinalShown = false;
    int m_Moves = 0;
    int m_GamesEnded = 0;
};

} // namespace KeloPuzzle
