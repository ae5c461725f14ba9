// What the board asks of the controllers above it (the spawner, the hint, the tutorial and the
// game's life cycle), as small interfaces: those controllers register under them as well, so the
// board reaches them through the registry without depending on their folders.
#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace KeloPuzzle {

/// Turns bricks of the rules into scene objects.
class IBrickSpawner {
public:
    virtual ~IBrickSpawner() = default;
    /// A pooled clone of the brick template of that size, nothing else set.
    virtual engine::GameObject* SpawnBrick(int brickSize) = 0;
    /// Lays one brick on the board through the board state's checked way (a brick that does not
    /// fit is logged and refused), then makes its object and record. Returns the object's id (0
    /// when refused or when no object could be made).
    virtual int SpawnBrickNew(int brickSize, int colStart, int row, int color, bool isLoadData) = 0;
    /// Makes the object and record of a brick the rules hold already, and returns the object's id
    /// (0 when no object could be made). The caller hands the pair to BoardState::Adopt.
    virtual int MakeBrickObject(int brickSize, int colStart, int row, int color, bool isLoadData) = 0;
    /// Recycles the sub-bricks shown under the board.
    virtual void RecycleSubBricks() = 0;
    /// One cell object and record per cell, under `board`.
    virtual void SpawnBoard(engine::Transform* board) = 0;
    /// The parent of every brick object.
    virtual engine::Transform* BoardBrick() const = 0;
    /// The points pop-up (nothing below 1) and the combo badge.
    virtual void SpawnScoreAdd(int scoreAdd) = 0;
    virtual void SpawnSpriteCombo(int combo) = 0;
};

/// The move hint.
class IHintRequests {
public:
    virtual ~IHintRequests() = default;
    virtual void CalculateAndShowHint() = 0;
    virtual void StopShowingHint() = 0;
};

/// The life of a game.
class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    /// A clear brought the score to `score` (the rules' score after it): the best score follows
    /// it once passed, outside the tutorial.
    virtual void OnScoreReached(int score) = 0;
    /// The settled stack reached the top row.
    virtual void HandleGameOver() = 0;
};

/// The tutorial's script.
class ITutorialScript {
public:
    virtual ~ITutorialScript() = default;
    virtual bool IsTutorial() const = 0;
    virtual int TutOrder() const = 0;
    virtual int CountRowTut2() const = 0;
    virtual int TutIndexData() const = 0;
    /// Brings the script's counters up to what the rules reached.
    virtual void SetCounters(int tutOrder, int countRowTut2, int tutIndexData) = 0;
    /// Sets up the second guided move.
    virtual void Tut2() = 0;
    /// Ends the script.
    virtual void DoneTutorial() = 0;
    /// Whether the player has finished the tutorial (the stored flag).
    virtual bool IsDoneTut() const = 0;
    /// Starts the scripted first game.
    virtual void StartTutorial() = 0;
    /// The hand that mimes the drag, the overlay that blocks every other brick, and the current
    /// target shadow.
    virtual void ActiveHand(bool isActive) = 0;
    virtual void ActiveBlockbrick(bool isActive) = 0;
    virtual void DestroyShadowTut() = 0;
};

/// The game's ad requests and the remote switches that gate them.
class IAdRequests {
public:
    virtual ~IAdRequests() = default;
    /// A rewarded video is ready.
    virtual bool IsRewardLoaded() = 0;
    /// Shows a rewarded video: `complete` when it was watched to the end, `skip` otherwise.
    virtual void ShowReward(std::function<void()> complete, std::function<void()> skip) = 0;
    /// May show an interstitial; `eventName` labels the occasion.
    virtual void ShowFullAds(bool forceShow, std::function<void()> close, const std::string& eventName) = 0;
    /// The remote switches "enable_continue_ads" and "display_home_ads".
    virtual bool IsContinueAdsEnabled() = 0;
    virtual bool IsHomeAdsEnabled() = 0;
};

/// Where the game's analytics events go.
class IAnalyticsLog {
public:
    virtual ~IAnalyticsLog() = default;
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& value) = 0;
    virtual void LogEvent(const std::string& eventName, const std::string& paramName, int value) = 0;
    virtual void LogEvent(const std::string& eventName, const std::string& paramName, float value) = 0;
};

/// What the board's playback tells the HUD, the sound and the camera, and the little it reads of
/// them. The scene registers one (game/presentation/BoardView.h); without one the board plays on
/// silently and fits its play area to an empty view.
class IBoardView {
public:
    virtual ~IBoardView() = default;
    /// Electro bricks light up (a clear's chain, or the marks of a continue).
    virtual void OnLightning() = 0;
    /// The marked rows of a continue start their clear.
    virtual void OnContinueClear() = 0;
    /// A clearing pass removed its rows; `isCombo` when the combo badge shows `combo`.
    virtual void OnRowsCleared(int combo, bool isCombo) = 0;
    /// The points of a clear are on the score.
    virtual void OnScored() = 0;
    /// The game-over sequence greys the board out.
    virtual void OnGameOverGreyOut() = 0;
    /// The world size the main camera shows, which the play area is fitted to.
    virtual float CameraWidth() const = 0;
    virtual float CameraHeight() const = 0;
    /// The player asked for reduced motion: the board does not shake.
    virtual bool IsReducedMotion() const = 0;
};

} // namespace KeloPuzzle
