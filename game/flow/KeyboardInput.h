// Playing with the keyboard: a cursor that stands on a brick, the arrow keys that walk it from
// brick to brick, Space or Enter to pick and drop, Left and Right to slide the held brick, Esc to
// put a held brick back.
// Owns: interaction state (the cursor's brick, whether the keys are in use, whether the held brick
// was picked with them). The hold itself is BrickHold's.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/ObjRef.h"
#include "game/flow/KeyCursor.h"

namespace engine {
class SpriteRenderer;
}

namespace KeloPuzzle {

namespace Component {
struct Brick;
}
class BrickHold;
class UIController;

/// What the scene gives the cursor.
struct KeyCursorParts {
    /// The keyboard cursor over a brick (drawn with the outline of the brick's size), or null.
    engine::SpriteRenderer* m_KeyCursor = nullptr;
    std::vector<engine::SpritePtr> m_KeyCursorSprites;
};

class KeyboardInput {
public:
    /// Caches the interface controller and the parts and hold it works with; called from the
    /// owner's BehaviourStart.
    void Start(const KeyCursorParts& parts, BrickHold& hold);

    /// One frame of keys: walks the cursor, picks, slides and drops.
    void Play();
    /// Shows the cursor on its brick (or on the brick held with the keys), or hides it.
    void ShowKeyCursor();
    /// Puts a held brick back, however it was picked.
    void CancelHold();
    /// The pointer picked a brick: the cursor goes until the next key.
    void PointerTookOver();

    /// The brick the cursor is on (row, start column), or row -1 when it shows none.
    int KeyCursorRow() const;
    int KeyCursorCol() const;

private:
    /// Where the cursor looks for its next brick.
    enum class Step { Nearest, Up, Down, Left, Right };

    Component::Brick* BrickUnderCursor() const;
    /// The brick the cursor goes to from row `row`, doubled middle column `middle2` and start
    /// column `colStart`: with Nearest the brick nearest to that place (rows count before
    /// columns); with Up or Down the brick nearest to the middle on the first row above or below
    /// that holds one; with Left or Right the next brick along the same row, skipping gaps. Null
    /// when there is none.
    Component::Brick* FindCursorBrick(int row, int middle2, int colStart, Step step) const;
    void PutKeyCursorOn(const Component::Brick& brick);
    /// Keeps the cursor on its brick through falls, pushes and clears (the nearest one when its
    /// brick went).
    void FollowBoard();
    /// The cursor's follower behaviour, looked up once per cursor sprite.
    KeyCursor* Follower();

    const KeyCursorParts* m_Parts = nullptr;
    BrickHold* m_Hold = nullptr;
    UIController* m_UIController = nullptr;
    engine::ObjRef<KeyCursor> m_Follower;
    const engine::SpriteRenderer* m_FollowerOf = nullptr;

    /// The keyboard is in use: the cursor shows in play until the pointer picks a brick.
    bool m_KeyActive = false;
    int m_KeyRow = -1;
    int m_KeyCol = 0;
    /// The cursor's brick (its object's id) and its doubled middle column when last seen.
    int m_KeyBrickId = 0;
    int m_KeyMiddle2 = 0;
    /// The held brick was picked with the keyboard.
    bool m_IsKeyDrag = false;
};

} // namespace KeloPuzzle
