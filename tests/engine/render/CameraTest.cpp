// Screen and world conversions of the orthographic main camera.
#include "engine/render/Camera.h"

#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

using CameraTest = RenderFixture;

TEST_F(CameraTest, ScreenAndWorldConvertBothWays) {
    Screen::SetSize(1080, 1920);
    Camera* cam = AddCamera({3, -2, -10}, 8.0f);
    ASSERT_EQ(Camera::Main(), cam);

    // The view is 16 units tall and 9 wide, centred on the camera.
    EXPECT_EQ(cam->WorldView(), (Rect{-1.5f, -10.0f, 9.0f, 16.0f}));
    struct Case {
        Vec2 Screen, World;
    };
    const Case cases[] = {
        {{0, 0}, {-1.5f, -10.0f}},    {{1080, 1920}, {7.5f, 6.0f}}, {{540, 960}, {3.0f, -2.0f}},
        {{120, 1800}, {-0.5f, 5.0f}}, {{-60, 2040}, {-2.0f, 7.0f}}, // outside the screen still converts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "screen " << c.Screen.x << "," << c.Screen.y);
        Vec3 world = cam->ScreenToWorldPoint(Vec3(c.Screen));
        EXPECT_NEAR(world.x, c.World.x, 1e-4f);
        EXPECT_NEAR(world.y, c.World.y, 1e-4f);
        Vec3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, c.Screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.Screen.y, 1e-2f);
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* inactive = AddCamera();
    inactive->Object().SetActive(false);
    Camera* disabled = AddCamera();
    disabled->Enabled = false;
    GameObject* holder = Active().CreateObject("holder");
    GameObject* nested = Active().CreateObject("nested", &holder->GetTransform());
    nested->SetTag("MainCamera");
    Camera* deep = nested->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), deep);
    // The persistent scene is searched after the active one.
    Camera* persistent = AddCamera();
    H.GetEngine().MarkPersistent(&persistent->Object());
    EXPECT_EQ(Camera::Main(), deep);
    holder->SetActive(false);
    EXPECT_EQ(Camera::Main(), persistent);
}

} // namespace
} // namespace engine::testing
