// How long the frame loop of a backend runs, what it writes when it stops, and what it counted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct RunOptions {
    /// Stop after this many frames (0: no limit).
    int64_t MaxFrames = 0;
    /// Stop after this many seconds (0: no limit): real time in a window, simulated time headless.
    double MaxSeconds = 0.0;
    /// When not empty, the last frame is written here as a PNG when the loop ends.
    std::string ScreenshotPath;
    /// Headless: the simulated length of a frame (0: one frame of the target frame rate).
    float FrameTime = 0.0f;
    /// Windowed: the longest sleep between frames while nothing moves, no input comes and nothing
    /// waits (input wakes the loop at once).
    double IdleFrameInterval = 0.1;
    /// Windowed: called once, after the first frame has been stepped and shown, for what the
    /// first frame does not need and should not wait for (opening the sound device).
    std::function<void()> AfterFirstFrame;
};

struct RunStats {
    int64_t Frames = 0;           ///< engine frames stepped
    uint64_t FramesPresented = 0; ///< frames drawn to the output
    int64_t IdleWaits = 0;        ///< windowed: sleeps taken at the idle interval (ambient ones included)
    int64_t AmbientWaits = 0;     ///< windowed: sleeps taken at the rate of looping effects
    double Seconds = 0.0;         ///< real (windowed) or simulated (headless) time the loop ran
};

} // namespace engine
