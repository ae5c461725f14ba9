// Remembers the game scene's main camera and the size of the world area it shows (world units).
#pragma once

namespace engine {
class Camera;
}

namespace KeloPuzzle {

class CameraHelper {
public:
    /// Stores the camera and computes the four sizes once; they are not refreshed later.
    static void SetMainCam(engine::Camera* camera);

    static engine::Camera* MainCam() { return s_MainCam; }
    static float MainCamHalfHeight() { return s_HalfHeight; }
    static float MainCamHeight() { return s_Height; }
    static float MainCamHalfWidth() { return s_HalfWidth; }
    static float MainCamWidth() { return s_Width; }

    /// 2 x orthographic size.
    static float GetCamHeight(const engine::Camera* cam);
    /// 2 x orthographic size x aspect ratio.
    static float GetCamWidth(const engine::Camera* cam);

private:
    static inline engine::Camera* s_MainCam = nullptr;
    static inline float s_HalfHeight = 0.0f;
    static inline float s_Height = 0.0f;
    static inline float s_HalfWidth = 0.0f;
    static inline float s_Width = 0.0f;
};

} // namespace KeloPuzzle
