// Headless engine for tests: a fresh engine, a fixed seed, a temporary data folder, frame stepping
// on a virtual clock and pointer verbs at world points.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/loop/Engine.h"

namespace engine::testing {

/// The moment every harness's clock starts at: Wednesday 2026-03-04 12:00 UTC, in 100 ns ticks.
constexpr int64_t kTestEpochTicks = 621355968000000000LL + 1772625600LL * 10000000LL;

class EngineHarness {
public:
    explicit EngineHarness(uint64_t seed = 1);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    Engine& GetEngine() { return *m_Engine; }
    Scene& ActiveScene() { return m_Engine->ActiveScene(); }
    const std::filesystem::path& DataDir() const { return m_DataDir; }

    /// Steps `frames` frames of `dt` seconds each.
    void Step(int frames = 1, float dt = 1.0f / 60.0f);
    /// Steps frames of `dt` until at least `seconds` of real time passed.
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

    /// Pointer verbs at world points (through the main camera); each takes effect next frame.
    void PressAt(Vec2 world);
    void MoveTo(Vec2 world);
    void ReleaseAt(Vec2 world);
    /// Press, move in `steps` frames to `to`, release, stepping a frame between each.
    void Drag(Vec2 from, Vec2 to, int steps = 6);

    /// Writes a picture of the scene as it is now (logical screen size) as a PNG. False on failure.
    bool SavePng(const std::string& path);

    /// Screen position of a world point through the main camera (the identity without one).
    static Vec2 WorldToScreen(Vec2 world);

private:
    std::unique_ptr<Engine> m_Engine;
    std::filesystem::path m_DataDir;
};

} // namespace engine::testing
