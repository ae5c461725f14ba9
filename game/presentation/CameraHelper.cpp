// Camera sizes for the board layout.
#include "game/presentation/CameraHelper.h"

#include "engine/render/Camera.h"

namespace KeloPuzzle {

void CameraHelper::SetMainCam(engine::Camera* camera) {
    s_MainCam = camera;
    if (!camera) {
        // Without a camera the old sizes are cleared too, so no reader keeps using those of the
        // previous one.
        s_HalfHeight = s_Height = s_HalfWidth = s_Width = 0.0f;
        return;
    }
    s_HalfHeight = camera->OrthographicSize;
    s_Height = GetCamHeight(camera);
    s_HalfWidth = camera->OrthographicSize * camera->Aspect();
    s_Width = GetCamWidth(camera);
}

float CameraHelper::GetCamHeight(const engine::Camera* cam) {
    return cam ? 2.0f * cam->OrthographicSize : 0.0f;
}

float CameraHelper::GetCamWidth(const engine::Camera* cam) {
    return cam ? 2.0f * cam->OrthographicSize * cam->Aspect() : 0.0f;
}

} // namespace KeloPuzzle
