// What plays the frames passed while the pointer is held still (a drag), for an engine passing
// quiet frames (Engine::PassQuietFrames).
#pragma once

#include <cstdint>

#include "engine/core/QuietHorizon.h"

namespace engine {

/// Follows a pointer held still (a drag): while one is set, frames in which the pointer stays held
/// where it is and nothing new is fed may pass, if it agrees, and it then plays what it does in each
/// of them itself.
class HeldPointerFollower {
public:
    virtual ~HeldPointerFollower() = default;
    /// Asked with the rest (Engine::PassQuietFrames) while the pointer is held: block unless every
    /// frame of the hold can be played by PassHeldFrames.
    virtual void QuietWhileHeld(QuietHorizon& horizon) const = 0;
    /// `frames` frames of `delta` scaled seconds each passed with the pointer held: does what that
    /// many frames would have done, one frame time at a time.
    virtual void PassHeldFrames(int64_t frames, float delta) = 0;
};

} // namespace engine
