// The service layer's objects on a headless engine, launched and relaunched on one store, with
// frames stepped while worker threads answer in real time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/services/ServicesScene.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

namespace KeloPuzzle::testing {

struct ServicesSceneFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    ServicesConfig config;

    ServicesSceneFixture() {
        ResetGameState(h.DataDir());
        config.networkTimeoutSeconds = 0.5f;
        config.ads.networkA = {0.5f, 1.0f};
        config.ads.networkB = {0.5f, 0.0f};
        config.ads.interstitialCloseSeconds = 1.0f;
        config.ads.rewardedSeconds = 3.0f;
    }
    ~ServicesSceneFixture() override {
        // Worker threads end with their objects, before the store goes.
        h.GetEngine().SetActiveScene(std::make_unique<engine::Scene>("Empty"));
    }

    /// A new launch of the services on the same install (fresh process state, same store).
    void Launch() {
        h.GetEngine().SetActiveScene(std::make_unique<engine::Scene>("Empty"));
        ResetGameState(h.DataDir());
        auto scene = std::make_unique<engine::Scene>("MainGame");
        engine::GameObject* cam = scene->CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        cam->AddComponent<engine::Camera>()->OrthographicSize = 9.6f;
        engine::GameObject* hub = scene->CreateObject("Hub");
        BuildServices(*scene, hub->GetTransform(), config);
        h.GetEngine().SetActiveScene(std::move(scene));
        h.Step();
    }

    /// Steps frames until `done` holds, at most `seconds` of real time (network answers).
    bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

} // namespace KeloPuzzle::testing
