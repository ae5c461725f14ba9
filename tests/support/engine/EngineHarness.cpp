// Headless engine harness.
#include "tests/support/engine/EngineHarness.h"

#include <random>

#include "engine/backends/sdl/FrameImage.h"
#include "engine/backends/sdl/SdlFont.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace engine::testing {

EngineHarness::EngineHarness(uint64_t seed) {
    std::random_device rd;
    // The name comes from the system's random source, not from the seed, so test processes running
    // side by side with the same seed get separate folders.
    m_DataDir =
        std::filesystem::temp_directory_path() / ("tilewise-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(m_DataDir);
    Random::Seed(seed);
    m_Engine = std::make_unique<Engine>();
    InstallSdlFonts();
    // Tests never read the calendar: the clock starts on a fixed Wednesday noon in a UTC zone and
    // runs on with the engine's clock. A test that needs another moment sets its own.
    Application::SetUtcOffsetMinutes([](int64_t) { return 0; });
    // UnscaledTime is in seconds and a tick is 100 ns, so 1.5 s adds 15,000,000 ticks. The lambda
    // holds a bare engine pointer, valid only while m_Engine lives.
    Application::SetUtcClock(
        [engine = m_Engine.get()] { return kTestEpochTicks + int64_t(engine->Time().UnscaledTime * 1e7); });
}

EngineHarness::~EngineHarness() {
    // The clock goes first, since it reads the engine that is destroyed below.
    Application::SetUtcClock(nullptr);
    Application::SetUtcOffsetMinutes(nullptr);
    m_Engine.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_DataDir, ec);
}

void EngineHarness::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        m_Engine->Step(dt);
    }
}

void EngineHarness::StepSeconds(float seconds, float dt) {
    // The microsecond of slack absorbs rounding: without it, sixty steps of 1/60 that sum to just
    // under 1 s would cost a 61st frame.
    double end = m_Engine->Time().UnscaledTime + double(seconds) - 1e-6;
    while (m_Engine->Time().UnscaledTime < end) {
        m_Engine->Step(dt);
    }
}

Vec2 EngineHarness::WorldToScreen(Vec2 world) {
    if (Camera* cam = Camera::Main()) {
        return cam->WorldToScreenPoint(Vec3(world)).XY();
    }
    return world;
}

bool EngineHarness::SavePng(const std::string& path) {
    RenderSystem& render = m_Engine->System<RenderSystem>();
    render.BuildFrame();
    return SaveFramePng(render.Frame(), path);
}

void EngineHarness::PressAt(Vec2 world) {
    Input::FeedPointerDown(0, WorldToScreen(world));
}
void EngineHarness::MoveTo(Vec2 world) {
    Input::FeedPointerMove(WorldToScreen(world));
}
void EngineHarness::ReleaseAt(Vec2 world) {
    Input::FeedPointerUp(0, WorldToScreen(world));
}

void EngineHarness::Drag(Vec2 from, Vec2 to, int steps) {
    PressAt(from);
    Step();
    // Starts at 1 because the press was already at the starting point. With 6 steps, i = 3 is
    // halfway and i = 6 is the end; the whole drag takes 1 + 6 + 1 = 8 frames.
    for (int i = 1; i <= steps; ++i) {
        MoveTo(Lerp(from, to, float(i) / float(steps)));
        Step();
    }
    ReleaseAt(to);
    Step();
}

} // namespace engine::testing
