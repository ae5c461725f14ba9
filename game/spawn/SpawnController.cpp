// Cells, bricks, sub-bricks, the opening board, the row generator and saved boards.
#include "game/spawn/SpawnController.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/board/BoardController.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/core/PrefabHelper.h"
#include "game/core/RandomHelper.h"
#include "game/persistence/SaveGameData.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

using Component::Brick;

namespace {

// Builds the scene objects and store records that show what the board rules hold. Single bricks,
// generated rows and saved boards take the same path: the rules accept the bricks first,
// MakeBrickObject builds an object for each, and Adopt gives the board state the pairs of rules id
// and object id. BehaviourStart has to run before anything is spawned, because the prefab data it
// looks up is what the clones come from. Sub-bricks gather in m_ListSubBrick until the next
// generated row recycles them. Pop-ups are tween sequences known by an id, which lets a new one
// end its predecessor.
constexpr const char* kBrickLayer = "Brick";
constexpr int kBrickSortingOrder = 4;

void PreparePools(const PrefabsData& p) {
    PrefabHelper::SetUpPrefab(p.gridPrefab, 50);
    PrefabHelper::SetUpPrefab(p.brickSmall, 30);
    PrefabHelper::SetUpPrefab(p.brickMedium, 30);
    PrefabHelper::SetUpPrefab(p.brickWide, 15);
    PrefabHelper::SetUpPrefab(p.brickLarge, 15);
    PrefabHelper::SetUpPrefab(p.subBrickSmall, 10);
    PrefabHelper::SetUpPrefab(p.subBrickMedium, 10);
    PrefabHelper::SetUpPrefab(p.subBrickWide, 10);
    PrefabHelper::SetUpPrefab(p.subBrickLarge, 10);
    PrefabHelper::SetUpPrefab(p.brickSmall3D, 5);
    PrefabHelper::SetUpPrefab(p.brickMedium3D, 5);
    PrefabHelper::SetUpPrefab(p.brickWide3D, 5);
    PrefabHelper::SetUpPrefab(p.brickLarge3D, 5);
    PrefabHelper::SetUpPrefab(p.spriteCombo, 5);
    PrefabHelper::SetUpPrefab(p.textCombo, 5);
    PrefabHelper::SetUpPrefab(p.textScoreAdd, 5);
    PrefabHelper::SetUpPrefab(p.rainbowHit, 5);
    for (const engine::GameObject* lightning : p.lightnings) {
        PrefabHelper::SetUpPrefab(lightning, 5);
    }
    for (const engine::GameObject* explosion : p.expBrick) {
        PrefabHelper::SetUpPrefab(explosion, 5);
    }
    PrefabHelper::SetUpPrefab(p.expLine, 5);
}

} // namespace

// [SECTION] Life cycle

void SpawnController::LocateController() {
    // Registered under both types, so that code knowing just the IBrickSpawner interface finds the
    // same object as code asking for the concrete class.
    Controllers::Add<SpawnController>(this);
    Controllers::Add<IBrickSpawner>(this);
}

bool SpawnController::IsActive() {
    return Object().ActiveSelf();
}

void SpawnController::BehaviourStart() {
    // These look-ups find what is registered by now, so the other controllers and the data must be
    // in place before this runs. The results are kept for the controller's life; one that is
    // missing stays null and is tested where it is used.
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_BrickController = Controllers::Get<BrickController>();
    m_SpawnData = Controllers::Get<SpawnData>();
    m_SpriteData = Controllers::Get<SpriteData>();
    m_HintController = Controllers::Get<IHintRequests>();
    if (m_PrefabData != nullptr) {
        PreparePools(*m_PrefabData);
    }
    // Emptied first, so that missing data or a parse error leaves an empty table and not the rows
    // of an earlier start.
    m_SpawnJson.clear();
    const BoardData* boardData = Controllers::Get<BoardData>();
    if (m_SpawnData == nullptr || boardData == nullptr) {
        engine::Log::Error("spawn table: no spawn or board data");
        return;
    }
    try {
        m_SpawnJson = ParseSpawnTable(m_SpawnData->dataSpawn, boardData->width);
    } catch (const DataError& e) {
        // The launcher checked the same text; this only happens with data set up by hand.
        engine::Log::Error(e.what());
    }
}

// [SECTION] Board cells

void SpawnController::SpawnBoard(engine::Transform* board) {
    Rec::Board& b = Components::Board();
    if (m_PrefabData == nullptr) {
        return;
    }
    for (int row = 0; row < b.boardHeight; ++row) {
        for (int col = 0; col < b.boardWidth; ++col) {
            engine::GameObject* obj = PrefabHelper::Clone(m_PrefabData->gridPrefab);
            if (obj == nullptr) {
                return;
            }
            Rec::Grid& grid = Components::MapGrid().AddNew(obj->InstanceId());
            obj->SetActive(false);
            obj->GetTransform().SetParent(board);
            grid.objGrid = obj;
            const engine::Vec2 p = GetPosition(row, col);
            obj->GetTransform().SetPosition({p.x, p.y, 0.0f});
            grid.row = row;
            grid.col = col;
            grid.isEmpty = true;
            // Read back from the transform once the cell is parented and placed, so the record
            // holds the position the object really has.
            grid.posGrid = obj->GetTransform().Position().XY();
            // The board keeps the address of the record, not a copy, so the records in MapGrid
            // must stay where they are while later cells are added.
            b.gridOnBoard(row, col) = &grid;
        }
    }
}

engine::Vec2 SpawnController::GetPosition(int row, int col) const {
    return Components::Board().posGrid(row, col);
}

// [SECTION] Bricks

engine::GameObject* SpawnController::SpawnBrick(int brickSize) {
    return m_PrefabData ? PrefabHelper::Clone(m_PrefabData->GetPrefabBySize(brickSize)) : nullptr;
}

int SpawnController::SpawnBrickNew(int brickSize, int colStart, int row, int color, bool isLoadData) {
    BoardState& state = BoardState::Of();
    std::vector<int> ids;
    // The id passed in is 0; the one the rules assign comes back in ids. Laying comes before the
    // object is made, so a refused brick leaves no object or record behind.
    if (const std::string fault = state.Lay({{0, brickSize, row, colStart, color}}, &ids); !fault.empty()) {
        // The fault reads as a prefix, a colon and a reason; the prefix is cut off, so "a: b" is
        // logged as "brick refused: b".
        engine::Log::Error("brick refused: " + fault.substr(fault.find(": ") + 2));
        return 0;
    }
    const int id = MakeBrickObject(brickSize, colStart, row, color, isLoadData);
    state.Adopt({{ids[0], id}});
    return id;
}

int SpawnController::MakeBrickObject(int brickSize, int colStart, int row, int color, bool isLoadData) {
    engine::GameObject* obj = SpawnBrick(brickSize);
    if (obj == nullptr) {
        return 0;
    }
    // The clone comes from a pool and may have been used before, so the collider, mask, layer,
    // sprite and active flags are set here again whatever state it was left in.
    if (auto* collider = obj->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = true;
    }
    Brick& brick = Components::MapBrick().AddNew(obj->InstanceId());
    engine::Transform& t = obj->GetTransform();
    t.SetParent(m_BoardBrick);

    brick.id = obj->InstanceId();
    brick.size = brickSize;
    brick.transform = &t;
    brick.sprBrick = obj->GetComponent<engine::SpriteRenderer>();
    if (brick.sprBrick != nullptr) {
        brick.sprBrick->Mask = engine::MaskInteraction::VisibleInsideMask;
        brick.sprBrick->SortingLayerName = kBrickLayer;
    }

    brick.sprDead = nullptr;
    // The order of the template's children matters: child 0 marks the start column and child 1
    // carries the sprDead sprite, hidden from the start. A template with fewer children leaves
    // these pointers null.
    if (t.ChildCount() > 1) {
        engine::GameObject& dead = t.GetChild(1)->Object();
        brick.sprDead = dead.GetComponent<engine::SpriteRenderer>();
        dead.SetActive(false);
    }
    brick.colStart = colStart;
    brick.row = row;
    brick.posColStart = t.ChildCount() > 0 ? t.GetChild(0) : nullptr;
    brick.obj = obj;
    brick.color = color;
    brick.isDestroy = false;

    BrickSystem& bricks = Systems::Brick();
    bricks.SetAlphaBrick(brick.sprBrick, bricks.GetBrickSprite(brickSize, color), 1.0f, kBrickSortingOrder);

    const Rec::Board& board = Components::Board();
    const float s = board.brickScale;
    t.SetLocalScale({s, s, s});
    // GetGridPos receives the whole record, so size, row and column have to be filled in before
    // this call.
    const engine::Vec2 p = Systems::Grid().GetGridPos(brick);
    t.SetPosition({p.x, p.y, 0.0f});

    // Taken after scaling and placing, so pos and scaleDefault describe the brick at rest. Moving
    // these lines up would record the clone's previous place and scale.
    brick.pos = t.Position().XY();
    brick.scaleDefault = t.LocalScale().XY();
    obj->SetActive(true);
    // Stamps the brick with the store's current step, which is why SpawnNewRow updates the store
    // before it makes any object.
    brick.playStep = Components::GamePlay().playStep;

    if (row == -1) {
        obj->SetActive(false);
        // m_PrefabData cannot be null here: without it SpawnBrick returns null and the method has
        // already left with 0.
        if (engine::GameObject* sub = PrefabHelper::Clone(m_PrefabData->GetPrefabSubBrickBySize(brickSize))) {
            engine::Transform& st = sub->GetTransform();
            st.SetParent(m_SubBrick);
            const engine::Vec2 bot = Systems::Grid().GetGridPosBot(brick);
            st.SetPosition({bot.x, bot.y, 0.0f});
            st.SetLocalScale({s, s, s});
            m_ListSubBrick.push_back(sub);
        }
    }

    // The two lists run in parallel: entry i of effectsPos is the local position of entry i of
    // effects. Both are emptied here and grow together below.
    brick.effects.clear();
    brick.effectsPos.clear();
    if (color == ELECTRO_COLOR) {
        // The bound is inclusive: a brick of size 2 at column 3 gets three effects, at the x of
        // columns 3, 4 and 5. A missing template or a failed clone ends the loop and the brick
        // keeps the effects made so far.
        for (int i = 0; i <= brickSize; ++i) {
            if (m_PrefabData->fxRainbow == nullptr) {
                break;
            }
            engine::GameObject* fx = PrefabHelper::Clone(m_PrefabData->fxRainbow);
            if (fx == nullptr) {
                break;
            }
            auto* particle = fx->GetComponent<engine::ParticleSystem>();
            Rec::Effect& effect = Components::MapEffect().AddNew(fx->InstanceId());
            effect.obj = fx;
            // Points at the brick's record itself, so that record must outlive the effect and must
            // not move.
            effect.electroBrick = &brick;
            effect.particle = particle;
            engine::Transform& ft = fx->GetTransform();
            ft.SetParent(&t);
            ft.SetLocalScale({1.0f, 1.0f, 1.0f});
            ft.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
            const engine::Vec3 bp = t.Position();
            // Only x is taken from the grid; y and z follow the brick, so the row 0 passed here
            // has no influence. The effect is a child of the brick, and the local position saved
            // below stays valid when the brick moves.
            ft.SetPosition({Systems::Grid().GetGridPos(0, colStart + i, 0).x, bp.y, bp.z});
            if (particle != nullptr) {
                particle->Play();
            }
            brick.effects.push_back(fx);
            brick.effectsPos.push_back(ft.LocalPosition());
        }
    }

    // The preview row lies outside the board and takes no cells. For other rows the cells are
    // marked only when isLoadData is set; a caller passing false has to see to them itself.
    if (row != -1 && isLoadData) {
        Systems::Grid().SetUnEmptyGrid(brick);
    }
    return brick.id;
}

void SpawnController::DestroySubBrick() {
    for (engine::GameObject* sub : m_ListSubBrick) {
        PrefabHelper::Destroy(sub);
    }
    // The objects are back in the pool and may be handed out again, so keeping the pointers would
    // let the next call recycle objects in use elsewhere.
    m_ListSubBrick.clear();
}

// [SECTION] Opening board

void SpawnController::InitNewGame() {
    StartRoutine(SpawnBrickNewGame());
}

// Row -1 is generated before row 0, and the second call recycles the sub-bricks made by the first.
// The stage turns to GAME_PLAYING one frame later, when both rows exist, and the brick controller
// then brings in the next row.
engine::Routine SpawnController::SpawnBrickNewGame() {
    SpawnNewRow(-1);
    SpawnNewRow(0);
    co_await engine::NextFrame{};
    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (m_BrickController != nullptr) {
        m_BrickController->SpawnNewRow();
    }
}

// [SECTION] Row generator

std::vector<SpawnController::VirtualBrick> SpawnController::CreateVirtualBricks(const std::vector<int>& bricksSize,
                                                                                int boardSize) {
    std::vector<VirtualBrick> bricks;
    Rules::CreateVirtualBricks(bricksSize, boardSize, bricks);
    return bricks;
}

std::vector<SpawnController::VirtualBrick>& SpawnController::RandomBrickOrder(std::vector<VirtualBrick>& bricks) {
    Rules::RandomBrickOrder(bricks, RandomHelper::Rules());
    return bricks;
}

void SpawnController::SpawnNewRow(int row) {
    // The rules draw the row from the store's score and level; this controller makes its objects.
    Rules::BoardModel& model = BoardState::Of().Model();
    // Checked before anything is drawn or recycled, so faulty rules leave the board and the
    // sub-bricks as they were.
    if (const std::string fault = GameRules().Check(); !fault.empty()) {
        engine::Log::Error("row generator: " + fault);
        return;
    }
    std::vector<Rules::NewBrick> bricks;
    model.GenerateRow(row, RandomHelper::Rules(), bricks);
    // Must precede the loop: MakeBrickObject copies this step into each new brick.
    Components::GamePlay().playStep = model.playStep;
    // Must precede the loop as well: for row -1 the loop adds new sub-bricks to the same list, and
    // clearing it afterwards would remove them.
    DestroySubBrick();
    std::vector<std::pair<int, int>> made;
    for (const Rules::NewBrick& b : bricks) {
        made.emplace_back(b.id, MakeBrickObject(b.size, b.colStart, row, b.color, true));
    }
    BoardState::Of().Adopt(made);
}

// [SECTION] Pop-ups

engine::SpritePtr SpawnController::GetSpriteCombo(int combo) const {
    if (m_SpriteData == nullptr || m_SpriteData->spritesCombo.empty()) {
        return nullptr;
    }
    const int count = int(m_SpriteData->spritesCombo.size());
    // Combo 2 shows the first sprite. With 9 sprites, combo 10 gives index 8, and 15 is first cut
    // to 10 and gives 8 too; a combo below 2 is clamped to index 0.
    const int index = std::clamp(std::min(combo, count + 1) - 2, 0, count - 1);
    return m_SpriteData->spritesCombo[size_t(index)];
}

namespace {

/// The pop-ups' two phases, shared by the badge and the number: grow and rise, hold, then fade,
/// grow to 1 and rise again. `fade` adds the fading of the object's graphics at `fadeAt`.
engine::Sequence PopUpSequence(engine::GameObject* obj, engine::Vec3 baseScale, float h, const SpawnController& c,
                               const std::function<void(engine::Sequence&, float)>& fade) {
    engine::Transform& t = obj->GetTransform();
    t.SetLocalScale(baseScale * 0.25f);
    const engine::Vec3 p = t.Position();
    t.SetPosition({0.0f, h, p.z});
    engine::Sequence sequence = engine::Tweens::NewSequence();
    sequence.Insert(0.0f,
                    engine::Tweens::Scale(t, baseScale * 0.75f, c.timeEffectComboText).SetEase(engine::Ease::OutBack));
    sequence.Insert(0.0f, engine::Tweens::MoveY(t, h + 0.5f, c.timeEffectComboText).SetEase(engine::Ease::OutBack));
    // With the default times the growth ends at 0.4, the hold at 0.7 and the fade at 1.1 seconds.
    // For h = 0.5 the height goes from 0.5 to 1.0 and then to 1.5.
    const float fadeAt = c.timeWait + c.timeEffectComboText;
    // The end scale is an absolute 1, unlike the two earlier scales, which are fractions of the
    // template's scale.
    sequence.Insert(fadeAt, engine::Tweens::Scale(t, 1.0f, c.timeEffectEnd).SetEase(c.easingFade));
    sequence.Insert(fadeAt, engine::Tweens::MoveY(t, h + 1.0f, c.timeEffectEnd).SetEase(c.easingFade));
    fade(sequence, fadeAt);
    return sequence;
}

} // namespace

void SpawnController::SpawnSpriteCombo(int combo) {
    // Passing true completes the old sequence, so its OnComplete returns the old badge to the pool
    // before a new one is cloned.
    engine::Tweens::KillById(TWEEN_COMBO, true);
    if (m_PrefabData == nullptr || m_PrefabData->spriteCombo == nullptr) {
        return;
    }
    engine::GameObject* badge = PrefabHelper::Clone(m_PrefabData->spriteCombo);
    if (badge == nullptr) {
        return;
    }
    std::vector<engine::SpriteRenderer*> sprites;
    badge->GetComponentsInChildren<engine::SpriteRenderer>(sprites, true);
    if (!sprites.empty()) {
        sprites[0]->Sprite = GetSpriteCombo(combo);
    }
    // At most the first two sprites are reset to white and faded. The reset is needed because a
    // reused badge may still be transparent from its last fade.
    const size_t faded = std::min<size_t>(2, sprites.size());
    for (size_t i = 0; i < faded; ++i) {
        sprites[i]->Tint = engine::Color::White();
    }
    // Read from the template and not from the clone, whose scale may be the one its last pop-up
    // ended on.
    const engine::Vec3 base = m_PrefabData->spriteCombo->GetTransform().LocalScale();
    engine::Sequence sequence = PopUpSequence(badge, base, 0.5f, *this, [&](engine::Sequence& seq, float at) {
        for (size_t i = 0; i < faded; ++i) {
            seq.Insert(at, engine::Tweens::Fade(*sprites[i], 0.0f, timeEffectEnd).SetEase(easingFade));
        }
    });
    // The completion runs long after this method returns, so it captures the pointer by value. The
    // fade callback above may capture locals by reference because PopUpSequence calls it before
    // returning.
    sequence.SetId(TWEEN_COMBO).OnComplete([badge] { PrefabHelper::Destroy(badge); });
    if (onPopup) {
        onPopup(PopupKind::Combo, combo);
    }
}

void SpawnController::SpawnScoreAdd(int scoreAdd) {
    // Leaves before SpawnTextJump, so a gain of 0 does not cut short a number still on show.
    if (scoreAdd < 1 || m_PrefabData == nullptr) {
        return;
    }
    if (SpawnTextJump(std::to_string(scoreAdd), m_PrefabData->textScoreAdd, {0.0f, 0.0f}, TWEEN_SCORE_ADD) && onPopup) {
        onPopup(PopupKind::Points, scoreAdd);
    }
}

bool SpawnController::SpawnTextJump(const std::string& text, engine::GameObject* prefab, engine::Vec2 posSpawn,
                                    const std::string& tweenID) {
    engine::Tweens::KillById(tweenID, true);
    if (prefab == nullptr) {
        return false;
    }
    engine::GameObject* obj = PrefabHelper::Clone(prefab);
    if (obj == nullptr) {
        return false;
    }
    if (m_PopupParent != nullptr) {
        obj->GetTransform().SetParent(m_PopupParent, false);
    }
    auto* label = obj->GetComponent<engine::UIText>();
    if (label != nullptr) {
        label->Text = text;
        // Only alpha is restored after an earlier fade; the label keeps its colour. An object
        // without a label still runs the sequence, without the fade, and counts as shown.
        label->Tint.a = 1.0f;
    }
    const engine::Vec3 base = prefab->GetTransform().LocalScale();
    engine::Sequence sequence = PopUpSequence(obj, base, posSpawn.y, *this, [&](engine::Sequence& seq, float at) {
        if (label != nullptr) {
            seq.Insert(at, engine::Tweens::Fade(*label, 0.0f, timeEffectEnd).SetEase(easingFade));
        }
    });
    sequence.SetId(tweenID).OnComplete([obj] { PrefabHelper::Destroy(obj); });
    return true;
}

void SpawnController::DespawnAllTextScore() {
    if (m_PrefabData != nullptr && m_PrefabData->textScoreAdd != nullptr) {
        // Passing false drops the sequences without completing them, because DestroyAll takes back
        // the clones itself. The kill comes first so that no tween goes on moving a recycled
        // object.
        engine::Tweens::KillById(TWEEN_SCORE_ADD, false);
        engine::ObjectPool::Get().DestroyAll(*m_PrefabData->textScoreAdd);
    }
}

// [SECTION] Saved boards

bool SpawnController::SpawnBrickData(const std::vector<BrickSave>& brickSaves) {
    std::vector<Rules::Brick> bricks;
    for (const BrickSave& s : brickSaves) {
        bricks.push_back({0, s.size, s.row, s.colStart, s.color});
    }
    // The board state takes the list first, checked; the objects are made from what it holds.
    BoardState& state = BoardState::Of();
    std::vector<int> ids;
    if (const std::string fault = state.Lay(bricks, &ids); !fault.empty()) {
        engine::Log::Error("saved board refused: " + fault);
        return false;
    }
    std::vector<std::pair<int, int>> made;
    for (int id : ids) {
        // The ids were returned by the Lay call just above, so Find is expected to succeed and its
        // result is not tested.
        const Rules::Brick& b = *state.Find(id);
        made.emplace_back(id, MakeBrickObject(b.size, b.colStart, b.row, b.color, true));
    }
    state.Adopt(made);
    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    // The warning is raised when the highest brick stands one row below the top: on a board 10
    // rows high, at row 8. This and the hint come after Adopt, when the rules and the objects are
    // already tied together.
    if (Systems::Brick().GetHighestBrick() == Components::Board().boardHeight - 2) {
        if (auto* boardController = Controllers::Get<BoardController>()) {
            boardController->SetWarning(true);
        }
    }
    if (auto* hint = Controllers::Get<IHintRequests>()) {
        hint->CalculateAndShowHint();
    }
    return true;
}

} // namespace KeloPuzzle
