// `--bot`: a player that plays the running game (windowed or headless) through the pointer, as a
// finger would: when the board is at rest and nothing covers it, it picks a move with the seeded
// policy of the rules, presses on the brick, drags it over a few frames and lets go; it answers the
// continue offer (take or decline, drawn from its seed), closes ads when they let it, and starts
// the next game from the final panel. With a log it writes down, as it goes, every rest in play it
// sees and every move it lets go of, so that a run killed at any moment leaves a record of how far
// it had played.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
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
    /// `--bot-log FILE`: FILE (emptied) gets one line per event, each flushed to the system as it is
    /// written, so that a kill loses no line written before it:
    ///   "rest M BOARD" when the board comes to rest in play outside the tutorial (M: the moves let
    ///   go of so far; BOARD: {"bricks","preview","score","combo"} as the state file has them),
    ///   "move M" when the bot lets go of its M-th move, "over M" when a game ends.
    /// A rest is seen in the frame it is reached, before the game's late update saves it. False
    /// when FILE cannot be opened.
    bool OpenLog(const std::string& path);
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
    /// Writes the log's lines for what changed since the last frame.
    void NoteRestsAndEnds();
    /// The rests the game saves: idle in play, outside the tutorial (a change is a log line due).
    static bool InPlayAtRest();
    void WriteLine(const std::string& line);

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
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> m_Log;
    bool m_WasInPlay = false;
    bool m_WasOver = false;
};

} // namespace KeloPuzzle
