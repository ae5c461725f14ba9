// Shared set-up of the UI tests: a portrait screen, a main camera, a canvas and pointer helpers at
// screen points.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine::testing {

class UIFixture : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetSize(1080, 1920); }
    void TearDown() override { Screen::SetSize(1080, 1920); }

    Scene& Active() { return H.ActiveScene(); }
    UISystem& UI() { return H.GetEngine().System<UISystem>(); }
    RenderSystem& Render() { return H.GetEngine().System<RenderSystem>(); }

    /// Orthographic size 5 at (x, y): the view is 10 world units high.
    Camera* AddCamera(Vec2 at = {}, float orthoSize = 5.0f) {
        GameObject* go = Active().CreateObject("Main Camera");
        go->SetTag("MainCamera");
        go->GetTransform().SetPosition({at.x, at.y, -10.0f});
        auto* cam = go->AddComponent<Camera>();
        cam->OrthographicSize = orthoSize;
        return cam;
    }

    Canvas* AddCanvas(Vec2 reference = {1080.0f, 1920.0f}, float match = 0.0f, std::string name = "Canvas") {
        return UI::CreateCanvas(Active(), std::move(name), reference, match);
    }

    static Transform& T(Component& c) { return c.GetTransform(); }
    static UIRect& R(Component& c) { return *c.Object().GetComponent<UIRect>(); }

    // Pointer at screen points; each shows in the next frame.
    void Press(Vec2 p) { Input::FeedPointerDown(0, p); }
    void Release(Vec2 p) { Input::FeedPointerUp(0, p); }
    void Move(Vec2 p) { Input::FeedPointerMove(p); }
    void Tap(Vec2 p) {
        Press(p);
        H.Step();
        Release(p);
        H.Step();
    }

    EngineHarness H;
};

inline void ExpectVec(Vec2 actual, Vec2 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

} // namespace engine::testing
