// Pools of template clones: prepare inactive clones, spawn (reuse or clone anew), recycle, destroy all.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

class GameObject;
class Transform;

class ObjectPool : public EngineSystem {
public:
    /// The pool of the running engine.
    static ObjectPool& Get();

    /// Adds `count` inactive clones of `tmpl` to its pool (under `parent` when given).
    void Prepare(const GameObject& tmpl, int count, Transform* parent = nullptr);
    /// An inactive clone of `tmpl` made active again, or a new clone. Parented to `parent`
    /// (keeping the clone's local values) when given.
    GameObject* Spawn(const GameObject& tmpl, Transform* parent = nullptr);
    /// Deactivates a spawned object and makes it available again. Its tweens and routines stop.
    /// Objects that came from no pool are destroyed.
    void Recycle(GameObject* obj);
    /// Destroys every clone of `tmpl`, spawned or idle.
    void DestroyAll(const GameObject& tmpl);

    int IdleCount(const GameObject& tmpl) const;
    int SpawnedCount(const GameObject& tmpl) const;
    /// The same for the template with this instance id.
    int SpawnedCount(int tmplId) const;
    /// Live clones of every pool that are out (spawned and not recycled).
    int SpawnedTotal() const;
    /// The instance id of the template `obj` was cloned from, or 0 when it came from no pool.
    int TemplateOf(const GameObject& obj) const {
        auto it = m_Owner.find(obj.InstanceId());
        return it == m_Owner.end() ? 0 : it->second;
    }
    bool IsPooled(const GameObject& obj) const { return m_Owner.count(obj.InstanceId()) != 0; }

    void OnSceneUnloading(Scene& scene) override;
    /// No per-frame work.
    void QuietUntil(QuietHorizon&) const override {}

private:
    struct Pool {
        std::vector<int> Idle;
        std::vector<int> All;
    };
    GameObject* Take(Pool& pool);

    std::unordered_map<int, Pool> m_Pools; // template id -> its clones
    std::unordered_map<int, int> m_Owner;  // clone id -> template id
};

} // namespace engine
