// Orthographic projection between screen pixels and world units.
#include "engine/render/Camera.h"

#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Depth first over active objects, like FindObjectsOfType, but without building a list:
// the renderer asks for the main camera every frame.
Camera* FindMain(const GameObject& object) {
    if (!object.ActiveSelf()) {
        return nullptr;
    }
    if (object.CompareTag("MainCamera")) {
        for (const auto& c : object.Components()) {
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->Enabled) {
                return cam;
            }
        }
    }
    for (const Transform* child : object.GetTransform().Children()) {
        if (Camera* cam = FindMain(child->Object())) {
            return cam;
        }
    }
    return nullptr;
}

} // namespace

Camera* Camera::Main() {
    Engine* e = Engine::TryGet();
    if (!e) {
        return nullptr;
    }
    for (Scene* scene : {&e->ActiveScene(), &e->PersistentScene()}) {
        for (const GameObject* root : scene->Roots()) {
            if (Camera* cam = FindMain(*root)) {
                return cam;
            }
        }
    }
    return nullptr;
}

float Camera::Aspect() const { return float(Screen::Width()) / float(Screen::Height()); }

Rect Camera::WorldView() const {
    Vec3 c = GetTransform().Position();
    float h = OrthographicSize * 2.0f;
    float w = h * Aspect();
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect v = WorldView();
    float x = v.x + screen.x / float(Screen::Width()) * v.w;
    float y = v.y + screen.y / float(Screen::Height()) * v.h;
    return {x, y, GetTransform().Position().z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Rect v = WorldView();
    float x = (world.x - v.x) / v.w * float(Screen::Width());
    float y = (world.y - v.y) / v.h * float(Screen::Height());
    return {x, y, world.z - GetTransform().Position().z};
}

} // namespace engine
