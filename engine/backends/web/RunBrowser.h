// The browser's frame loop: the page's animation frames drive the engine's steps, as the desktop's
// RunWindowed paces them; idle frames are skipped the same way. Only the browser build has it.
#pragma once

#include <functional>

#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/render/RunOptions.h"

namespace engine {

class Engine;

struct BrowserLoop {
    /// Called after each step the engine took (a state file, syncing the store).
    std::function<void()> AfterStep;
};

/// Starts the frames; returns at once (the browser calls each frame back). `engine` and `platform`
/// must live until the page goes away.
void RunBrowser(Engine& engine, SdlPlatform& platform, const RunOptions& options, BrowserLoop loop);

/// Engine steps taken and animation frames skipped as idle since the frames started.
struct BrowserFrameCounts {
    int64_t Steps = 0;
    int64_t Skipped = 0;
    /// Steps that kept the next frame from being skipped, by the reason.
    int64_t Moved = 0, Busy = 0, Input = 0;
};
BrowserFrameCounts BrowserFrames();

} // namespace engine
