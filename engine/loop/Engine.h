// The running engine: scenes, clocks, routines, subsystems, and the frame loop that drives them.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/QuietHorizon.h"
#include "engine/loop/EngineSystem.h"
#include "engine/loop/HeldPointerFollower.h"
#include "engine/loop/Time.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

class Engine {
public:
    /// Only one engine lives at a time; it becomes the one that Get() returns.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// @warning an engine must exist.
    static Engine& Get();
    static Engine* TryGet();

    // [SECTION] Scenes
    /// The scene being played; an empty "Untitled" scene until one is set.
    Scene& ActiveScene() { return *m_Active; }
    /// Objects that survive scene switches (singletons).
    Scene& PersistentScene() { return *m_Persistent; }
    /// Replaces the active scene now: the old one is torn down, the new one goes live (Awake).
    void SetActiveScene(std::unique_ptr<Scene> scene);
    /// Replaces the active scene at the end of the current frame.
    void SwitchSceneAtEndOfFrame(std::unique_ptr<Scene> scene);
    /// Scene of the engine that holds this object's scene, the persistent one included.
    void MarkPersistent(GameObject* root);

    // [SECTION] Frame loop
    /// One frame: `realDelta` seconds of real time passed since the previous one.
    void Step(float realDelta);
    TimeState& Time() { return m_Time; }
    const TimeState& Time() const { return m_Time; }
    RoutineScheduler& Routines() { return m_Routines; }

    /// App life cycle, from the platform: background/foreground and quit.
    void NotifyPause(bool paused);
    void NotifyQuit();
    bool IsPaused() const { return m_Paused; }
    /// The window took or lost the keyboard focus. Not a pause: an unfocused window plays on.
    void NotifyFocus(bool focused);
    bool IsFocused() const { return m_Focused; }
    void RequestQuit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }
    /// While false (window minimised) the render pass is skipped.
    void SetRenderingEnabled(bool enabled) { m_RenderingEnabled = enabled; }
    bool RenderingEnabled() const { return m_RenderingEnabled; }

    /// Passes up to `limit` frames of `realDelta` without running them, and returns how many: the
    /// frames before the next one in which anything would happen (a routine wakes, a tween starts,
    /// calls back or ends, a timer falls due, a particle system ends, a behaviour acts). Clocks,
    /// fixed steps, frame count and every tween's time land where as many Step calls put them,
    /// and tweens show their values of the last frame passed. Nothing is passed while the engine
    /// renders, input is pending, a scene is loading or switching, or stepping is asked for
    /// (SetFramesPass(false), or TILEWISE_STEP_FRAMES=1 in the environment); nor while a pointer
    /// or key is held, except a pointer held still that the HeldPointerFollower plays along.
    int64_t PassQuietFrames(float realDelta, int64_t limit);
    /// The one that plays the frames passed while the pointer is held (null: such frames run).
    /// Cleared with the same pointer only, so a later follower is never cleared by an earlier one.
    void SetHeldPointerFollower(HeldPointerFollower* follower) { m_HeldFollower = follower; }
    void ClearHeldPointerFollower(const HeldPointerFollower* follower) {
        if (m_HeldFollower == follower) {
            m_HeldFollower = nullptr;
        }
    }
    /// Whether PassQuietFrames may pass frames at all; on unless TILEWISE_STEP_FRAMES=1.
    void SetFramesPass(bool pass) { m_FramesPass = pass; }
    bool FramesPass() const { return m_FramesPass; }
    /// No frame of this engine will ever be drawn (a scenario run): what only a picture shows, an
    /// ambient effect's particles, need not keep time while frames pass.
    void SetUnwatched(bool unwatched) { m_Unwatched = unwatched; }
    bool Unwatched() const { return m_Unwatched; }

    /// Something animates (routines waiting on frames, tweens, physics): the loop should not sleep long.
    bool IsBusy() const;
    /// Real seconds until a routine waiting for time is due (infinity: none): an idle loop sleeps
    /// no longer than this, so the routine resumes on time.
    double SecondsToNextWake() const;
    /// Systems report ongoing work through this (tweens running, particles alive...).
    void SetBusyProbe(std::function<bool()> probe) { m_BusyProbes.push_back(std::move(probe)); }

    // [SECTION] Subsystems
    /// The subsystem of type T, created on first use; driven in creation order.
    template <class T> T& System() {
        auto it = m_SystemIndex.find(typeid(T));
        if (it != m_SystemIndex.end()) {
            return static_cast<T&>(*it->second);
        }
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        m_SystemIndex.emplace(typeid(T), owned.get());
        m_Systems.push_back(std::move(owned));
        return ref;
    }
    template <class T> T* FindSystem() const {
        auto it = m_SystemIndex.find(typeid(T));
        return it == m_SystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    void RunStarts(Scene& scene);
    /// `f` on each started, active and enabled behaviour that does not keep `callback`'s default.
    template <class F> void ForEachBehaviour(uint8_t callback, F&& f);
    void TearDown(std::unique_ptr<Scene>& scene);
    std::vector<Behaviour*> AwakeActiveBehaviours() const;
    /// Until when frames may pass, asked of the routines, the subsystems and the behaviours.
    QuietHorizon Horizon() const;

    TimeState m_Time;
    RoutineScheduler m_Routines;
    std::unique_ptr<Scene> m_Persistent;
    std::unique_ptr<Scene> m_Active;
    std::unique_ptr<Scene> m_PendingScene;
    std::vector<std::unique_ptr<EngineSystem>> m_Systems;
    std::unordered_map<std::type_index, EngineSystem*> m_SystemIndex;
    std::vector<std::function<bool()>> m_BusyProbes;
    HeldPointerFollower* m_HeldFollower = nullptr;
    double m_FixedAccumulator = 0.0;
    bool m_Paused = false;
    bool m_Focused = true;
    bool m_QuitRequested = false;
    bool m_RenderingEnabled = true;
    bool m_FramesPass = true;
    bool m_Unwatched = false;
};

} // namespace engine
