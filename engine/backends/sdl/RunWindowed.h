// The windowed frame loop: events, one engine frame, then a sleep to the next frame (never a spin).
#pragma once

#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/render/RunOptions.h"

namespace engine {

/// Runs frames at Time::TargetFrameRate() until the engine wants to quit or a limit of `options`
/// is reached; while nothing moves it sleeps up to the idle interval, and while minimised it
/// blocks on events. Writes the screenshot when asked. Returns 0, or 1 when the screenshot failed.
int RunWindowed(Engine& engine, SdlPlatform& platform, const RunOptions& options, RunStats* stats = nullptr);

/// Opens a window with `window` and runs it as above; 1 when the window cannot be opened.
int RunWindowed(Engine& engine, const WindowOptions& window, const RunOptions& options, RunStats* stats = nullptr);

} // namespace engine
