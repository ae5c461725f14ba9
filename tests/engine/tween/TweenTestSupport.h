// Shared fixture of the tween tests: a headless engine, one object, and a behaviour that runs a
// test's code from its Update.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/tween/Tweens.h"
#include "tests/support/engine/EngineHarness.h"

namespace tweentest {

using namespace engine;

class Host : public ComponentOf<Host, Behaviour> {
public:
    std::function<void()> Once;
    void Update() override {
        if (Once) {
            auto run = std::move(Once);
            Once = nullptr;
            run();
        }
    }
};

inline int64_t Frame() {
    return Engine::Get().Time().FrameCount;
}

struct TweenFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    GameObject* obj = h.ActiveScene().CreateObject("obj");
    Transform& tr = obj->GetTransform();
    TweenManager& tweens = Tweens::Manager();

    /// Runs `f` once, from Update of the next frame (so it runs inside a frame, before the tweens).
    void InNextUpdate(std::function<void()> f) { obj->AddComponent<Host>()->Once = std::move(f); }
};

} // namespace tweentest
