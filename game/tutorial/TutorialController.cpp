// The tutorial's script: start, the two guided steps with their hand, overlay and shadow, the
// prepared rows, and the end with its stored flag.
#include "game/tutorial/TutorialController.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/PrefabHelper.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

// [SECTION] Life cycle

void TutorialController::LocateController() {
    // Registered under both types, so code that knows just the interface reaches the same object
    // as code that asks for the concrete class.
    Controllers::Add<TutorialController>(this);
    Controllers::Add<ITutorialScript>(this);
}

bool TutorialController::IsActive() {
    return Object().ActiveSelf();
}

void TutorialController::BehaviourStart() {
    // These pointers are looked up once and kept. Until this has run they are null, which is why
    // the methods below test them before use.
    m_TutorialData = Controllers::Get<TutorialData>();
    m_SpawnController = Controllers::Get<SpawnController>();
    m_BrickController = Controllers::Get<BrickController>();
    m_HintData = Controllers::Get<HintData>();
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_StringData = Controllers::Get<StringData>();
}

// [SECTION] The done flag

bool TutorialController::IsDoneTut() const {
    IDataService* secure = ServicesManager::DataSecure();
    // Without a store or a key name the tutorial counts as not done.
    if (secure == nullptr || m_StringData == nullptr) {
        return false;
    }
    return secure->GetInt(m_StringData->keyTutorial, 0) != 0;
}

void TutorialController::ResetDoneTut() {
    if (IDataService* secure = ServicesManager::DataSecure(); secure != nullptr && m_StringData != nullptr) {
        secure->SetInt(m_StringData->keyTutorial, 0);
    }
}

// [SECTION] The script

void TutorialController::StartTutorial() {
    if (m_BrickController != nullptr) {
        // Points stay locked until the second row after the script.
        m_BrickController->State().LockPointsForTutorial();
    }
    // DoneTutorial() turns this back on, so a script that is started has to reach it for the
    // button to respond again.
    if (m_ButtonSetting != nullptr) {
        m_ButtonSetting->RaycastTarget = false;
    }
    m_IsTutorial = true;
    Tutorial1();
}

void TutorialController::Tutorial1() {
    // The counters restart before any row is spawned, because SpawnRowInData() reads tutIndexData
    // and advances it. With full data, row 1 gets dataTut[0], row 0 gets dataTut[1] and the
    // preview row -1 gets dataTut[2], which leaves the index at 3. Swapping the calls would swap
    // the boards' contents.
    tutOrder = 1;
    tutIndexData = 0;
    countRowTut2 = 0;
    SpawnRowInData(1);
    SpawnRowInData(0);
    SpawnRowInData(-1);

    // m_ShadowTut tracks a single shadow, so the old one has to go before a new one is stored;
    // otherwise it would stay on show with nothing pointing to it.
    DestroyShadowTut();
    // Row 0 where the first guided move's brick must land.
    const GuidedMoveTut* move = m_TutorialData != nullptr ? m_TutorialData->GuidedMove(1) : nullptr;
    if (engine::GameObject* shadow = move != nullptr ? SpawnShadow(1, move->to, move->size, "UI") : nullptr) {
        m_ShadowTut.Set(shadow);
    }

    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (m_BrickController != nullptr) {
        m_BrickController->UpdateNewPos(false);
    }

    StartHand(1);
    ActiveHand(true);
    ActiveBlockbrick(true);
    // The bricks have to be spawned by now, since the one to lift is found by its row and start
    // column.
    if (move != nullptr) {
        Systems::Brick().ChangOrderInTut(move->row, move->colStart);
    }
    ShowTip(m_StringData != nullptr ? m_StringData->textTutorialStep1 : std::string());
}

void TutorialController::SetCounters(int order, int countRow, int indexData) {
    // Worked out before tutOrder is overwritten below; afterwards the change from 1 to 2 could no
    // longer be seen. Later calls with order 2 leave the line alone.
    const bool firstClear = m_IsTutorial && tutOrder == 1 && order == 2;
    tutOrder = order;
    countRowTut2 = countRow;
    tutIndexData = indexData;
    if (firstClear && m_StringData != nullptr) {
        ShowTip(m_StringData->textTutorialRows);
    }
}

void TutorialController::Tut2() {
    // StartHand() kills the tween too, but it returns early when step 2 has no sweep. Killing it
    // here stops the sweep of step 1 in that case as well.
    m_TweenTut.Kill();
    ActiveHand(true);
    ActiveBlockbrick(true);
    StartHand(2);
    ShowTip(m_StringData != nullptr ? m_StringData->textTutorialStep2 : std::string());
    DestroyShadowTut();
    // Row 0 where the second guided move's brick must land; that brick goes over the overlay.
    const GuidedMoveTut* move = m_TutorialData != nullptr ? m_TutorialData->GuidedMove(2) : nullptr;
    if (engine::GameObject* shadow = move != nullptr ? SpawnShadow(2, move->to, move->size, "UIEffect") : nullptr) {
        m_ShadowTut.Set(shadow);
    }
    if (move != nullptr) {
        Systems::Brick().ChangOrderInTut(move->row, move->colStart);
    }
}

void TutorialController::DoneTutorial() {
    if (m_ButtonSetting != nullptr) {
        m_ButtonSetting->RaycastTarget = true;
    }
    ActiveHand(false);
    ActiveBlockbrick(false);
    ShowTip({});
    m_TweenTut.Kill();
    m_IsTutorial = false;
    // The script ends even when there is no store to write to; then IsDoneTut() still reports
    // false. The 1 written here is what it reads as done.
    if (IDataService* secure = ServicesManager::DataSecure(); secure != nullptr && m_StringData != nullptr) {
        secure->SetInt(m_StringData->keyTutorial, 1);
    }
    LogDoneTutoriual();
}

void TutorialController::LogDoneTutoriual() {
    // The analytics hook of the service layer; it keeps nothing of the event.
    if (ServicesManager* services = ServicesManager::Instance()) {
        services->PushEvent(EVENT_DONE_TUTORIAL, 1.0f, nullptr);
    }
}

// [SECTION] Prepared rows

void TutorialController::SpawnRowInData(int row) {
    // On failure the index stays where it is, so a further call fails the same way instead of
    // running past the data.
    if (m_TutorialData == nullptr || m_SpawnController == nullptr || tutIndexData < 0 ||
        tutIndexData >= int(m_TutorialData->dataTut.size())) {
        engine::Log::Error(engine::Log::Str("tutorial: no prepared row ", tutIndexData));
        return;
    }
    if (row == -1) {
        // A new preview row replaces the sub-bricks of the one before.
        m_SpawnController->RecycleSubBricks();
    }
    // The last argument is true for board rows and false just for the preview row -1.
    for (const BrickDataTut& brick : m_TutorialData->dataTut[size_t(tutIndexData)].rowData) {
        m_SpawnController->SpawnBrickNew(int(brick.size), brick.colStart, row, brick.color, row != -1);
    }
    ++tutIndexData;
}

// [SECTION] Visual aids

void TutorialController::ActiveHand(bool active) {
    if (m_ObjHand != nullptr) {
        m_ObjHand->Object().SetActive(active);
    }
}

void TutorialController::ActiveBlockbrick(bool active) {
    if (m_BlockBrick != nullptr) {
        m_BlockBrick->SetActive(active);
    }
}

// When no plate is set, the text's own object is shown or hidden instead.
void TutorialController::ShowTip(const std::string& text) {
    if (m_TipText == nullptr) {
        return;
    }
    m_TipText->Text = text;
    (m_Tip != nullptr ? *m_Tip : m_TipText->Object()).SetActive(!text.empty());
}

// An inactive object counts as no shadow: a pooled clone that was recycled may still be referenced
// here, and DestroyShadowTut() must not hand it back a second time.
engine::GameObject* TutorialController::ShadowTut() const {
    engine::GameObject* shadow = m_ShadowTut.Get();
    return shadow != nullptr && shadow->ActiveSelf() ? shadow : nullptr;
}

void TutorialController::DestroyShadowTut() {
    if (engine::GameObject* shadow = ShadowTut()) {
        PrefabHelper::Destroy(shadow);
    }
    // Reset even when nothing was destroyed, so a reference to an inactive clone is dropped too.
    m_ShadowTut.Reset();
}

// The two sizes serve different ends: templateSize picks the prefab to clone, while spriteSize
// picks the hint sprite and the position. The callers pass the step number as the first and the
// guided move's size as the second.
engine::GameObject* TutorialController::SpawnShadow(int templateSize, int colStart, int spriteSize, const char* layer) {
    if (m_PrefabData == nullptr) {
        return nullptr;
    }
    engine::GameObject* shadow = PrefabHelper::Clone(m_PrefabData->GetPrefabBySize(templateSize));
    if (shadow == nullptr) {
        return nullptr;
    }
    // The shadow is only a picture; with its collider on, physics queries could find it as if it
    // were a brick.
    if (auto* collider = shadow->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = false;
    }
    engine::Transform& t = shadow->GetTransform();
    // Pooled clones come back under their last parent and scale.
    t.SetParent(nullptr);
    // With no parent, the local scale set here is also the world scale.
    const float s = Components::Board().brickScale;
    t.SetLocalScale({s, s, s});
    t.SetRotation(engine::Quat{});
    // Index 1 is the second child, so at least two must exist.
    if (t.ChildCount() > 1) {
        t.GetChild(1)->Object().SetActive(false);
    }
    const engine::Vec2 p = Systems::Grid().GetGridPos(0, colStart, spriteSize);
    t.SetPosition({p.x, p.y, 0.0f});
    if (auto* spr = shadow->GetComponent<engine::SpriteRenderer>()) {
        spr->SortingLayerName = layer;
        // With no hint sprites loaded, the clone keeps the sprite it came with.
        if (m_HintData != nullptr && !m_HintData->HintSprs.empty()) {
            spr->Sprite = m_HintData->GetHintSprBySize(spriteSize);
        }
        // Set each time because a reused clone may carry the tint, visibility or masking of its
        // last use.
        spr->Tint = engine::Color::White();
        spr->Enabled = true;
        spr->Mask = engine::MaskInteraction::None;
    }
    return shadow;
}

void TutorialController::StartHand(int step) {
    const HandSweepTut* sweep = m_TutorialData != nullptr ? m_TutorialData->HandSweep(step) : nullptr;
    if (m_ObjHand == nullptr || sweep == nullptr) {
        return;
    }
    // The old sweep must end before the position is set below, or two tweens would drive the same
    // x.
    m_TweenTut.Kill();
    // The hand's loop looks smooth at 30 steps a second; while only it moves the window draws no more.
    if (auto* image = m_ObjHand->Object().GetComponent<engine::UIImage>()) {
        image->AmbientRate = 30.0f;
    }
    // Along the height the scene laid the hand out at: its fingertip on the guided row.
    m_ObjHand->SetAnchoredPosition({sweep->fromX, m_ObjHand->AnchoredPosition().y});
    // The sweep starts from the fromX just set, runs to toX and back, and repeats until killed,
    // since -1 means no end. m_TutorialData needs no check here: a non-null sweep can only have
    // come from it.
    m_TweenTut = engine::Tweens::AnchorPosX(*m_ObjHand, sweep->toX, m_TutorialData->handSeconds)
                     .SetEase(engine::Ease::OutQuad)
                     .SetLoops(-1, engine::LoopType::Yoyo)
                     .SetAmbient();
}

} // namespace KeloPuzzle
