// Owns the board: fits it to the screen and the interface around it, computes every cell position,
// has the cells created, runs the clearing loop after every movement, and blinks the red warning
// while the stack is one row below the top.
// Owns: game state of the board geometry (the Board record's layout, fixed after set-up) and view
// state (the warning blink); the clearing loop works on the store's records.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"
#include "game/rules/Outcome.h"

namespace engine {
class GameObject;
class Transform;
class UIImage;
class UIRect;
} // namespace engine

namespace KeloPuzzle {

class BrickController;

class BoardController : public engine::ComponentOf<BoardController, engine::Behaviour>,
                        public IController,
                        public IEventAwake,
                        public IEventStart,
                        public IEventUpdate {
public:
    /// Pause between finding full rows and starting their clear, seconds.
    static constexpr float kPauseBeforeClear = 0.15f;

    // Configured by the scene.
    engine::UIRect* m_RectPlayArea = nullptr;
    engine::UIRect* m_GroupSubBrick = nullptr;
    engine::UIRect* m_GroupSubBrickBot = nullptr;
    engine::UIRect* m_BgFooter = nullptr;
    engine::Transform* m_BoardParent = nullptr;
    engine::UIImage* m_Warning = nullptr;
    engine::GameObject* m_ObjHighLight = nullptr;

    void LocateController() override;
    bool IsActive() override;
    /// Brings the four layout rectangles up to date now.
    void BehaviourAwake() override;
    /// Again the rectangles, then the set-up at the end of the first frame.
    void BehaviourStart() override;
    /// The warning blink.
    void BehaviourUpdate(float deltaTime) override;
    void BehaviourQuietUntil(engine::QuietHorizon& horizon) const override;

    /// Creates the cells. Needs the set-up to have run (it does at the end of the first frame).
    void InitBoard();
    /// Shows or hides the warning; asking for the state it already has changes nothing.
    void SetWarning(bool isActive);
    /// Starts the loop from one clearing pass, the board taken as settled.
    void CalculatorDestroy(bool isSpawn);
    /// Plays the clearing pass that the brick controller's outcome has reached.
    void PlayPass();
    /// A continue: clears five random rows, then the loop to rest.
    void ContinueGame();
    /// The rows of a continue.
    static constexpr int kContinueRows = Rules::kContinueRows;

    /// Observers outside the board (the scenario runner, the state file); either may be empty.
    /// Called when a clearing pass has removed its full rows, with that pass's step.
    std::function<void(const Rules::Step&)> onRowsCleared;
    /// Called when the loop reaches a rest point, before a push it asks for starts (a rest with
    /// `pushes` 0 is where the board stays idle) and after a game over has been handed on.
    std::function<void(const Rules::Step&)> onBoardAtRest;

    /// Whether the set-up has computed the board's layout.
    bool IsSetUp() const { return m_IsSetUp; }
    bool IsWarning() const { return m_IsWarning; }
    float WarningAlpha() const { return alphaColor; }

private:
    engine::Routine SetUpBoard();
    void FixPlayArea();
    engine::Routine CalculatorDestroyDeLay();
    engine::Routine DestroyRandomNRow(int num);
    void OnRowsCleared(const Rules::Step& step);
    void OnBoardAtRest(const Rules::Step& step);

    BrickController* m_BrickController = nullptr;

    bool m_IsWarning = false;
    bool m_IsUp = true;
    float alphaColor = 0.0f;
    engine::Color colorWarning{1.0f, 0.0f, 0.0f, 1.0f};
    bool m_IsSetUp = false;
};

} // namespace KeloPuzzle
