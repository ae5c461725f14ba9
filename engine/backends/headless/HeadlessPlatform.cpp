// Headless backend: virtual-clock stepping, kept frames, offscreen screenshots, and its run loop.
#include "engine/backends/headless/HeadlessPlatform.h"

#include <algorithm>
#include <utility>

#include "engine/backends/sdl/FrameImage.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(Engine& engine) : m_Engine(&engine) {
    RenderSystem& rs = engine.System<RenderSystem>();
    m_Previous = rs.Backend();
    rs.SetBackend(this);
    // A load takes the same frames on every machine: one slice a frame, and a slice that waits for
    // the art or the sounds waits for them. The virtual clock would otherwise run on while the
    // workers draw, and a run's frames would depend on how busy the machine is.
    SceneManager& scenes = engine.System<SceneManager>();
    m_PreviousBudget = std::exchange(scenes.BudgetSeconds, 0.0);
    m_PreviousWaitForWork = std::exchange(scenes.WaitForWork, true);
    m_PreviousRendering = engine.RenderingEnabled();
}

HeadlessPlatform::~HeadlessPlatform() {
    if (Engine::TryGet() == m_Engine) {
        if (auto* rs = m_Engine->FindSystem<RenderSystem>(); rs && rs->Backend() == this) {
            rs->SetBackend(m_Previous);
        }
        if (auto* scenes = m_Engine->FindSystem<SceneManager>()) {
            scenes->BudgetSeconds = m_PreviousBudget;
            scenes->WaitForWork = m_PreviousWaitForWork;
        }
        m_Engine->SetRenderingEnabled(m_PreviousRendering);
    }
}

void HeadlessPlatform::SetDrawing(bool drawing) {
    m_Engine->SetRenderingEnabled(drawing);
}

void HeadlessPlatform::Step(float dt) {
    m_Engine->Step(dt);
}

void HeadlessPlatform::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        m_Engine->Step(dt);
    }
}

void HeadlessPlatform::StepSeconds(double seconds, float dt) {
    if (!(dt > 0.0f)) {
        return;
    }
    const double end = m_Engine->Time().UnscaledTime + seconds - 1e-6;
    while (m_Engine->Time().UnscaledTime < end) {
        m_Engine->Step(dt);
    }
}

void HeadlessPlatform::Present(const DrawList& frame) {
    m_Last = frame;
    ++m_Presents;
    m_Redraw = false;
}

bool HeadlessPlatform::SavePng(const std::string& path, const DrawList* frame) {
    return SaveFramePng(frame ? *frame : m_Last, path);
}

int HeadlessPlatform::LogicalWidth() const {
    return Screen::Width();
}
int HeadlessPlatform::LogicalHeight() const {
    return Screen::Height();
}

int RunHeadless(Engine& engine, const RunOptions& options, RunStats* stats) {
    RunStats local;
    RunStats& s = stats ? *stats : local;
    s = RunStats{};
    HeadlessPlatform platform(engine);
    const int fps = Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60;
    const float dt = options.FrameTime > 0.0f ? options.FrameTime : 1.0f / float(std::clamp(fps, 1, 1000));
    // Nobody sees a headless frame: the loop renders only the last one, and that only for a
    // screenshot. The game does not depend on its frames being drawn.
    const bool picture = !options.ScreenshotPath.empty();
    auto over = [&options](int64_t frames, double seconds) {
        return (options.MaxFrames > 0 && frames >= options.MaxFrames) ||
               (options.MaxSeconds > 0.0 && seconds >= options.MaxSeconds - 1e-6);
    };
    // Without a picture nothing of the run is ever drawn.
    const bool wasUnwatched = engine.Unwatched();
    engine.SetUnwatched(!picture);
    // The frames in which nothing happens pass without running; the last one always runs.
    auto passable = [&]() -> int64_t {
        constexpr int64_t kMostAtOnce = int64_t(1) << 20;
        int64_t most = kMostAtOnce;
        if (options.MaxFrames > 0) {
            most = std::min(most, options.MaxFrames - s.Frames - 1);
        }
        if (options.MaxSeconds > 0.0) {
            // Two frames short of the limit: the loop's own check finds the exact last frame.
            most = std::min(most, int64_t((options.MaxSeconds - s.Seconds) / double(dt)) - 2);
        }
        return most;
    };
    while (!engine.QuitRequested()) {
        if (over(s.Frames, s.Seconds)) {
            break;
        }
        const bool last = over(s.Frames + 1, s.Seconds + double(dt));
        if (!last) {
            platform.SetDrawing(false);
            const int64_t passed = engine.PassQuietFrames(dt, passable());
            for (int64_t i = 0; i < passed; ++i) {
                ++s.Frames;
                s.Seconds += double(dt);
            }
            if (passed > 0) {
                continue; // the limits again, then the frame that ends the quiet
            }
        }
        platform.SetDrawing(picture && last);
        platform.Step(dt);
        ++s.Frames;
        s.Seconds += double(dt);
    }
    engine.SetUnwatched(wasUnwatched);
    s.FramesPresented = platform.PresentCount();
    if (picture) {
        if (platform.PresentCount() == 0) {
            // Nothing ran, or the run ended on a quit: picture the scene as it stands.
            engine.System<RenderSystem>().BuildFrame();
            return platform.SavePng(options.ScreenshotPath, &engine.System<RenderSystem>().Frame()) ? 0 : 1;
        }
        return platform.SavePng(options.ScreenshotPath) ? 0 : 1;
    }
    return 0;
}

} // namespace engine
