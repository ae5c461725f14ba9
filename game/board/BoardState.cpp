// The rules model of the scene, brought up to the board the store shows.
#include "game/board/BoardState.h"

#include "game/board/BoardRules.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/GameHooks.h"
#include "game/core/RandomHelper.h"

namespace KeloPuzzle {

BoardState::BoardState() : m_Model(GameRules()) {}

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
    model.Reset();
    model.SetIdBase(-1, -1);
    ComponentMap<Component::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        model.AddBrick(ToRulesBrick(map.Get(id)));
    }
    const Component::Player& player = Components::Player();
    const Component::GamePlay& play = Components::GamePlay();
    model.score = player.score;
    model.combo = player.combo;
    model.level = player.testDifficult;
    model.playStep = play.playStep;
    model.isPlayContinue = play.isPlayContinue;
    Rules::TutorialState& t = model.tutorial;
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

void BoardState::LockPointsForTutorial() {
    SetPointsLock(true, 0);
}

void BoardState::SetPointsLock(bool isHaveTut, int spawnAfterTut) {
    m_IsHaveTut = isHaveTut;
    m_SpawnAfterTut = spawnAfterTut;
}

} // namespace KeloPuzzle
