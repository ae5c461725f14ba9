// The browser calls Frame once per animation frame (requestAnimationFrame, through emscripten's
// main loop). A frame steps the engine unless the last step was idle (nothing moved, nothing
// waits, no input) and the idle interval has not passed: then the page draws nothing new and the
// game costs the phone next to nothing.
#include "engine/backends/web/RunBrowser.h"

#include <algorithm>
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/SceneManager.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

struct LoopState {
    Engine* TheEngine = nullptr;
    SdlPlatform* Platform = nullptr;
    RunOptions Options;
    BrowserLoop Loop;
    double Last = 0.0;
    double LastStep = 0.0;
    double IdleInterval = 0.1;
    bool Idle = false;
    bool Input = false;
    BrowserFrameCounts Counts;
};

LoopState* g_Loop = nullptr;

double Now() {
    return emscripten_get_now() / 1000.0;
}

void Frame(void* arg) {
    LoopState& s = *static_cast<LoopState*>(arg);
    s.Input |= s.Platform->PumpEvents();
    if (s.TheEngine->QuitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = Now();
    if (s.Platform->Minimised() || (s.Idle && !s.Input && now - s.LastStep < s.IdleInterval)) {
        ++s.Counts.Skipped;
        return;
    }
    RenderSystem& render = s.TheEngine->System<RenderSystem>();
    const float dt = float(now - s.Last);
    s.Last = s.LastStep = now;
    const uint64_t presentedBefore = render.FramesPresented();
    s.TheEngine->Step(dt);
    ++s.Counts.Steps;
    const bool presented = render.FramesPresented() != presentedBefore;
    // Looping effects alone (a glow, a blink) ask for their own rate, as on the desktop.
    const bool ambient = presented && render.LastChangeAmbient();
    const bool moved = presented && !ambient;
    // A scene load under way is work too: a load that was just let go activates at the next
    // step, not an idle interval later.
    const bool busy = s.TheEngine->IsBusy() || SceneManager::Get().IsLoading();
    s.Idle = !s.Input && !moved && !busy;
    s.Counts.Moved += moved ? 1 : 0;
    s.Counts.Busy += busy ? 1 : 0;
    s.Counts.Input += s.Input ? 1 : 0;
    s.IdleInterval = s.Options.IdleFrameInterval;
    if (ambient && render.AmbientRate() > 0.0f) {
        s.IdleInterval = std::min(s.IdleInterval, 1.0 / double(render.AmbientRate()));
    }
    // A routine waiting for seconds to pass (the hint's delay) is woken at its time.
    s.IdleInterval = std::min(s.IdleInterval, s.TheEngine->SecondsToNextWake());
    s.Input = false;
    if (s.Loop.AfterStep) {
        s.Loop.AfterStep();
    }
}

} // namespace

void RunBrowser(Engine& engine, SdlPlatform& platform, const RunOptions& options, BrowserLoop loop) {
    static LoopState state;
    state.TheEngine = &engine;
    state.Platform = &platform;
    state.Options = options;
    state.Loop = std::move(loop);
    state.Last = state.LastStep = Now();
    g_Loop = &state;
    // 0 frames a second: the browser's animation frames; false: main returns and the page runs on.
    emscripten_set_main_loop_arg(Frame, &state, 0, false);
}

BrowserFrameCounts BrowserFrames() {
    return g_Loop ? g_Loop->Counts : BrowserFrameCounts{};
}

} // namespace engine
