// The invariant check: rests found from the play stages (as the state file finds them), each one
// put to the rules model's queries and the scene's own records.
#include "game/sim/InvariantCheck.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/pool/ObjectPool.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
#include "game/core/Components.h"
#include "game/rules/BoardModel.h"
#include "game/sim/BoardWatch.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

std::vector<std::string> InvariantCheck::CheckBoard(bool gameOver) {
    std::vector<std::string> faults;
    Rules::BoardModel model(GameRules());
    std::string fault;
    BoardState& state = BoardState::Of();
    if (!state.CopyBoard(model, fault)) {
        // Two bricks on a cell or one outside: the rest of the checks would read nonsense.
        faults.push_back("a brick is not legal on the board: " + fault);
        return faults;
    }
    // The store's records show what the rules hold once the view has played all back.
    if (std::string view = state.ViewFault(); !view.empty()) {
        faults.push_back(view);
    }
    const std::vector<uint32_t> cells = BoardWatch::SceneCells();
    for (int r = 0; r < model.Height() && size_t(r) < cells.size(); ++r) {
        if (cells[size_t(r)] != model.RowBits(r)) {
            faults.push_back("row " + std::to_string(r) + ": the scene marks cells " +
                             std::to_string(cells[size_t(r)]) + " taken, the bricks cover " +
                             std::to_string(model.RowBits(r)));
        }
    }
    int preview = 0;
    for (const Rules::Brick& b : model.Bricks()) {
        if (b.row == Rules::kPreviewRow) {
            ++preview;
        } else if (model.LandingRow(b) != b.row) {
            faults.push_back("the brick at row " + std::to_string(b.row) + ", column " + std::to_string(b.colStart) +
                             " floats (it would land on row " + std::to_string(model.LandingRow(b)) + ")");
        }
    }
    for (int r = 0; r < model.Height(); ++r) {
        if (model.IsRowFull(r)) {
            faults.push_back("row " + std::to_string(r) + " is full at rest");
        }
    }
    if (!gameOver && model.Highest() >= model.Height() - 1) {
        faults.push_back("a brick lies on the top row of a game in play");
    }
    if (preview == 0) {
        faults.push_back("there is no preview row");
    }
    if (!gameOver) {
        if (std::string records = BoardWatch::RecordsFault(); !records.empty()) {
            faults.push_back(records);
        }
    }
    return faults;
}

int InvariantCheck::PoolsBeyondBoard(std::set<int>& templates) {
    const engine::ObjectPool& pools = engine::ObjectPool::Get();
    int held = 0;
    for (const engine::GameObject* obj : BoardWatch::HeldObjects()) {
        if (const int tmpl = pools.TemplateOf(*obj); tmpl != 0) {
            templates.insert(tmpl);
            ++held;
        }
    }
    int out = 0;
    for (int tmpl : templates) {
        out += pools.SpawnedCount(tmpl);
    }
    return out - held;
}

int InvariantCheck::OutBeyondBoard() {
    const engine::ObjectPool& pools = engine::ObjectPool::Get();
    int held = 0;
    for (const engine::GameObject* obj : BoardWatch::HeldObjects()) {
        held += pools.TemplateOf(*obj) != 0 ? 1 : 0;
    }
    return pools.SpawnedTotal() - held;
}

void InvariantCheck::Report(const std::string& what) {
    ++m_Violations;
    if (m_First.empty()) {
        m_First = what;
    }
    engine::Log::Error("invariant broken: " + what);
}

void InvariantCheck::Animate() {
    if (!m_On) {
        return;
    }
    const Rec::GamePlay& play = Components::GamePlay();
    const int score = Components::Player().score;
    if (play.gameStage == Rec::GameStage::GAME_INIT) {
        // A new game has cleared the last one away: every pool is back at its level, whatever
        // killed the timers of the effects and pop-ups that were still out. The level is that of
        // the first new game after one was played.
        if (m_InGame) {
            const int out = OutBeyondBoard();
            if (m_StartLevel >= 0 && out > m_StartLevel) {
                Report("a new game starts with " + std::to_string(out - m_StartLevel) +
                       " objects more out of the pools than the first new game did");
            }
            m_StartLevel = std::max(m_StartLevel, out);
        }
        m_InGame = false;
        m_WasIdle = false;
        m_WasOver = false;
        return;
    }
    if (!m_InGame) {
        m_InGame = true;
        m_Score = score;
        m_PoolExtra = 0;
    } else if (score < m_Score) {
        Report("the score fell from " + std::to_string(m_Score) + " to " + std::to_string(score) + " within a game");
    }
    m_Score = score;

    const bool idle = BoardWatch::IsIdle();
    const bool over = BoardWatch::IsGameOver();
    if ((idle && !m_WasIdle) || (over && !m_WasOver)) {
        ++m_Rests;
        for (const std::string& fault : CheckBoard(over)) {
            Report(fault);
        }
        // Out of the pools the board's objects come from, exactly those the board holds: none
        // lost by a path that forgot to recycle (the tutorial's pieces come and go with its script).
        if (idle && !BoardWatch::IsTutorial()) {
            const int extra = PoolsBeyondBoard(m_Templates);
            if (extra != 0 && extra != m_PoolExtra) {
                Report("the pools have " + std::to_string(extra) +
                       " objects out beyond those the board holds, from its objects' templates");
            }
            m_PoolExtra = extra;
        }
    }
    m_WasIdle = idle;
    m_WasOver = over;
}

} // namespace KeloPuzzle
