// Pool calls with the missing-template checks.
#include "game/core/PrefabHelper.h"

#include "engine/core/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"

namespace KeloPuzzle {

void PrefabHelper::SetUpPrefab(const engine::GameObject* prefab, int count) {
    if (prefab == nullptr) {
        engine::Log::Info("prefab is null");
        return;
    }
    engine::ObjectPool::Get().Prepare(*prefab, count);
}

engine::GameObject* PrefabHelper::Clone(const engine::GameObject* prefab) {
    if (prefab == nullptr) {
        engine::Log::Info("prefab is null");
        return nullptr;
    }
    return engine::ObjectPool::Get().Spawn(*prefab);
}

void PrefabHelper::Destroy(engine::GameObject* obj) {
    if (obj != nullptr) {
        engine::ObjectPool::Get().Recycle(obj);
    }
}

namespace {
/// The id of DestroyLater's waits.
constexpr const char* kDestroyLaterId = "PrefabHelper.DestroyLater";
} // namespace

void PrefabHelper::DestroyLater(engine::GameObject* obj, float delay) {
    // `obj` is read straight away, so unlike Destroy this call needs a non-null object.
    const int id = obj->InstanceId();
    const uint32_t incarnation = obj->Incarnation();
    // The wait holds an id and an incarnation, not the pointer, because the object may be gone or
    // reused when the delay ends. FindById then gives null, or the incarnation differs, and the
    // callback does nothing.
    engine::Tweens::DelayedCall(delay, [id, incarnation] {
        engine::GameObject* o = engine::GameObject::FindById(id);
        if (o != nullptr && o->Incarnation() == incarnation) {
            Destroy(o);
        }
    }).SetId(kDestroyLaterId);
}

void PrefabHelper::DestroyPending() {
    // Passing true completes the waits as they are killed, so each callback still makes its
    // incarnation check and recycles its object now.
    engine::Tweens::KillById(kDestroyLaterId, true);
}

} // namespace KeloPuzzle
