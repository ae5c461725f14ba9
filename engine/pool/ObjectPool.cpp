// Object pools keyed by template instance id; clones are found again by id so a destroyed clone
// is simply dropped.
#include "engine/pool/ObjectPool.h"

#include <algorithm>

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

// Reuses clones of template objects instead of making a new one each time. Each template's pool
// lists the ids of its clones twice: All holds every clone, Idle just those waiting for reuse, and
// m_Owner leads from a clone back to its template. Spawn takes from Idle or clones anew, and
// Recycle puts the clone back. Only ids are stored, so a clone destroyed elsewhere leaves a stale
// id that lookups skip.
ObjectPool& ObjectPool::Get() {
    return Engine::Get().System<ObjectPool>();
}

void ObjectPool::Prepare(const GameObject& tmpl, int count, Transform* parent) {
    // Creates the pool on first use. The reference stays valid when other pools are added, since
    // an unordered_map doesn't move its elements.
    Pool& pool = m_Pools[tmpl.InstanceId()];
    Scene& scene = parent ? parent->Object().GetScene() : Engine::Get().ActiveScene();
    for (int i = 0; i < count; ++i) {
        GameObject* clone = scene.Clone(tmpl, parent);
        clone->SetActive(false);
        pool.Idle.push_back(clone->InstanceId());
        pool.All.push_back(clone->InstanceId());
        m_Owner.emplace(clone->InstanceId(), tmpl.InstanceId());
    }
}

// Takes the most recently recycled clone first and discards ids that no longer resolve: with Idle
// {5, 6, 7} and 7 destroyed, it returns 6 and leaves {5}.
GameObject* ObjectPool::Take(Pool& pool) {
    while (!pool.Idle.empty()) {
        int id = pool.Idle.back();
        pool.Idle.pop_back();
        if (GameObject* obj = GameObject::FindById(id)) {
            return obj;
        }
    }
    return nullptr;
}

GameObject* ObjectPool::Spawn(const GameObject& tmpl, Transform* parent) {
    Pool& pool = m_Pools[tmpl.InstanceId()];
    GameObject* obj = Take(pool);
    if (obj && parent && &parent->Object().GetScene() != &obj->GetScene()) {
        obj = nullptr; // an idle clone left in another scene is not reused across scenes
    }
    if (!obj) {
        Scene& scene = parent ? parent->Object().GetScene() : Engine::Get().ActiveScene();
        obj = scene.Clone(tmpl, parent);
        // Listed in All but not in Idle, which is what makes it count as spawned.
        pool.All.push_back(obj->InstanceId());
        m_Owner.emplace(obj->InstanceId(), tmpl.InstanceId());
        obj->SetActive(true);
        return obj;
    }
    // Recycle doesn't reparent, so without a parent here a reused clone stays where it last was.
    // The move comes before activation, so the clone turns active in its new place.
    if (parent) {
        obj->GetTransform().SetParent(parent, false);
    }
    obj->SetActive(true);
    return obj;
}

void ObjectPool::Recycle(GameObject* obj) {
    if (!obj || obj->IsDestroyed()) {
        return;
    }
    // The owner map finds the pool without the caller naming the template.
    auto owner = m_Owner.find(obj->InstanceId());
    if (owner == m_Owner.end()) {
        obj->GetScene().Destroy(obj);
        return;
    }
    Pool& pool = m_Pools[owner->second];
    // A second entry for the same id would let two Spawn calls hand out one object.
    if (std::find(pool.Idle.begin(), pool.Idle.end(), obj->InstanceId()) != pool.Idle.end()) {
        return; // recycled twice
    }
    obj->SetActive(false);
    // Tweens and routines that captured the object see a new incarnation and stop.
    obj->BumpIncarnation();
    pool.Idle.push_back(obj->InstanceId());
}

// Goes through All, so clones still in use are destroyed too. The pool entry goes as well, and the
// next Prepare or Spawn starts an empty one.
void ObjectPool::DestroyAll(const GameObject& tmpl) {
    auto it = m_Pools.find(tmpl.InstanceId());
    if (it == m_Pools.end()) {
        return;
    }
    for (int id : it->second.All) {
        m_Owner.erase(id);
        if (GameObject* obj = GameObject::FindById(id)) {
            obj->GetScene().Destroy(obj);
        }
    }
    m_Pools.erase(it);
}

int ObjectPool::SpawnedTotal() const {
    int out = 0;
    for (const auto& entry : m_Pools) {
        out += SpawnedCount(entry.first);
    }
    return out;
}

int ObjectPool::IdleCount(const GameObject& tmpl) const {
    auto it = m_Pools.find(tmpl.InstanceId());
    if (it == m_Pools.end()) {
        return 0;
    }
    // Idle may still hold ids of destroyed clones, so just those that resolve are counted.
    return int(std::count_if(it->second.Idle.begin(), it->second.Idle.end(),
                             [](int id) { return GameObject::FindById(id) != nullptr; }));
}

int ObjectPool::SpawnedCount(const GameObject& tmpl) const {
    return SpawnedCount(tmpl.InstanceId());
}

int ObjectPool::SpawnedCount(int tmplId) const {
    auto it = m_Pools.find(tmplId);
    if (it == m_Pools.end()) {
        return 0;
    }
    auto live = [](int id) { return GameObject::FindById(id) != nullptr; };
    // Both sides count live clones only. With five in All, one of them destroyed while out, and
    // two idle, the result is 4 - 2 = 2.
    return int(std::count_if(it->second.All.begin(), it->second.All.end(), live) -
               std::count_if(it->second.Idle.begin(), it->second.Idle.end(), live));
}

void ObjectPool::OnSceneUnloading(Scene& scene) {
    // Drop bookkeeping for clones that die with the scene.
    for (auto pit = m_Pools.begin(); pit != m_Pools.end();) {
        auto dead = [&](int id) {
            GameObject* obj = GameObject::FindById(id);
            return !obj || &obj->GetScene() == &scene;
        };
        Pool& pool = pit->second;
        // Must run before All is compacted below, while the dead ids can still be read from it.
        for (int id : pool.All) {
            if (dead(id)) {
                m_Owner.erase(id);
            }
        }
        pool.Idle.erase(std::remove_if(pool.Idle.begin(), pool.Idle.end(), dead), pool.Idle.end());
        pool.All.erase(std::remove_if(pool.All.begin(), pool.All.end(), dead), pool.All.end());
        GameObject* tmpl = GameObject::FindById(pit->first);
        // The pool stays while clones live in another scene or its template outlives this one.
        if (pool.All.empty() && (!tmpl || &tmpl->GetScene() == &scene)) {
            pit = m_Pools.erase(pit);
        } else {
            ++pit;
        }
    }
}

} // namespace engine
