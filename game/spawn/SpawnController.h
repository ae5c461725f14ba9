// Turns game state into scene objects: the board's cells, every brick with its record, sprite and
// electro effects, the sub-bricks that preview the next row, the opening board, the row generator
// and the rebuilding of a saved board. Also prepares the object pools of the board.
// Owns: view state (the brick, cell and sub-brick objects) and the spawn table read from data;
// the records it creates belong to the store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Ease.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"
#include "game/persistence/BrickSave.h"
#include "game/rules/BoardModel.h"
#include "game/rules/BrickPalette.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace KeloPuzzle {

class BrickController;
struct PrefabsData;
struct SpawnData;
struct SpriteData;

class SpawnController : public engine::ComponentOf<SpawnController, engine::Behaviour>,
                        public IController,
                        public IEventStart,
                        public IBrickSpawner {
public:
    /// One entry of a generated row, read left to right: a brick `size` cells wide, or a gap.
    using VirtualBrick = Rules::VirtualBrick;

    static constexpr int TOTAL_COLOR = BrickPalette::kOrdinaryColors;
    static constexpr int ELECTRO_COLOR = BrickPalette::kElectroColor;
    static constexpr const char* TWEEN_COMBO = "TweenCombo";
    static constexpr const char* TWEEN_SCORE_ADD = "TweenScoreAdd";

    float timeEffectComboText = 0.4f;
    float timeEffectEnd = 0.4f;
    float timeWait = 0.3f;
    engine::Ease easingFade = engine::Ease::InCubic;

    /// Configured by the scene: the parents of brick objects and of sub-brick objects.
    engine::Transform* m_BoardBrick = nullptr;
    engine::Transform* m_SubBrick = nullptr;

    void LocateController() override;
    bool IsActive() override;
    /// Look-ups, the object pools, and the spawn table.
    void BehaviourStart() override;

    /// One hidden cell object and Grid record per cell, under `board`.
    void SpawnBoard(engine::Transform* board) override;
    engine::Vec2 GetPosition(int row, int col) const;
    /// Starts the opening board: two generated rows and a preview row, then the first push.
    void InitNewGame();
    /// Generates one row on `row` (-1: the preview row, with its sub-bricks).
    void SpawnNewRow(int row);
    /// Rebuilds a saved board: the bricks are laid on the board state (each checked: size, row,
    /// columns, colour, no two bricks on a cell), then their objects are made from it. A bad list
    /// is refused whole with a logged reason, nothing is created, and false is returned.
    bool SpawnBrickData(const std::vector<BrickSave>& brickSaves);
    /// Lays one brick on the board state (checked; a refusal is logged) and makes its object.
    /// Returns the object's id (0 when refused or when no object could be made).
    int SpawnBrickNew(int brickSize, int colStart, int row, int color, bool isLoadData) override;
    /// Creates the object and record of a brick the rules hold. For the preview row (row -1) the
    /// brick object is hidden and a sub-brick shows it under the board.
    /// Returns the object's id (0 when no object could be made).
    int MakeBrickObject(int brickSize, int colStart, int row, int color, bool isLoadData) override;
    /// A pooled clone of the brick template of that size, nothing else set.
    engine::GameObject* SpawnBrick(int brickSize) override;
    /// Recycles every sub-brick shown under the board.
    void RecycleSubBricks() override { DestroySubBrick(); }

    engine::Transform* BoardBrick() const override { return m_BoardBrick; }

    // [SECTION] Pop-ups
    /// The combo badge for `combo` (2..10); a badge still on show ends at once.
    void SpawnSpriteCombo(int combo) override;
    /// The points just earned; nothing below 1. A number still on show ends at once.
    void SpawnScoreAdd(int scoreAdd) override;
    /// Destroys every pooled clone of the points template, shown or not.
    void DespawnAllTextScore();
    /// What a pop-up shows: the combo badge or the points number.
    enum class PopupKind { Combo, Points };
    /// Observer outside the game (the scenario runner, the state file), may be empty: called as
    /// each pop-up goes up, with the combo or the points it shows.
    std::function<void(PopupKind kind, int value)> onPopup;
    /// Configured by the scene: where the points numbers live (an interface rectangle, so the
    /// label draws), or null for the template's own parent.
    engine::Transform* m_PopupParent = nullptr;
    const std::vector<std::vector<int>>& SpawnTable() const { return m_SpawnJson; }
    const std::vector<engine::GameObject*>& ListSubBrick() const { return m_ListSubBrick; }

    /// The padded row of a pattern: its widths in order, then one-cell gaps up to boardSize.
    static std::vector<VirtualBrick> CreateVirtualBricks(const std::vector<int>& bricksSize, int boardSize);
    /// Shuffles in place so that, with two or more entries, every entry leaves its place.
    static std::vector<VirtualBrick>& RandomBrickOrder(std::vector<VirtualBrick>& bricks);

private:
    engine::Routine SpawnBrickNewGame();
    engine::SpritePtr GetSpriteCombo(int combo) const;
    /// False when nothing could be shown (no template, or no clone of it).
    bool SpawnTextJump(const std::string& text, engine::GameObject* prefab, engine::Vec2 posSpawn,
                       const std::string& tweenID);
    void DestroySubBrick();

    BrickController* m_BrickController = nullptr;
    PrefabsData* m_PrefabData = nullptr;
    SpawnData* m_SpawnData = nullptr;
    SpriteData* m_SpriteData = nullptr;
    IHintRequests* m_HintController = nullptr;
    std::vector<std::vector<int>> m_SpawnJson;
    std::vector<engine::GameObject*> m_ListSubBrick;
};

} // namespace KeloPuzzle
