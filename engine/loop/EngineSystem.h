// A subsystem the frame loop drives at fixed points of every frame (tweens, physics, UI, render).
#pragma once

#include <cstdint>

#include "engine/core/QuietHorizon.h"

namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Before the start pass and Update: input dispatch (UI pointer events).
    virtual void BeforeUpdate() {}
    /// Once per fixed step, after the behaviours' FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}
    /// After Update and the routines that resume then (tweens advance here).
    virtual void Animate() {}
    /// After LateUpdate: build and present the frame.
    virtual void Render() {}
    /// A scene is about to be torn down (its objects die next).
    virtual void OnSceneUnloading(Scene&) {}
    /// The engine is going: let go of scenes and objects now, while every system still exists.
    virtual void OnEngineShutdown() {}

    /// Before frames pass without running: whether and until when this system has nothing to do
    /// in a frame but let time pass. The default blocks: a system that does per-frame work
    /// answers for itself.
    virtual void QuietUntil(QuietHorizon& horizon) const { horizon.Block(); }
    /// `frames` frames of `delta` scaled and `unscaledDelta` real seconds each passed without
    /// running: bring along whatever keeps time (the engine's clocks already moved on).
    virtual void PassFrames(int64_t /*frames*/, float /*delta*/, float /*unscaledDelta*/) {}
};

} // namespace engine
