// Shared set-up of the render tests: a small logical screen, a camera showing 4x2 world units
// (50 pixels per unit, world origin at the screen centre) and helpers to place tinted sprites.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine::testing {

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override {
        Screen::SetSize(kWidth, kHeight);
        SortingLayers::Set({"Default", "Brick", "UI"});
        m_White = Texture::Create(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255), "white");
        // Four texture pixels per unit: the sprite is one world unit square.
        m_Square = Sprite::FromTexture(m_White, 4.0f);
        // Backends create the render system; these tests drive it without one.
        Render();
    }
    void TearDown() override {
        Screen::SetSize(1080, 1920);
        SortingLayers::Set({"Default"});
    }

    Scene& Active() { return H.ActiveScene(); }
    RenderSystem& Render() { return H.GetEngine().System<RenderSystem>(); }
    const DrawList& Frame() { return Render().Frame(); }

    /// Orthographic size 1 at the origin: the view is x -2..2, y -1..1.
    Camera* AddCamera(Vec3 position = {0, 0, -10}, float orthoSize = 1.0f) {
        GameObject* go = Active().CreateObject("Camera");
        go->SetTag("MainCamera");
        go->GetTransform().SetPosition(position);
        auto* cam = go->AddComponent<Camera>();
        cam->OrthographicSize = orthoSize;
        cam->Background = Color::Black();
        return cam;
    }

    SpriteRenderer* AddSprite(const std::string& name, Vec3 position, Color tint, std::string layer = "Default",
                              int order = 0, Vec2 size = {}, Transform* parent = nullptr) {
        GameObject* go = Active().CreateObject(name, parent);
        go->GetTransform().SetLocalPosition(position);
        auto* r = go->AddComponent<SpriteRenderer>();
        r->Sprite = m_Square;
        r->Tint = tint;
        r->SortingLayerName = std::move(layer);
        r->SortingOrder = order;
        r->Size = size;
        return r;
    }

    EngineHarness H;
    TexturePtr m_White;
    SpritePtr m_Square;
};

} // namespace engine::testing
