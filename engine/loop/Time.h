// The clocks of the frame loop, as the running engine sees them.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    float DeltaTime = 0.0f;         ///< scaled frame time of the current frame
    float UnscaledDeltaTime = 0.0f; ///< real frame time, capped
    float FixedDeltaTime = 0.02f;   ///< fixed-step length
    float TimeScale = 1.0f;
    float MaximumDeltaTime = 1.0f / 3.0f; ///< cap: a long stall is not one giant step
    double Time = 0.0;                    ///< scaled time since start
    double UnscaledTime = 0.0;            ///< real time since start (virtual when headless)
    double FixedTime = 0.0;
    int64_t FrameCount = 0;
    int64_t FixedSteps = 0; ///< fixed steps taken since start
    int TargetFrameRate = 60;
    bool InFixedStep = false;
};

namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
/// Inside FixedUpdate this is the fixed step, as the frame loop passes it.
float FixedDeltaTime();
float TimeScale();
void SetTimeScale(float scale);
double TimeSinceStart();
double UnscaledTime();
int64_t FrameCount();
/// Fixed steps since start (frames passed without running count theirs too).
int64_t FixedSteps();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
} // namespace Time

} // namespace engine
