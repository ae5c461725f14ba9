// Runs the UI each frame: lays the canvases out (screen size, aspect fitters), hands the pointer to
// the top-most UI element under it (buttons get down, up, enter, exit and click), and draws every
// canvas through the render system, screen-space canvases after the world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/EngineSystem.h"

namespace engine {

class Canvas;
class DrawList;
class GameObject;
class RenderSystem;
class UIButton;
class UIGraphic;
struct RenderView;

class UISystem final : public EngineSystem {
public:
    /// @warning an engine must exist; Engine::Get().System<UISystem>() makes the one it drives.
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    /// The running engine's UI system, or nullptr when there is no engine or no UI yet.
    static UISystem* Find();

    /// Layout, then pointer dispatch; behaviours' Update runs after this and sees the results.
    void BeforeUpdate() override;
    /// Without input (a pass needs none) the layout and the hover are what the next frame run
    /// finds again; a hover change under a still pointer fires no enter or exit on the way.
    void QuietUntil(QuietHorizon&) const override {}
    void OnSceneUnloading(Scene& scene) override;

    /// Refreshes every canvas and applies the aspect fitters (done at the start of each frame),
    /// unless nothing a layout reads changed since the last one ran.
    void UpdateLayout();

    /// The top-most enabled graphic with RaycastTarget under a screen point (logical pixels,
    /// y up), or nullptr. Screen-space canvases lie over world-space ones.
    UIGraphic* RaycastAt(Vec2 screen);
    /// True when UI that takes touches covers the screen point: world picking should skip it.
    bool BlocksPointer(Vec2 screen) { return RaycastAt(screen) != nullptr; }
    /// Whether UI that takes touches was under the pointer at the start of this frame.
    bool IsPointerOverUI() const { return m_PointerOverUI; }
    /// The button under the pointer, and the one the pointer went down on (nullptr when none).
    UIButton* HoveredButton() const;
    UIButton* PressedButton() const;

    /// Canvases register while they are enabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

    /// Items added to the last frame (for tests and statistics).
    int LastDrawCount() const { return m_LastDrawCount; }
    /// Walks of the UI trees for the pointer so far (frames over a UI that did not change reuse
    /// the last one's targets).
    uint64_t PointerWalks() const { return m_Walks; }
    /// Layouts run so far (frames in which nothing a layout reads changed run none).
    uint64_t Layouts() const { return m_Layouts; }

private:
    struct ButtonRef {
        UIButton* Button = nullptr;
        GameObject* Object = nullptr;
        int Id = 0;
        uint32_t Incarnation = 0;
        UIButton* Get() const;
        void Set(UIButton* button);
    };

    /// A graphic that takes touches, as a walk of the UI trees finds it: where its local units
    /// land on the screen, the clip in force and its rectangle.
    struct Target {
        UIGraphic* Graphic = nullptr;
        Mat4 ToScreen;
        bool HasClip = false;
        Rect Clip;
        Rect Local;
    };
    /// Every target of the canvases, in draw order.
    void CollectTargets(std::vector<Target>& out);
    static UIGraphic* TopTargetAt(const std::vector<Target>& targets, Vec2 screen);

    void Draw(DrawList& list, const RenderView& view);
    void SortCanvases();
    void DispatchPointer();
    void CapturePointerState(std::vector<uint64_t>& out);
    void CaptureLayoutState(std::vector<uint64_t>& out);
    static UIButton* ButtonOf(UIGraphic* graphic);
    static void FitTree(GameObject& object);

    RenderSystem* m_Render = nullptr;
    int m_DrawSource = 0;
    std::vector<Canvas*> m_Canvases; ///< in order of registration
    std::vector<Canvas*> m_Sorted;   ///< draw order, rebuilt each use (keeps its memory)
    ButtonRef m_Hovered;
    ButtonRef m_Pressed;
    bool m_PointerOverUI = false;
    int m_LastDrawCount = 0;
    // The last pointer walk: the targets it found, and everything the walk reads (see
    // CapturePointerState); the pointer of the last frame and what it hit. Over a UI that did not
    // change the pointer is tested against those targets, without a walk; a pointer that did not
    // move finds the same again.
    bool m_HasWalk = false;
    std::vector<Target> m_WalkTargets;
    Vec2 m_WalkPointer;
    UIGraphic* m_WalkHit = nullptr;
    std::vector<uint64_t> m_WalkState;
    std::vector<uint64_t> m_StateScratch;
    uint64_t m_Walks = 0;
    // What the last layout left (see CaptureLayoutState): a frame that finds the same runs none.
    bool m_HasLayout = false;
    std::vector<uint64_t> m_LayoutState;
    std::vector<uint64_t> m_LayoutScratch;
    uint64_t m_Layouts = 0;
};

namespace UI {
/// UI that takes touches is under the pointer this frame (false without any UI).
bool IsPointerOverUI();
/// UI that takes touches covers this screen point (false without any UI).
bool BlocksPointer(Vec2 screen);
} // namespace UI

} // namespace engine
