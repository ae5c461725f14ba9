// A scene: owns its objects, knows its roots and behaviours. Built detached, then handed to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }

    /// A new active object, a root or a child of `parent` (which must belong to this scene).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Deep copy of `source` (any scene) with new ids for every object; placed under `parent`
    /// or as a root of this scene. The clone's active flags copy the source's.
    GameObject* Clone(const GameObject& source, Transform* parent = nullptr);
    /// Removes the object and its subtree from the hierarchy now (OnDisable, OnDestroy, routines
    /// stopped); the memory goes at the end of the frame, so pointers stay valid until then.
    void Destroy(GameObject* object);
    /// Moves a root object (and its subtree) into another scene.
    void MoveRootTo(GameObject* root, Scene& target);

    const std::vector<GameObject*>& Roots() const { return m_Roots; }
    /// First root with this name, or nullptr.
    GameObject* FindRoot(const std::string& name) const;
    size_t ObjectCount() const { return m_Objects.size(); }

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : m_Roots) {
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* root : m_Roots) {
            root->GetComponentsInChildren<T>(out, includeInactive);
        }
        return out;
    }

    /// Calls f(T&) for each component registered under T (GameObject::RegisterTyped) on this
    /// scene's objects, active or not, destroyed ones included until they are freed, in the order
    /// they registered. f must not register or free components of type T.
    template <class T, class F> void ForEachTyped(F&& f) const {
        const size_t type = size_t(ComponentTypeId<T>());
        if (type < m_Typed.size()) {
            for (Component* c : m_Typed[type]) {
                f(*static_cast<T*>(c));
            }
        }
    }

    /// Grows whenever something that decides where the scene's objects show changes: an object
    /// made, cloned, destroyed, moved in or out, (de)activated, re-parented or given a component, a
    /// transform set to a new value. Caches of the scene's layout compare it to know they still hold.
    uint64_t Changes() const { return m_Changes; }
    /// Counts a change that the scene cannot see by itself (a UI rectangle's size).
    void NoteChange() {
        ++m_Changes;
        ++m_LayoutChanges;
        ++m_FitChanges;
        ++m_PointerChanges;
    }
    /// The changes that may move a layout: all but a transform's own values, an activation and a
    /// new component where no object at, above or below it shapes one (GameObject::MarkShapesLayout),
    /// as a brick sliding over the board, or an effect shown on it, moves no interface.
    uint64_t LayoutChanges() const { return m_LayoutChanges; }
    /// The layout changes that may change what a layout run does (canvas sizes, aspect fitters):
    /// all but a transform's own values where no object at or below it drives one
    /// (GameObject::MarkDrivesLayout), as a text or image moving over a canvas.
    uint64_t FitChanges() const { return m_FitChanges; }
    /// The layout changes that may move what takes the pointer: all but a transform's own values
    /// where no object at or below it was found to take it (GameObject::MarkPointerTarget).
    uint64_t PointerChanges() const { return m_PointerChanges; }
    /// Counts a change of the object of `at`: one of a layout too unless no object at, above or
    /// below it shapes one.
    void NoteChangeAt(const Transform& at);
    /// Counts a new value of the transform `at`: as NoteChangeAt, and a fit change only where an
    /// object at or below it drives a layout.
    void NoteMoveAt(const Transform& at);

    /// True once the scene runs in the engine: only then do behaviours wake.
    bool IsLive() const { return m_Live; }
    /// Wakes every active behaviour in creation order. Called by the engine when it takes the scene.
    void GoLive();

    /// Behaviours in creation order (destroyed ones are null until the list is compacted).
    const std::vector<Behaviour*>& Behaviours() const { return m_Behaviours; }
    /// Frees objects destroyed this frame and compacts the behaviour list.
    void FlushDestroyed();

private:
    friend class GameObject;
    friend class Transform;

    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);
    void AddTyped(int type, Component* component);
    void RemoveTyped(int type, Component* component);
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    void DestroyRecursive(GameObject* object, bool notify);
    GameObject* CloneRecursive(const GameObject& source, Transform* parent, CloneMap& map);

    std::string m_Name;
    bool m_Live = false;
    bool m_Tearing = false;
    int m_SuspendAwake = 0;
    std::unordered_map<int, std::unique_ptr<GameObject>> m_Objects;
    std::vector<std::unique_ptr<GameObject>> m_Graveyard;
    std::vector<GameObject*> m_Roots;
    std::vector<Behaviour*> m_Behaviours;
    bool m_HasHoles = false;
    uint64_t m_Changes = 0;
    uint64_t m_LayoutChanges = 0;
    uint64_t m_FitChanges = 0;
    uint64_t m_PointerChanges = 0;
    /// Registered components by ComponentTypeId.
    std::vector<std::vector<Component*>> m_Typed;
};

} // namespace engine
