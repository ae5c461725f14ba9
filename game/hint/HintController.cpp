// The hint: the request, the frame-by-frame search, the delayed show with its ghost, shadow and
// arrow, and every way it is taken down.
#include "game/hint/HintController.h"

#include <cstdint>
#include <limits>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardState.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/PrefabHelper.h"
#include "game/presentation/PlayerSettings.h"
#include "game/services/IAnalyticABTestService.h"
#include "game/services/ServicesManager.h"
#include "game/tutorial/TutorialController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

// Ghost and shadow are cloned from a brick template, so any collider they bring is switched off
// and only the real brick keeps its own.
void DisableCollider(engine::GameObject* obj) {
    if (auto* collider = obj->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = false;
    }
}

engine::AnimationCurve ToCurve(const std::vector<CurveKey>& keys) {
    std::vector<engine::Keyframe> frames;
    frames.reserve(keys.size());
    for (const CurveKey& k : keys) {
        frames.push_back({k.time, k.value, k.inTangent, k.outTangent});
    }
    return engine::AnimationCurve(std::move(frames));
}

// Takes null and already destroyed objects, so callers can pass a failed clone or an emptied
// reference unchecked.
void DestroyObject(engine::GameObject* obj) {
    if (obj != nullptr && !obj->IsDestroyed()) {
        obj->GetScene().Destroy(obj);
    }
}

} // namespace

// [SECTION] Life cycle

HintController::HintController() = default;
HintController::~HintController() = default;

void HintController::LocateController() {
    // Registered under two types, so a caller that only asks for hints can look up the interface
    // without knowing this class.
    Controllers::Add<HintController>(this);
    Controllers::Add<IHintRequests>(this);
}

bool HintController::IsActive() {
    return Object().ActiveSelf();
}

void HintController::SetListenEvents(EventController* controller, EventsList* events) {
    if (controller == nullptr || events == nullptr) {
        return;
    }
    controller->ListenEvent({events->REPLAY_IN_GAMEOVER, events->REPLAY_IN_HIGHSCORE, events->REPLAY_ON_HEADER},
                            [this](EventParam) { StopShowingHint(); });
}

void HintController::BehaviourStart() {
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_TutorialController = Controllers::Get<TutorialController>();
}

// [SECTION] Request and search

void HintController::CalculateAndShowHint() {
    // The flag stands from the request until StopShowingHint, even when the search finds nothing
    // worth showing, so repeated calls in between neither restart the search nor the delay.
    if (m_TutorialController == nullptr || m_TutorialController->IsTutorial() || m_IsShowingHint) {
        return;
    }
    if (PlayerSettings::IsHintOff()) {
        return;
    }
    m_IsShowingHint = true;
    if (m_CalculateHintCorou) {
        StopRoutine(m_CalculateHintCorou);
    }
    if (m_ShowHintCorou) {
        StopRoutine(m_ShowHintCorou);
    }
    // Both routines run side by side: the search keeps m_BestHint up to date, and the show reads
    // it once, after its delay.
    m_CalculateHintCorou = StartRoutine(CalculateHint());
    m_ShowHintCorou = StartRoutine(ShowHint());
}

engine::Routine HintController::CalculateHint() {
    m_BestHint.reset();
    // The snapshot: the board's bricks in order with their occupancy (the solver copies them).
    m_Solver.Start(BoardState::Of().Model());
    m_IsSearching = true;
    // One candidate per frame, and one more frame when a brick's columns are done.
    while (m_Solver.Step() != Rules::HintSolver::Work::Done) {
        // Published after every step, so the show can take a partial result if the delay ends
        // before the search.
        m_BestHint = m_Solver.Best();
        co_await engine::NextFrame{};
    }
    // The step that returns Done leaves the loop before the copy inside it, so the final best is
    // taken here.
    m_BestHint = m_Solver.Best();
    m_IsSearching = false;
}

// The group stays -1 when no test is named, the service is absent or the test is not active.
// Without hint data the delay is a fixed 5 seconds.
float HintController::IdleDelay() const {
    if (m_Data == nullptr) {
        return 5.0f;
    }
    int group = -1;
    if (!m_Data->HintDelayTest.empty()) {
        if (const IAnalyticABTestService* ab = ServicesManager::ABTest();
            ab != nullptr && ab->IsActive(m_Data->HintDelayTest)) {
            group = ab->GetValue(m_Data->HintDelayTest);
        }
    }
    return m_Data->DelayForGroup(group);
}

engine::Routine HintController::ShowHint() {
    co_await engine::RealSeconds{IdleDelay()};
    // Whatever the search has found by now is shown, finished or not.
    if (!m_BestHint || m_BestHint->NumRowClear < 1) {
        co_return;
    }
    ShowBestHint();
}

// [SECTION] Display

void HintController::ShowBestHint() {
    // The search worked on a snapshot and the delay has passed since, so the brick is looked up
    // again by id and may be gone. Leaving here needs no undoing, as nothing has been cloned or
    // hidden yet.
    Rec::Brick* brick = Components::MapBrick().Find(m_BestHint->BrickId);
    if (brick == nullptr || brick->obj == nullptr || brick->transform == nullptr || brick->sprBrick == nullptr ||
        m_PrefabData == nullptr || m_Data == nullptr || m_Data->HintSprs.empty() || m_Data->ArrowSprs.empty()) {
        return;
    }
    const engine::GameObject* tmpl = m_PrefabData->GetPrefabBySize(brick->size);
    engine::GameObject* ghost = PrefabHelper::Clone(tmpl);
    engine::GameObject* shadow = PrefabHelper::Clone(tmpl);
    engine::GameObject* arrow = PrefabHelper::Clone(m_Arrow);
    // All three objects or none: a partial set is destroyed before any reference is stored, and
    // the brick's own sprite stays visible.
    if (ghost == nullptr || shadow == nullptr || arrow == nullptr) {
        DestroyObject(ghost);
        DestroyObject(shadow);
        DestroyObject(arrow);
        return;
    }
    m_BrickHint.Set(brick->obj);
    m_ObjHint.Set(ghost);
    m_ShadowHint.Set(shadow);
    m_ArrowHint.Set(arrow);

    GridSystem& grid = Systems::Grid();
    BrickSystem& bricks = Systems::Brick();
    // Everything is layered around the brick's own order. With order 10 the shadow draws at 9, the
    // ghost at 11 and the arrow at 13.
    const int order = brick->sprBrick->SortingOrder;
    const engine::Vec3 scale = brick->transform->LocalScale();
    for (engine::GameObject* copy : {ghost, shadow}) {
        DisableCollider(copy);
        engine::Transform& t = copy->GetTransform();
        // Pooled clones come back under their last parent: the slide works in world x.
        t.SetParent(nullptr);
        t.SetLocalScale(scale);
        t.SetRotation(engine::Quat{});
        if (t.ChildCount() > 1) {
            t.GetChild(1)->Object().SetActive(false);
        }
    }

    engine::SpriteRenderer* shadowSpr = shadow->GetComponent<engine::SpriteRenderer>();
    const engine::Vec2 target = grid.GetGridPos(brick->row, m_BestHint->EndCol, brick->size);
    if (shadowSpr != nullptr) {
        shadowSpr->Sprite = m_Data->GetHintSprBySize(brick->size);
        shadowSpr->SortingOrder = order - 1;
        shadowSpr->Tint = engine::Color::White();
    }
    shadow->GetTransform().SetPosition({target.x, target.y, 0.0f});

    engine::SpriteRenderer* ghostSpr = ghost->GetComponent<engine::SpriteRenderer>();
    if (ghostSpr != nullptr) {
        ghostSpr->Sprite = bricks.GetBrickSprite(brick->size, brick->color);
        ghostSpr->SortingOrder = order + 1;
        ghostSpr->Tint = engine::Color::White();
        // The ghost stands in for the brick, so it takes the same sorting layer and mask setting.
        ghostSpr->SortingLayerName = brick->sprBrick->SortingLayerName;
        ghostSpr->Mask = brick->sprBrick->Mask;
        ghostSpr->AmbientRate = kSlideRate;
    }
    engine::Transform& ghostT = ghost->GetTransform();
    ghostT.SetPosition({brick->pos.x, brick->pos.y, 0.0f});

    // Right when the brick is left of its target (or on it), else left.
    const bool isRight = brick->pos.x <= target.x;
    const int nextCol = isRight ? brick->colStart + 1 : brick->colStart - 1;
    // The slide ends midway between the brick's place and the neighbouring column, however far the
    // target is. With columns 1 unit apart and the brick at x 2, it ends at 2.5 going right or 1.5
    // going left.
    const float slideEnd = (brick->pos.x + grid.GetGridPos(brick->row, nextCol, brick->size).x) * 0.5f;
    // The arrow sits on the brick's leading cell. A brick covers size + 1 cells, so size 2 at
    // column 3 covers 3 to 5: the arrow goes on 5 (3 + 2) for right and on 3 for left.
    const engine::Vec2 arrowPos = isRight ? grid.GetGridPos(brick->row, brick->colStart + brick->size, 0)
                                          : grid.GetGridPos(brick->row, brick->colStart, 0);
    engine::Transform& arrowT = arrow->GetTransform();
    arrowT.SetParent(nullptr);
    arrowT.SetLocalScale(scale);
    arrowT.SetPosition({arrowPos.x, arrowPos.y, 0.0f});
    // The template is used unrotated for right, and half a turn about z makes it point left.
    arrowT.SetRotation(isRight ? engine::Quat{} : engine::Quat::Euler({0.0f, 0.0f, 180.0f}));
    if (arrowT.ChildCount() > 0) {
        if (auto* arrowSpr = arrowT.GetChild(0)->Object().GetComponent<engine::SpriteRenderer>()) {
            arrowSpr->Sprite = m_Data->GetArrowSprByColor(brick->color);
            arrowSpr->SortingOrder = order + 3;
            arrowSpr->AmbientRate = kSlideRate;
        }
    }
    // Attached only after its world placement is set; from here the arrow moves with the ghost.
    arrowT.SetParent(&ghostT);

    // Hidden so that only the sliding ghost is seen; StopShowingHint finds the brick through
    // m_BrickHint and shows it again.
    brick->sprBrick->Enabled = false;

    // Every cycle starts again from the brick's place: HintCurve maps it onto the half column.
    m_HintTween = engine::Tweens::MoveLocalX(ghostT, slideEnd, kSlideDuration)
                      .SetEase(ToCurve(m_Data->HintCurve))
                      .SetLoops(std::numeric_limits<int32_t>::max(), engine::LoopType::Restart)
                      .SetAmbient();

    // An electro brick's effects would stay behind on the hidden brick, so they move under the
    // ghost until GiveEffectsBack returns them.
    if (const Rules::Brick* rules = BoardState::Of().Find(brick->id); rules != nullptr && rules->IsElectro()) {
        for (engine::GameObject* fx : brick->effects) {
            if (fx != nullptr) {
                fx->GetTransform().SetParent(&ghostT);
            }
        }
    }
}

// [SECTION] Taking it down

void HintController::StopShowingHint() {
    // Also works with no hint on show, since each handle and reference is checked before use.
    // Clearing the flag lets the next request through.
    m_IsShowingHint = false;
    if (m_CalculateHintCorou) {
        StopRoutine(m_CalculateHintCorou);
        m_CalculateHintCorou = {};
    }
    if (m_ShowHintCorou) {
        StopRoutine(m_ShowHintCorou);
        m_ShowHintCorou = {};
    }
    m_IsSearching = false;
    // The tween drives the ghost's transform, so it is ended before the ghost is destroyed.
    if (m_HintTween.IsPlaying()) {
        m_HintTween.Kill();
    }
    m_HintTween = {};
    // The electro effects ride on the ghost: they go back to the brick before the ghost goes.
    GiveEffectsBack();
    DestroyObject(m_ShadowHint.Get());
    DestroyObject(m_ObjHint.Get());
    m_ShadowHint.Reset();
    m_ObjHint.Reset();
    // The arrow hangs under the ghost, so it gets no destroy of its own; only the reference is
    // cleared.
    m_ArrowHint.Reset();
    if (engine::GameObject* obj = m_BrickHint.Get()) {
        if (auto* spr = obj->GetComponent<engine::SpriteRenderer>()) {
            spr->Enabled = true;
        }
    }
    // A wait still pending would otherwise ask for a new hint after this one was taken down.
    if (m_HintAfterContinue) {
        StopRoutine(m_HintAfterContinue);
        m_HintAfterContinue = {};
    }
}

void HintController::GiveEffectsBack() {
    engine::GameObject* obj = m_BrickHint.Get();
    if (obj == nullptr) {
        return;
    }
    // Bricks are keyed by their object's id. A brick no longer in the map has no record to restore
    // from, so its effects are left alone.
    Rec::Brick* brick = Components::MapBrick().Find(obj->InstanceId());
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    for (size_t i = 0; i < brick->effects.size(); ++i) {
        engine::GameObject* fx = brick->effects[i];
        if (fx == nullptr || fx->IsDestroyed()) {
            continue;
        }
        engine::Transform& t = fx->GetTransform();
        // The parent comes first, because the stored position is relative to the brick. effects
        // and effectsPos pair up by index, and an effect without a stored position is only
        // reparented.
        t.SetParent(brick->transform);
        if (i < brick->effectsPos.size()) {
            t.SetLocalPosition(brick->effectsPos[i]);
        }
    }
}

// [SECTION] After a continue

void HintController::HintAfterContinue() {
    // A second call restarts the wait, so two waits never run together.
    if (m_HintAfterContinue) {
        StopRoutine(m_HintAfterContinue);
    }
    m_HintAfterContinue = StartRoutine(IE_HintAfterContinue());
}

engine::Routine HintController::IE_HintAfterContinue() {
    co_await engine::Seconds{kAfterContinueDelay};
    // The handle is emptied before the request, as the wait is over and nothing is left to stop.
    // The request still passes the usual checks, so it can be ignored.
    m_HintAfterContinue = {};
    CalculateAndShowHint();
}

} // namespace KeloPuzzle
