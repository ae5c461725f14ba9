// The ten data records of the game: tuning, templates, sprites and storage keys. Numbers and texts
// come from the data files under assets/; sprites and templates are filled in by the scene builder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Sprite.h"
#include "game/core/Component/Enums.h"

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

struct BoardData {
    int width = 8;
    int height = 10;
};

struct BrickData {
    engine::SpritePtr spriteWoodSmall, spriteWoodMedium, spriteWoodWide, spriteWoodLarge;
    /// Brick faces by colour index (0..4 ordinary, 5 electro), one list per size.
    std::vector<engine::SpritePtr> spriteBrickSmall, spriteBrickMedium, spriteBrickWide, spriteBrickLarge;
    std::vector<engine::SpritePtr> spriteBrickSub;  ///< reserved
    std::vector<engine::SpritePtr> spriteHighLight; ///< reserved
};

/// Template objects, cloned or taken from the object pool at run time.
struct PrefabsData {
    engine::GameObject* gridPrefab = nullptr;
    engine::GameObject* brickSmall = nullptr;
    engine::GameObject* brickMedium = nullptr;
    engine::GameObject* brickWide = nullptr;
    engine::GameObject* brickLarge = nullptr;
    engine::GameObject* spriteCombo = nullptr;
    engine::GameObject* textCombo = nullptr;
    engine::GameObject* textScoreAdd = nullptr;
    engine::GameObject* subBrickSmall = nullptr;
    engine::GameObject* subBrickMedium = nullptr;
    engine::GameObject* subBrickWide = nullptr;
    engine::GameObject* subBrickLarge = nullptr;
    engine::GameObject* brickSmall3D = nullptr;
    engine::GameObject* brickMedium3D = nullptr;
    engine::GameObject* brickWide3D = nullptr;
    engine::GameObject* brickLarge3D = nullptr;
    std::vector<engine::GameObject*> expBrick;   ///< by brick colour
    engine::GameObject* lightning = nullptr;     ///< reserved
    std::vector<engine::GameObject*> lightnings; ///< by brick size, four entries
    engine::GameObject* fxRainbow = nullptr;
    engine::GameObject* expLine = nullptr;
    engine::GameObject* rainbowHit = nullptr;

    /// 0 small, 1 medium, 2 wide, anything else large.
    engine::GameObject* GetPrefabBySize(int size) const;
    engine::GameObject* GetPrefabSubBrickBySize(int size) const;
    engine::GameObject* GetBrickBySize3D(int size) const;
    /// @warning size must be within lightnings (four entries are configured).
    engine::GameObject* GetLightningBySize(int size) const;
};

struct SpawnData {
    /// JSON text: an array of row patterns, each an array of brick widths (1..4).
    std::string dataSpawn;
};

/// Score thresholds, ascending: points per cell and row target, for difficulty levels 0, 1, 2.
struct GamePlayData {
    std::vector<int> arrScoreDifficultLevel1, arrScoreDifficultLevel2, arrScoreDifficultLevel3;
    std::vector<int> arrDifficultLevel1, arrDifficultLevel2, arrDifficultLevel3;
};

/// Keys of the stored values, and the texts of the notices the player is shown.
struct StringData {
    std::string keyHighScore;
    std::string keySaveGame;
    std::string keyIsMute;
    std::string keyTutorial;
    std::string keyNumberPlay;
    std::string keyDurationTime;
    /// The tutorial's line for each step: the first guided move, the rows coming in after the first
    /// clear, the second guided move. One line each, shown above the board.
    std::string textTutorialStep1;
    std::string textTutorialRows;
    std::string textTutorialStep2;
    /// One short text per notice key (engine::NoticeKeys), in the order of the file.
    std::vector<std::pair<std::string, std::string>> notices;

    /// The text of the notice `key`, or nullptr when it has none.
    const std::string* NoticeText(std::string_view key) const;
};

struct SpriteData {
    std::vector<engine::SpritePtr> spritesCombo;
};

/// Timings of the board effects, in seconds.
struct EffectData {
    Component::EffectType EffectType = Component::EffectType::Scale;
    float TimeDestroyPerBrick = 0.5f;
    float TimeDelayPerBrick = 0.05f;
    float MoveUpDuration = 0.0f;
    float FallDuration = 0.0f;
    float TimeDelayFall = 0.0f;
    float FadeoutDuration = 0.0f;
    float TimeExplose = 0.0f;
    float ExploseDuration = 0.0f;
    float ElectroDuration = 0.0f;
};

/// One key of a keyframed curve (time, value and tangents), as the data file gives it.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

struct HintData {
    float HintDelayTime = 5.0f;
    /// The A/B test whose group picks the idle delay (empty: none), and each group's delay in
    /// seconds, by group number.
    std::string HintDelayTest;
    std::vector<float> HintDelayByGroup;
    std::vector<CurveKey> HintCurve;
    std::vector<engine::SpritePtr> HintSprs;  ///< by brick size
    std::vector<engine::SpritePtr> ArrowSprs; ///< by brick colour

    /// @warning needs a non-empty list and a non-negative size.
    engine::SpritePtr GetHintSprBySize(int size) const;
    engine::SpritePtr GetArrowSprByColor(int colorID) const;
    /// The idle delay of a group of HintDelayTest; HintDelayTime for no group (-1) or one
    /// without a delay of its own.
    float DelayForGroup(int group) const;
};

struct BrickDataTut {
    Component::BrickSize size = Component::BrickSize::SMALL;
    int colStart = 0;
    int color = 0;
};

struct RowDataTut {
    std::vector<BrickDataTut> rowData;
};

/// One guided move of the tutorial: the brick of `size` at (row, colStart) slid to start column `to`.
struct GuidedMoveTut {
    int row = 0;
    int colStart = 0;
    int size = 0;
    int to = 0;
};

/// The hand's mime of one guided move: it slides from `fromX` to `toX` (anchored x, in canvas units
/// from the board's centre) and back, over and over.
struct HandSweepTut {
    float fromX = 0.0f;
    float toX = 0.0f;
};

struct TutorialData {
    /// The guided moves, by step: the step with tutOrder n is guidedMoves[n - 1].
    std::vector<GuidedMoveTut> guidedMoves;
    /// The hand's sweep of each step, by step like guidedMoves, and the seconds one way takes.
    std::vector<HandSweepTut> handSweeps;
    float handSeconds = 1.0f;
    std::vector<RowDataTut> dataTut;

    /// The guided move of the step `tutOrder` (1, 2), or null for a step that has none.
    const GuidedMoveTut* GuidedMove(int tutOrder) const {
        return tutOrder >= 1 && tutOrder <= int(guidedMoves.size()) ? &guidedMoves[size_t(tutOrder - 1)] : nullptr;
    }
    /// The hand's sweep of the step `tutOrder` (1, 2), or null for a step that has none.
    const HandSweepTut* HandSweep(int tutOrder) const {
        return tutOrder >= 1 && tutOrder <= int(handSweeps.size()) ? &handSweeps[size_t(tutOrder - 1)] : nullptr;
    }
};

} // namespace KeloPuzzle
