// Camera sizes: computed once from the orthographic size and the screen's aspect, not refreshed.
#include "game/presentation/CameraHelper.h"

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/support/engine/EngineHarness.h"

using namespace KeloPuzzle;

// Checks that SetMainCam takes the camera's sizes at the moment of the call, so screen and
// orthographic size must be set first. Half the width is 9.6 * 1080 / 1920 = 5.4.
TEST(CameraHelperTest, SizesComeFromTheOrthographicSizeAndAspectOnce) {
    engine::testing::EngineHarness h;
    engine::Screen::SetSize(1080, 1920);
    auto* cam = h.ActiveScene().CreateObject("Camera")->AddComponent<engine::Camera>();
    cam->OrthographicSize = 9.6f;
    CameraHelper::SetMainCam(cam);
    EXPECT_EQ(CameraHelper::MainCam(), cam);
    EXPECT_FLOAT_EQ(CameraHelper::MainCamHalfHeight(), 9.6f);
    EXPECT_FLOAT_EQ(CameraHelper::MainCamHeight(), 19.2f);
    EXPECT_FLOAT_EQ(CameraHelper::MainCamHalfWidth(), 5.4f);
    EXPECT_FLOAT_EQ(CameraHelper::MainCamWidth(), 10.8f);

    engine::Screen::SetSize(1920, 1080);
    EXPECT_FLOAT_EQ(CameraHelper::MainCamWidth(), 10.8f); // not refreshed
    // GetCamWidth works from the current screen instead, giving about 34.13.
    EXPECT_NEAR(CameraHelper::GetCamWidth(cam), 2.0f * 9.6f * 1920.0f / 1080.0f, 1e-4f);
    EXPECT_FLOAT_EQ(CameraHelper::GetCamHeight(cam), 19.2f);
    engine::Screen::SetSize(1080, 1920);
    // Screen size and main camera are static and outlive this test, so both are put back.
    CameraHelper::SetMainCam(nullptr);
}
