// Scene objects: instance id, name, tag, own active flag, transform and typed components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class Behaviour;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    /// Unique for the process: kept for the object's whole life (pool trips included), never reused.
    int InstanceId() const { return m_Id; }
    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }
    Scene& GetScene() const { return *m_Scene; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const;
    /// Shows or hides the object and its subtree; behaviours get OnEnable/OnDisable (and Awake
    /// on first activation). Deactivating stops the routines of its behaviours.
    void SetActive(bool active);

    bool IsDestroyed() const { return m_Destroyed; }
    /// Grows whenever the object is recycled into a pool or destroyed: tweens and routines that
    /// captured an older value treat the object as gone.
    uint32_t Incarnation() const { return m_Incarnation; }
    void BumpIncarnation() { ++m_Incarnation; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }

    template <class T> T* GetComponent() const {
        for (const auto& c : m_Components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_Components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
    }

    /// Depth first, this object first. Inactive objects are skipped unless asked for.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : m_Transform.Children()) {
            if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }

    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        GetComponents<T>(out);
        for (Transform* child : m_Transform.Children()) {
            child->Object().GetComponentsInChildren<T>(out, includeInactive);
        }
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // [SECTION] Typed lists
    // Components that systems look for every frame (renderers, cameras, UI elements) register
    // under their type when attached; the object and its scene list them until the object goes.

    /// Lists `component` (attached to this object) under T, here and in the scene's list of T.
    template <class T> void RegisterTyped(T* component) { AddTyped(ComponentTypeId<T>(), component); }
    /// The first component registered under T on this object, or nullptr.
    template <class T> T* FindTyped() const {
        const int type = ComponentTypeId<T>();
        for (const TypedEntry& e : m_Typed) {
            if (e.Type == type) {
                return static_cast<T*>(e.Item);
            }
        }
        return nullptr;
    }
    /// Calls f(T&) for each component registered under T on this object, in the order attached.
    template <class T, class F> void ForEachTyped(F&& f) const {
        const int type = ComponentTypeId<T>();
        for (const TypedEntry& e : m_Typed) {
            if (e.Type == type) {
                f(*static_cast<T*>(e.Item));
            }
        }
    }

    /// A part of this object (a canvas, a UI rectangle) makes its transform and those around it
    /// shape a layout: their changes count in Scene::LayoutChanges. Kept for the object's life.
    void MarkShapesLayout() { m_ShapesLayout = true; }
    bool ShapesLayout() const { return m_ShapesLayout; }
    /// A part of this object (a canvas, an aspect fitter) sizes or places a layout from its
    /// transform: a new value of it, or of one above it, counts in Scene::FitChanges. Kept for the
    /// object's life.
    void MarkDrivesLayout() { m_DrivesLayout = true; }
    bool DrivesLayout() const { return m_DrivesLayout; }
    /// Something on this object was found to take the pointer, or to clip what does (the UI's
    /// walk marks it): a new value of its transform, or of one above it, counts in
    /// Scene::PointerChanges. Kept for the object's life.
    void MarkPointerTarget() { m_PointerTarget = true; }
    bool PointerTarget() const { return m_PointerTarget; }

    /// The live object with this id, or nullptr once it was destroyed.
    static GameObject* FindById(int id);

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void AddTyped(int type, Component* component);
    static void Unregister(GameObject* object);
    void OnHierarchyActiveChanged(bool active);
    void AwakeBehaviours();

    int m_Id;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    Scene* m_Scene;
    Transform m_Transform;
    bool m_ActiveSelf = true;
    bool m_Destroyed = false;
    bool m_ShapesLayout = false;
    bool m_DrivesLayout = false;
    bool m_PointerTarget = false;
    uint32_t m_Incarnation = 0;
    std::vector<std::unique_ptr<Component>> m_Components;
    struct TypedEntry {
        int Type = 0;
        Component* Item = nullptr;
    };
    std::vector<TypedEntry> m_Typed;
};

template <class T> void RemapObject(T*& ptr, const CloneMap& map) {
    if (!ptr) {
        return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto it = map.find(ptr); it != map.end()) {
            ptr = it->second;
        }
    } else if constexpr (std::is_same_v<T, Transform>) {
        if (auto it = map.find(&ptr->Object()); it != map.end()) {
            ptr = &it->second->GetTransform();
        }
    } else {
        // A component: find the same-typed component at the same index on the clone.
        auto it = map.find(&ptr->Object());
        if (it == map.end()) {
            return;
        }
        const auto& src = ptr->Object().Components();
        const auto& dst = it->second->Components();
        for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
            if (src[i].get() == ptr) {
                ptr = dynamic_cast<T*>(dst[i].get());
                return;
            }
        }
    }
}

} // namespace engine
