// Scripted components: lifecycle callbacks from the frame loop and the routines they own.
#pragma once

#include <cstdint>

#include "engine/core/QuietHorizon.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace engine {

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;

    // Callbacks, in frame order. Awake runs once, when the object is first active in a live scene.
    // The per-frame ones do nothing by default, and a behaviour that keeps a default is not
    // called for it again (the defaults note so): overrides must not call them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { m_Defaults |= kDefaultFixedUpdate; }
    virtual void Update() { m_Defaults |= kDefaultUpdate; }
    virtual void LateUpdate() { m_Defaults |= kDefaultLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool) {}
    /// The window took (true) or lost (false) the keyboard focus; the app is not paused by it.
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    /// Before frames pass without running (Engine::PassQuietFrames, while no input comes): a
    /// behaviour whose Update, LateUpdate or FixedUpdate would change anything in such a frame
    /// (count time, move something, poll) blocks the pass or gives the clock it next acts at.
    /// Per-frame work that only sets again what the next frame it runs sets (a follower's
    /// position, a flag from the stage) needs no answer. The default has no per-frame work.
    virtual void QuietUntil(QuietHorizon&) const { m_Defaults |= kDefaultQuietUntil; }

    /// Whether the frame loop still calls the callback (it has not found the default there yet).
    bool CallsFixedUpdate() const { return (m_Defaults & kDefaultFixedUpdate) == 0; }
    bool CallsUpdate() const { return (m_Defaults & kDefaultUpdate) == 0; }
    bool CallsLateUpdate() const { return (m_Defaults & kDefaultLateUpdate) == 0; }
    bool CallsQuietUntil() const { return (m_Defaults & kDefaultQuietUntil) == 0; }

    /// Runs the routine at once up to its first wait. It stops with this behaviour's object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    Behaviour() = default;
    // Clones start a life of their own: enabled state is copied, lifecycle state is not.
    Behaviour(const Behaviour& other) : Component(other), m_Enabled(other.m_Enabled) {}
    Behaviour& operator=(const Behaviour&) = delete;

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    static constexpr uint8_t kDefaultFixedUpdate = 1, kDefaultUpdate = 2, kDefaultLateUpdate = 4,
                             kDefaultQuietUntil = 8;
    /// The callbacks found to be the defaults, which do nothing (one bit each).
    mutable uint8_t m_Defaults = 0;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledCalled = false;
    uint64_t m_Order = 0;
};

} // namespace engine
