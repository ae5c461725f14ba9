// Orthographic projection between screen pixels and world units.
#include "engine/render/Camera.h"

#include <string>

#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

// The renderer asks for the main camera every frame: the scenes' lists of cameras answer it
// without a walk over every object.
Camera* Camera::Main() {
    // Without a running engine there are no scenes to search.
    Engine* e = Engine::TryGet();
    if (!e) {
        return nullptr;
    }
    static const std::string kTag = "MainCamera";
    for (Scene* scene : {&e->ActiveScene(), &e->PersistentScene()}) {
        Camera* found = nullptr;
        scene->ForEachTyped<Camera>([&](Camera& cam) {
            // The walk doesn't stop at a match, so `!found` keeps the first one.
            if (!found && cam.Enabled && cam.Object().CompareTag(kTag) && cam.Object().ActiveInHierarchy()) {
                found = &cam;
            }
        });
        if (found) {
            return found;
        }
    }
    return nullptr;
}

void Camera::OnAttached() {
    // Puts the camera on the list that Main walks; an unregistered one would not be found.
    Object().RegisterTyped(this);
}

float Camera::Aspect() const {
    // Converted before dividing: 1080 / 1920 is 0.5625, but 0 in integers. SetSize keeps the
    // height at 1 or more.
    return float(Screen::Width()) / float(Screen::Height());
}

Rect Camera::WorldView() const {
    Vec3 c = GetTransform().Position();
    float h = OrthographicSize * 2.0f;
    float w = h * Aspect();
    // Centred on the camera: at the origin with size 5 and aspect 0.5625 this is {-2.8125, -5,
    // 5.625, 10}.
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// Pixel (540, 960) of 1080 x 1920 lands on the camera's own x and y.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect v = WorldView();
    float x = v.x + screen.x / float(Screen::Width()) * v.w;
    float y = v.y + screen.y / float(Screen::Height()) * v.h;
    return {x, y, GetTransform().Position().z + screen.z};
}

// The inverse of ScreenToWorldPoint. It divides by the view's size, so OrthographicSize must not
// be 0.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Rect v = WorldView();
    float x = (world.x - v.x) / v.w * float(Screen::Width());
    float y = (world.y - v.y) / v.h * float(Screen::Height());
    return {x, y, world.z - GetTransform().Position().z};
}

} // namespace engine
