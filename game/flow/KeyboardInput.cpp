// The keyboard cursor: its walk from brick to brick, the keys of a move, and its sprite.
#include "game/flow/KeyboardInput.h"

#include <algorithm>
#include <cstdlib>

#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/ComponentMap.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/flow/BrickHold.h"
#include "game/flow/KeyCursor.h"
#include "game/presentation/UIController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using Rec::Brick;

namespace {

/// A brick the cursor may stand on: on the board, not on its way out.
bool IsCursorBrick(const Brick& b) {
    return b.row >= 0 && !b.isDestroy && b.transform != nullptr;
}

/// Twice the brick's middle column: a whole number for every size.
int Middle2(const Brick& b) {
    return 2 * b.colStart + b.size;
}

} // namespace

void KeyboardInput::Start(const KeyCursorParts& parts, BrickHold& hold) {
    m_Parts = &parts;
    m_Hold = &hold;
    m_UIController = Controllers::Get<UIController>();
}

// [SECTION] Where the cursor is

Brick* KeyboardInput::BrickUnderCursor() const {
    if (!m_KeyActive || m_KeyBrickId == 0) {
        return nullptr;
    }
    Brick* brick = Components::MapBrick().Find(m_KeyBrickId);
    return brick != nullptr && IsCursorBrick(*brick) ? brick : nullptr;
}

int KeyboardInput::KeyCursorRow() const {
    const Brick* brick = BrickUnderCursor();
    return brick != nullptr ? brick->row : -1;
}

int KeyboardInput::KeyCursorCol() const {
    const Brick* brick = BrickUnderCursor();
    return brick != nullptr ? brick->colStart : m_KeyCol;
}

Brick* KeyboardInput::FindCursorBrick(int row, int middle2, int colStart, Step step) const {
    const bool along = step == Step::Left || step == Step::Right;
    const int ahead = step == Step::Up || step == Step::Right ? 1 : -1;
    Brick* best = nullptr;
    int bestScore = 0;
    ComponentMap<Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        Brick& b = map.Get(id);
        const int rows = b.row - row;
        if (!IsCursorBrick(b)) {
            continue;
        }
        if (along ? rows != 0 || (b.colStart - colStart) * ahead <= 0 : step != Step::Nearest && rows * ahead <= 0) {
            continue;
        }
        // Along a row, the nearest start. Across rows, rows first, then the distance of the
        // middles; of two as near, the left one.
        const int across = Middle2(b) - middle2;
        const int score = along ? std::abs(b.colStart - colStart)
                                : std::abs(rows) * 1000 + std::abs(across) * 2 + (across > 0 ? 1 : 0);
        if (best == nullptr || score < bestScore) {
            best = &b;
            bestScore = score;
        }
    }
    return best;
}

void KeyboardInput::PutKeyCursorOn(const Brick& brick) {
    m_KeyBrickId = brick.transform != nullptr ? brick.transform->Object().InstanceId() : 0;
    m_KeyRow = brick.row;
    m_KeyCol = brick.colStart;
    m_KeyMiddle2 = Middle2(brick);
}

void KeyboardInput::FollowBoard() {
    if (!m_KeyActive) {
        return;
    }
    const Brick* brick = BrickUnderCursor();
    if (brick == nullptr) {
        // Its brick was cleared (or a new game began): the nearest one where it was.
        brick = FindCursorBrick(std::max(m_KeyRow, 0), m_KeyMiddle2, 0, Step::Nearest);
    }
    if (brick != nullptr) {
        PutKeyCursorOn(*brick);
    } else {
        m_KeyBrickId = 0;
    }
}

// [SECTION] The cursor's sprite

KeyCursor* KeyboardInput::Follower() {
    engine::SpriteRenderer* sprite = m_Parts->m_KeyCursor;
    if (sprite != m_FollowerOf || !m_Follower) {
        m_FollowerOf = sprite;
        m_Follower.Set(sprite->Object().GetComponent<KeyCursor>());
    }
    return m_Follower.Get();
}

void KeyboardInput::ShowKeyCursor() {
    engine::SpriteRenderer* cursor = m_Parts != nullptr ? m_Parts->m_KeyCursor : nullptr;
    if (cursor == nullptr) {
        return;
    }
    const Rec::GamePlay& play = Components::GamePlay();
    const Brick* brick = m_IsKeyDrag ? play.brickDraging : BrickUnderCursor();
    const bool shown = m_KeyActive && brick != nullptr && brick->transform != nullptr &&
                       play.gameStage == Rec::GameStage::GAME_PLAYING;
    if (cursor->Object().ActiveSelf() != shown) {
        cursor->Object().SetActive(shown);
    }
    if (!shown) {
        return;
    }
    const std::vector<engine::SpritePtr>& sprites = m_Parts->m_KeyCursorSprites;
    if (brick->size >= 0 && brick->size < int(sprites.size())) {
        cursor->Sprite = sprites[size_t(brick->size)];
    }
    engine::Transform& t = cursor->GetTransform();
    if (KeyCursor* follow = Follower()) {
        follow->Follow(&brick->transform->Object());
    } else {
        const engine::Vec3 p = brick->transform->Position();
        t.SetPosition({p.x, p.y, 0.0f});
    }
    const float s = Components::Board().brickScale;
    if (t.LocalScale() != engine::Vec3{s, s, s}) {
        t.SetLocalScale({s, s, s});
    }
}

// [SECTION] The keys

void KeyboardInput::CancelHold() {
    if (m_Hold == nullptr || !m_Hold->IsHolding()) {
        return;
    }
    m_IsKeyDrag = false;
    m_Hold->PutBack();
}

void KeyboardInput::PointerTookOver() {
    m_IsKeyDrag = false;
    m_KeyActive = false;
    m_KeyRow = -1;
    ShowKeyCursor();
}

void KeyboardInput::Play() {
    using engine::Input::GetKeyDown;
    using Key = engine::Input::Key;
    Rec::GamePlay& play = Components::GamePlay();
    const Rec::Board& board = Components::Board();
    engine::SpriteRenderer* cursor = m_Parts != nullptr ? m_Parts->m_KeyCursor : nullptr;
    if (play.gameStage != Rec::GameStage::GAME_PLAYING || board.boardWidth <= 0) {
        if (cursor != nullptr && cursor->Object().ActiveSelf()) {
            cursor->Object().SetActive(false);
        }
        return;
    }
    // A panel button with the keyboard focus takes Space and Enter.
    const bool isFocusOnUI = m_UIController != nullptr && m_UIController->FocusedButton() != nullptr;
    const bool confirm = !isFocusOnUI && (GetKeyDown(Key::Space) || GetKeyDown(Key::Enter));
    if (play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        // Esc puts a held brick back before it does anything else, however it was picked.
        if (GetKeyDown(Key::Escape)) {
            CancelHold();
        } else if (m_IsKeyDrag) {
            if (GetKeyDown(Key::Left)) {
                m_Hold->Slide(-1);
            }
            if (GetKeyDown(Key::Right)) {
                m_Hold->Slide(1);
            }
            if (confirm) {
                m_IsKeyDrag = false;
                m_Hold->Drop();
            }
        }
        ShowKeyCursor();
        return;
    }
    m_IsKeyDrag = false;
    FollowBoard();
    const bool up = GetKeyDown(Key::Up), down = GetKeyDown(Key::Down);
    const bool left = GetKeyDown(Key::Left), right = GetKeyDown(Key::Right);
    if (!(up || down || left || right || confirm)) {
        ShowKeyCursor();
        return;
    }
    Brick* current = BrickUnderCursor();
    // The first key only shows the cursor, on the bottom row's first brick.
    const bool first = current == nullptr;
    if (first) {
        m_KeyActive = true;
        current = FindCursorBrick(-1, -1, 0, Step::Up);
    } else if (up || down || left || right) {
        // Up and Down go to the next row that holds a brick: the cursor never stands on an empty
        // row. Left and Right go to the next brick along the row.
        const Step step = up ? Step::Up : down ? Step::Down : left ? Step::Left : Step::Right;
        if (Brick* next = FindCursorBrick(current->row, Middle2(*current), current->colStart, step)) {
            current = next;
        }
    }
    if (current != nullptr) {
        PutKeyCursorOn(*current);
    }
    if (confirm && !first && current != nullptr && play.gamePlayStage == Rec::GamePlayStage::NONE) {
        if (m_Hold->Pick(*current, current->transform->Position().x)) {
            m_IsKeyDrag = true;
        }
    }
    ShowKeyCursor();
}

} // namespace KeloPuzzle
