// The bot's choices: which move to play on a board (the hint's move where one fills a row, else
// the move after which the stack stands lowest, equal moves drawn from the bot's own seeded
// generator) and whether to take a continue offer. Plain C++, shared by the bot that plays the
// scene and the balance simulator, so both play the same games for the same seed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/rules/BoardModel.h"
#include "game/rules/HintSolver.h"

namespace KeloPuzzle::Rules {

class BotPolicy {
public:
    explicit BotPolicy(uint64_t seed);

    /// The move to play on the model's board; none when no board brick can slide anywhere else.
    std::optional<Move> Choose(const BoardModel& model);
    /// Whether to take the continue offered now (one draw, half the time).
    bool TakesContinue();

    /// A number in [0, bound) from the bot's generator. @warning bound above 0.
    uint32_t Draw(uint32_t bound);

private:
    uint64_t m_State;
    HintSolver m_Solver;
    std::vector<Move> m_Ties;
};

} // namespace KeloPuzzle::Rules
