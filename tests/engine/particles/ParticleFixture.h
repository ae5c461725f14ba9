// Shared set-up of the particle tests: a headless engine, a 200 x 100 screen, a camera showing
// x -2..2, y -1..1 (50 pixels per unit) and a helper that makes a simple still burst emitter.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine::testing {

class ParticleFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;
    static constexpr float kPixelsPerUnit = 50.0f;

    void SetUp() override {
        Screen::SetSize(kWidth, kHeight);
        SortingLayers::Set({"Default", "Brick", "UI"});
    }
    void TearDown() override {
        Screen::SetSize(1080, 1920);
        SortingLayers::Set({"Default"});
    }

    Scene& Active() { return H.ActiveScene(); }
    const DrawList& Frame() { return H.GetEngine().System<RenderSystem>().Frame(); }

    Camera* AddCamera() {
        GameObject* go = Active().CreateObject("Camera");
        go->SetTag("MainCamera");
        go->GetTransform().SetPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->OrthographicSize = 1.0f;
        return cam;
    }

    /// A one-shot that emits `count` motionless particles living `lifetime` seconds, not yet played.
    ParticleSystem* AddBurst(const std::string& name, int count, float lifetime = 1.0f, Vec3 position = {},
                             Transform* parent = nullptr) {
        GameObject* go = Active().CreateObject(name, parent);
        go->GetTransform().SetLocalPosition(position);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->Main.Duration = 0.5f;
        ps->Main.StartLifetime = lifetime;
        ps->Main.StartSpeed = 0.0f;
        ps->Main.StartSize = 0.2f;
        ps->Emission.RateOverTime = 0.0f;
        ps->Emission.Bursts = {{0.0f, count}};
        return ps;
    }

    EngineHarness H;
};

} // namespace engine::testing
