// The rules model of the scene: the board's state, the one checked way onto it, and its reads.
#include "game/board/BoardState.h"

#include "game/board/BoardRules.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/GameHooks.h"
#include "game/core/RandomHelper.h"

namespace KeloPuzzle {

BoardState::BoardState() : m_Model(GameRules()) {
    // Bricks the rules create count down from -1: no object's id is negative.
    m_Model.SetIdBase(-1, -1);
}

// The spare is created on the first call that finds no registered state, and later calls of that
// kind share it, along with whatever was left on it.
BoardState& BoardState::Of() {
    if (BoardState* state = Controllers::Get<BoardState>()) {
        return *state;
    }
    static BoardState spare;
    return spare;
}

Rules::BoardModel& BoardState::Model() {
    // The tables follow the data records: GameRules() rebuilds them in place when the records
    // changed (the model holds the same tables object throughout).
    GameRules();
    Rules::BoardModel& model = m_Model;
    model.level = Components::Player().testDifficult;
    Rules::TutorialState& t = model.tutorial;
    // Reset before the script is asked, so without a tutorial script the counters fall back to
    // their defaults instead of keeping values from an earlier call. The two lock fields come from
    // this object in either case.
    t = Rules::TutorialState{};
    if (const auto* script = Controllers::Get<ITutorialScript>()) {
        t.isTutorial = script->IsTutorial();
        t.tutOrder = script->TutOrder();
        t.countRowTut2 = script->CountRowTut2();
        t.tutIndexData = script->TutIndexData();
    }
    t.IsHaveTut = m_IsHaveTut;
    t.spawnAfterTut = m_SpawnAfterTut;
    model.SetRandom(&RandomHelper::Rules());
    return model;
}

// [SECTION] Setting up a board

void BoardState::NewGame() {
    m_Model.Reset();
    ShowCounters();
}

void BoardState::SetScore(int score, int combo) {
    m_Model.score = score;
    m_Model.combo = combo;
    ShowCounters();
}

// Copies in one direction, from the model to the store's records. Methods here that change a
// counter do so in the model and then call this.
void BoardState::ShowCounters() {
    Component::Player& player = Components::Player();
    player.score = m_Model.score;
    player.combo = m_Model.combo;
    Component::GamePlay& play = Components::GamePlay();
    play.playStep = m_Model.playStep;
    play.isPlayContinue = m_Model.isPlayContinue;
}

// Works in two passes: the first tries the whole list on a copy, the second repeats it on the real
// model, where no brick can clash any more.
std::string BoardState::Lay(const std::vector<Rules::Brick>& bricks, std::vector<int>* ids) {
    // Checked on a copy first: a list refused at its fifth brick leaves the board as it was.
    Rules::BoardModel trial = Model();
    for (size_t i = 0; i < bricks.size(); ++i) {
        const std::string fault = trial.IsValidBrick(bricks[i]);
        if (!fault.empty()) {
            return "brick " + std::to_string(i) + ": " + fault;
        }
        // Added to the trial so that later bricks are checked against this one too. If the first
        // two bricks of a list share a cell, the second is refused with a text starting "brick 1:
        // ", counting from 0.
        trial.AddBrick(bricks[i]);
    }
    for (Rules::Brick brick : bricks) {
        // The id, step and destroy mark of the caller's brick are replaced; its other fields are
        // laid as given.
        brick.id = m_Model.NewId();
        brick.playStep = m_Model.playStep;
        brick.isDestroy = false;
        m_Model.AddBrick(brick);
        if (ids != nullptr) {
            ids->push_back(brick.id);
        }
    }
    return {};
}

void BoardState::Adopt(const std::vector<std::pair<int, int>>& made) {
    for (const auto& [rulesId, objectId] : made) {
        // No object could be made: the brick goes, as nothing shows it or can be moved.
        if (objectId == 0) {
            m_Model.RemoveBrick(rulesId);
        } else {
            m_Model.Rename(rulesId, objectId);
        }
    }
    // Runs after the renaming, because the store lists its records under the objects' ids, which
    // the model knows only from then on.
    m_Model.OrderAs(*Components::MapBrick().GetArrayObjID());
}

void BoardState::RemoveAllBricks() {
    while (!m_Model.Bricks().empty()) {
        m_Model.RemoveBrick(m_Model.Bricks().back().id);
    }
}

void BoardState::CountEmptyDrop() {
    ++m_Model.playStep;
    ShowCounters();
}

// [SECTION] Reads

const Rules::Brick* BoardState::Find(int id) {
    // Reads the model directly, without the refresh that Model() does. The pointer leads into the
    // model's own brick list, so use it before bricks are added or removed.
    const int index = m_Model.FindById(id);
    return index >= 0 ? &m_Model.Bricks()[size_t(index)] : nullptr;
}

// Refreshes the model through Model() first, so the level copied is the current one.
bool BoardState::CopyBoard(Rules::BoardModel& into, std::string& fault) {
    const Rules::BoardModel& model = Model();
    into.Reset();
    into.SetIdBase(-1, -1);
    into.score = model.score;
    into.combo = model.combo;
    into.level = model.level;
    for (size_t i = 0; i < model.Bricks().size(); ++i) {
        const Rules::Brick& b = model.Bricks()[i];
        // Assigned for each brick, so it ends empty when all of them fit. On a board without
        // bricks the caller's text is left as it was.
        fault = into.IsValidBrick(b);
        if (!fault.empty()) {
            fault = "brick " + std::to_string(i) + ": " + fault;
            return false;
        }
        into.AddBrick(b);
    }
    return true;
}

// Checks the brick records first, then the number of bricks, the score and combo, and last the
// step counter, and returns at the first difference.
std::string BoardState::ViewFault() {
    const Rules::BoardModel& model = m_Model;
    ComponentMap<Component::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        const Component::Brick& r = map.Get(id);
        const Rules::Brick* b = Find(id);
        const std::string record = "the brick record " + std::to_string(id) + " (size " + std::to_string(r.size) +
                                   ", row " + std::to_string(r.row) + ", column " + std::to_string(r.colStart) +
                                   ", colour " + std::to_string(r.color) + ")";
        // Must come before the comparison below, which reads through the pointer.
        if (b == nullptr) {
            return record + " is no brick of the rules";
        }
        if (b->size != r.size || b->row != r.row || b->colStart != r.colStart || b->color != r.color) {
            return record + " shows the rules' brick of size " + std::to_string(b->size) + ", row " +
                   std::to_string(b->row) + ", column " + std::to_string(b->colStart) + ", colour " +
                   std::to_string(b->color) + " wrongly";
        }
    }
    // The loop only proves that each record has its brick. The count finds bricks without a
    // record: three matching records against four bricks pass the loop and are caught here.
    if (map.Count() != model.Bricks().size()) {
        return "the store keeps " + std::to_string(map.Count()) + " brick records for the rules' " +
               std::to_string(model.Bricks().size()) + " bricks";
    }
    const Component::Player& player = Components::Player();
    if (player.score != model.score || player.combo != model.combo) {
        return "the player's score " + std::to_string(player.score) + " and combo " + std::to_string(player.combo) +
               " are not the rules' " + std::to_string(model.score) + " and " + std::to_string(model.combo);
    }
    if (Components::GamePlay().playStep != model.playStep) {
        return "the step counter " + std::to_string(Components::GamePlay().playStep) + " is not the rules' " +
               std::to_string(model.playStep);
    }
    return {};
}

// [SECTION] The tutorial's points lock

void BoardState::LockPointsForTutorial() {
    // The zero restarts the count of pushes made under the lock.
    SetPointsLock(true, 0);
}

// Only stores the values; the rules see them at the next call of Model(), which copies them into
// the tutorial state.
void BoardState::SetPointsLock(bool isHaveTut, int spawnAfterTut) {
    m_IsHaveTut = isHaveTut;
    m_SpawnAfterTut = spawnAfterTut;
}

} // namespace KeloPuzzle
