// Windowed frame loop and its pacing: sleep to the next frame, sleep longer while idle, block while minimised.
#include "engine/backends/sdl/RunWindowed.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

double Now() {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// SDL_Delay has millisecond steps: wake at most a millisecond early rather than spin the rest.
void SleepUntil(double deadline) {
    const double remaining = deadline - Now();
    if (remaining >= 0.001) {
        SDL_Delay(Uint32(remaining * 1000.0));
    }
}

double FrameInterval() {
    const int fps = std::clamp(Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60, 1, 1000);
    return 1.0 / double(fps);
}

} // namespace

int RunWindowed(Engine& engine, SdlPlatform& platform, const RunOptions& options, RunStats* stats) {
    RunStats local;
    RunStats& s = stats ? *stats : local;
    s = RunStats{};
    if (!platform.IsOpen()) {
        Log::Error("window: run without an open window");
        return 1;
    }
    RenderSystem& render = engine.System<RenderSystem>();
    const uint64_t presentedAtStart = render.FramesPresented();
    const double start = Now();
    double last = start;
    double nextFrame = start;
    const double end = options.MaxSeconds > 0.0 ? start + options.MaxSeconds : 1.0e300;

    bool input = false;
    while (true) {
        input |= platform.PumpEvents();
        if (engine.QuitRequested() || Now() >= end) {
            break;
        }
        if (platform.Minimised()) {
            // Nothing to show and the game is paused: sleep until the window manager speaks.
            platform.WaitEvents(std::min(end - Now(), 1.0));
            last = nextFrame = Now();
            continue;
        }

        const double frameStart = Now();
        const float dt = float(frameStart - last);
        last = frameStart;
        const uint64_t presentedBefore = render.FramesPresented();
        engine.Step(dt);
        ++s.Frames;
        const bool presented = render.FramesPresented() != presentedBefore;
        // A frame whose only changes were looping effects (a glow, a blink) does not count as
        // movement: they ask for fewer steps a second, and the loop sleeps in between.
        const bool ambient = presented && render.LastChangeAmbient();
        const bool moved = presented && !ambient;
        if ((options.MaxFrames > 0 && s.Frames >= options.MaxFrames) || engine.QuitRequested()) {
            break;
        }
        if (s.Frames == 1 && options.AfterFirstFrame) {
            options.AfterFirstFrame();
        }

        const double interval = FrameInterval();
        nextFrame += interval;
        if (nextFrame < frameStart) {
            // Fell behind (a slow frame): restart the schedule instead of rushing to catch up.
            nextFrame = frameStart + interval;
        }
        const bool idle = !input && !moved && !engine.IsBusy();
        input = false;
        double idleInterval = options.IdleFrameInterval;
        if (ambient && render.AmbientRate() > 0.0f) {
            idleInterval = std::min(idleInterval, 1.0 / double(render.AmbientRate()));
        }
        // A routine waiting for seconds to pass resumes at its time, not up to an interval late.
        idleInterval = std::min(idleInterval, engine.SecondsToNextWake());
        if (idle && idleInterval > interval) {
            // Nothing moves and nothing waits: wait for input, or the idle interval, whichever is first.
            ++s.IdleWaits;
            if (ambient) {
                ++s.AmbientWaits;
            }
            const double wait = std::min(frameStart + idleInterval, end) - Now();
            if (wait > 0.0 && platform.WaitEvents(wait)) {
                input = true;
                SleepUntil(nextFrame);
            } else {
                nextFrame = Now();
            }
        } else {
            SleepUntil(nextFrame);
        }
    }

    s.Seconds = Now() - start;
    s.FramesPresented = render.FramesPresented() - presentedAtStart;
    int code = 0;
    if (!options.ScreenshotPath.empty() && !platform.SavePng(options.ScreenshotPath)) {
        code = 1;
    }
    return code;
}

int RunWindowed(Engine& engine, const WindowOptions& window, const RunOptions& options, RunStats* stats) {
    SdlPlatform platform;
    if (!platform.Open(engine, window)) {
        return 1;
    }
    return RunWindowed(engine, platform, options, stats);
}

} // namespace engine
