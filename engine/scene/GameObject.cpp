// Scene objects: ids, the id registry, activation and the behaviour hooks it triggers.
#include "engine/scene/GameObject.h"

#include <atomic>
#include <unordered_map>

#include "engine/core/Assert.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Keeps a process-wide map from id to object and drives Awake, OnEnable and OnDisable as objects
// gain behaviours or change activity. A change runs from SetActive down the subtree, parents
// before children; waking also needs a live scene and no clone in progress. The flags m_Awoken and
// m_EnabledCalled change before their callback runs, so a nested walk does not repeat it. Ids
// start at 1, which leaves 0 free for ObjRef to mean no object.
std::atomic<int> g_NextId{1};
std::atomic<int> g_NextComponentTypeId{0};
std::unordered_map<int, GameObject*>& Registry() {
    static std::unordered_map<int, GameObject*> registry;
    return registry;
}
} // namespace

Transform& Component::GetTransform() const {
    return m_Object->GetTransform();
}

int detail::NextComponentTypeId() {
    return g_NextComponentTypeId.fetch_add(1);
}

GameObject::GameObject(Scene& scene, std::string name)
    : m_Id(g_NextId.fetch_add(1)), m_Name(std::move(name)), m_Scene(&scene), m_Transform(*this) {
    Registry().emplace(m_Id, this);
}

// Scene::DestroyRecursive calls this first and the destructor again later; the second call finds
// no entry and does nothing.
void GameObject::Unregister(GameObject* object) {
    auto& reg = Registry();
    auto it = reg.find(object->m_Id);
    if (it != reg.end() && it->second == object) {
        reg.erase(it);
    }
}

GameObject::~GameObject() {
    Unregister(this);
    // The scene's lists hold raw pointers, so these entries must go before the components are
    // freed.
    for (const TypedEntry& e : m_Typed) {
        m_Scene->RemoveTyped(e.Type, e.Item);
    }
    m_Typed.clear();
    // Components go before the transform links they may read.
    m_Components.clear();
}

void GameObject::AddTyped(int type, Component* component) {
    TILEWISE_ASSERT(component && &component->Object() == this, "a typed component must be on this object");
    m_Typed.push_back({type, component});
    m_Scene->AddTyped(type, component);
}

GameObject* GameObject::FindById(int id) {
    auto& reg = Registry();
    auto it = reg.find(id);
    return it == reg.end() ? nullptr : it->second;
}

// Ancestors count only through m_ActiveSelf, not m_Destroyed. Children of an object being
// destroyed therefore still read as active until their own turn, which Scene::DestroyRecursive
// needs to send them OnDisable.
bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &m_Transform; t; t = t->Parent()) {
        if (!t->Object().m_ActiveSelf) {
            return false;
        }
    }
    return !m_Destroyed;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) {
        return;
    }
    // Under an inactive parent both readings are false, so only the flag changes and no callback
    // runs.
    bool was = ActiveInHierarchy();
    m_ActiveSelf = active;
    m_Scene->NoteChangeAt(m_Transform);
    bool now = ActiveInHierarchy();
    if (was != now) {
        OnHierarchyActiveChanged(now);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // Must be set before OnAttached, which may call RegisterTyped, and AddTyped asserts on
    // Object().
    component->m_Object = this;
    Component* raw = component.get();
    m_Components.push_back(std::move(component));
    raw->OnAttached();
    // After OnAttached: a part that shapes a layout has marked its object by then.
    m_Scene->NoteChangeAt(m_Transform);
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        m_Scene->Register(b);
        if (m_Scene->IsLive() && m_Scene->m_SuspendAwake == 0 && ActiveInHierarchy()) {
            b->m_Awoken = true;
            b->Awake();
            // Activity is read again because Awake may have deactivated or destroyed the object.
            if (b->m_Enabled && !b->m_EnabledCalled && ActiveInHierarchy()) {
                b->m_EnabledCalled = true;
                b->OnEnable();
            }
        }
    }
}

void GameObject::AwakeBehaviours() {
    // Index loops: a callback may add components or children.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_Components[i].get());
        if (!b || !ActiveInHierarchy()) {
            continue;
        }
        // A behaviour added by an earlier callback was already woken in Attach; its flags make
        // this loop pass over it.
        if (!b->m_Awoken) {
            b->m_Awoken = true;
            b->Awake();
        }
        if (b->m_Enabled && !b->m_EnabledCalled && ActiveInHierarchy()) {
            b->m_EnabledCalled = true;
            b->OnEnable();
        }
    }
    for (size_t i = 0; i < m_Transform.Children().size(); ++i) {
        GameObject& child = m_Transform.Children()[i]->Object();
        if (child.m_ActiveSelf) {
            child.AwakeBehaviours();
        }
    }
}

void GameObject::OnHierarchyActiveChanged(bool active) {
    if (active) {
        if (m_Scene->IsLive() && m_Scene->m_SuspendAwake == 0) {
            AwakeBehaviours();
        }
        return;
    }
    for (size_t i = 0; i < m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_Components[i].get());
        if (!b) {
            continue;
        }
        // Tests m_EnabledCalled, not m_Enabled, so a behaviour that was already disabled gets no
        // second OnDisable.
        if (b->m_EnabledCalled) {
            b->m_EnabledCalled = false;
            b->OnDisable();
        }
        b->StopAllRoutines();
    }
    for (size_t i = 0; i < m_Transform.Children().size(); ++i) {
        GameObject& child = m_Transform.Children()[i]->Object();
        // A child that is off by itself was inactive before this change, so its subtree has
        // nothing to undo.
        if (child.m_ActiveSelf) {
            child.OnHierarchyActiveChanged(false);
        }
    }
}

} // namespace engine
