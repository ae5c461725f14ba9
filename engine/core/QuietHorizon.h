// How far the frame loop may pass frames without running them: each part of the engine and the
// game says until which clock it has nothing to do, or that the next frame must run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

/// Filled in by the subsystems and behaviours asked before frames are passed (Engine::PassQuietFrames).
/// A clock given here is one a passed frame's clock must stay below; giving one too early only
/// costs a frame run in full, so callers round towards now.
struct QuietHorizon {
    static constexpr double Never = std::numeric_limits<double>::infinity();

    /// The scaled clock (Time::TimeSinceStart) at which something happens.
    double GameTime = Never;
    /// The unscaled clock (Time::UnscaledTime) at which something happens.
    double RealTime = Never;
    /// Frames that may pass at most (something counts frames, not time).
    int64_t Frames = std::numeric_limits<int64_t>::max();
    /// The next frame must run (something works every frame, or can't tell when it will).
    bool Blocked = false;

    void AtGameTime(double t) { GameTime = std::min(GameTime, t); }
    void AtRealTime(double t) { RealTime = std::min(RealTime, t); }
    void AtMostFrames(int64_t frames) { Frames = std::min(Frames, frames); }
    void Block() { Blocked = true; }
};

} // namespace engine
