// Scene ownership: creation, deep clones, destruction (deferred free) and going live.
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace engine {

// Owns the scene's objects by id in m_Objects, while the root, child, behaviour and typed lists
// hold raw pointers to them. Objects enter through CreateObject, directly or by cloning, and their
// behaviours wake once the scene is live. Destroying runs the callbacks at once but only moves the
// object to m_Graveyard, so pointers to it stay valid until FlushDestroyed. Change counters are
// raised along the way, for others to compare.
Scene::Scene(std::string name) : m_Name(std::move(name)) {}

Scene::~Scene() {
    m_Tearing = true;
    // Works on a copy because OnDisable and OnDestroy may change m_Roots.
    std::vector<GameObject*> roots = m_Roots;
    for (GameObject* root : roots) {
        DestroyRecursive(root, true);
    }
    m_Roots.clear();
    m_Graveyard.clear();
    m_Objects.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    TILEWISE_ASSERT(!parent || &parent->Object().GetScene() == this, "a parent must belong to the same scene");
    // The constructor is private and Scene is a friend, so std::make_unique could not call it.
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject* obj = owned.get();
    m_Objects.emplace(obj->InstanceId(), std::move(owned));
    NoteChange();
    if (parent) {
        obj->m_Transform.m_Parent = parent;
        parent->m_Children.push_back(&obj->m_Transform);
    } else {
        m_Roots.push_back(obj);
    }
    return obj;
}

GameObject* Scene::CloneRecursive(const GameObject& source, Transform* parent, CloneMap& map) {
    GameObject* obj = CreateObject(source.Name(), parent);
    obj->m_Tag = source.m_Tag;
    // Set before the components are attached and the clone is woken, so a template that is
    // switched off gives a clone that stays asleep.
    obj->m_ActiveSelf = source.m_ActiveSelf;
    const Transform& st = source.GetTransform();
    obj->m_Transform.m_LocalPosition = st.m_LocalPosition;
    obj->m_Transform.m_LocalRotation = st.m_LocalRotation;
    obj->m_Transform.m_LocalScale = st.m_LocalScale;
    map.emplace(&source, obj);
    for (const auto& c : source.Components()) {
        obj->Attach(c->CloneComponent());
    }
    for (Transform* child : st.Children()) {
        CloneRecursive(child->Object(), &obj->m_Transform, map);
    }
    return obj;
}

GameObject* Scene::Clone(const GameObject& source, Transform* parent) {
    // Holds back Awake in Attach while the copy is built. Otherwise a behaviour could wake with
    // references still pointing into the template, or before its children exist.
    ++m_SuspendAwake;
    CloneMap map;
    GameObject* root = CloneRecursive(source, parent, map);
    // Needs the complete map: a component may refer to any object of the tree, including one
    // cloned after it.
    for (auto& [from, to] : map) {
        for (const auto& c : to->Components()) {
            c->RemapReferences(map);
        }
    }
    --m_SuspendAwake;
    // A clone under an inactive parent is not woken here; it wakes when that parent is activated.
    if (m_Live && m_SuspendAwake == 0 && root->ActiveInHierarchy()) {
        root->AwakeBehaviours();
    }
    return root;
}

void Scene::DestroyRecursive(GameObject* object, bool notify) {
    if (object->m_Destroyed) {
        return;
    }
    // Must be read before m_Destroyed is set, since ActiveInHierarchy returns false from then on.
    bool wasActive = object->ActiveInHierarchy();
    // Set before any callback, so an OnDestroy that destroys this object again returns early
    // instead of recursing.
    object->m_Destroyed = true;
    GameObject::Unregister(object);
    // An ObjRef taken earlier now answers null, although the memory lives on until the flush.
    object->BumpIncarnation();
    for (size_t i = 0; i < object->m_Components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(object->m_Components[i].get());
        if (!b) {
            continue;
        }
        if (notify) {
            if (b->m_EnabledCalled && wasActive) {
                b->m_EnabledCalled = false;
                b->OnDisable();
            }
            // A behaviour that never woke gets no OnDestroy, so Awake and OnDestroy stay paired.
            if (b->m_Awoken) {
                b->OnDestroy();
            }
        }
        b->StopAllRoutines();
        Unregister(b);
    }
    // Callbacks of the children may alter the child list, so the walk uses a copy.
    std::vector<Transform*> children = object->m_Transform.m_Children;
    for (Transform* child : children) {
        DestroyRecursive(&child->Object(), notify);
    }
    auto it = m_Objects.find(object->InstanceId());
    if (it != m_Objects.end()) {
        // Ownership moves without changing the address, so callers further up the stack can still
        // use the object.
        m_Graveyard.push_back(std::move(it->second));
        m_Objects.erase(it);
    }
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->m_Destroyed) {
        return;
    }
    TILEWISE_ASSERT(&object->GetScene() == this, "the object belongs to another scene");
    NoteChange();
    Transform& t = object->m_Transform;
    if (t.m_Parent) {
        // Only the top object is unlinked from its parent; the objects below it keep their links
        // and go with it.
        auto& v = t.m_Parent->m_Children;
        v.erase(std::find(v.begin(), v.end(), &t));
        // Keep the link for code still holding the object this frame; it is no longer a child.
        t.m_Parent = nullptr;
        t.InvalidateWorld();
    } else {
        RemoveRoot(object);
    }
    DestroyRecursive(object, true);
}

// Moves a whole tree without destroying or cloning it: addresses, ids and incarnations stay the
// same, so an ObjRef to it still resolves. The target must outlive neither more nor less than its
// objects need, as it owns them from here on.
void Scene::MoveRootTo(GameObject* root, Scene& target) {
    TILEWISE_ASSERT(!root->GetTransform().Parent(), "a scene root has no parent");
    if (&target == this) {
        return;
    }
    RemoveRoot(root);
    target.m_Roots.push_back(root);
    NoteChange();
    target.NoteChange();
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* obj = stack.back();
        stack.pop_back();
        auto it = m_Objects.find(obj->InstanceId());
        if (it != m_Objects.end()) {
            target.m_Objects.emplace(obj->InstanceId(), std::move(it->second));
            m_Objects.erase(it);
        }
        // Attach, SetActive and the destructor reach the scene through this pointer, so it must
        // follow the ownership.
        obj->m_Scene = &target;
        for (const GameObject::TypedEntry& e : obj->m_Typed) {
            RemoveTyped(e.Type, e.Item);
            target.AddTyped(e.Type, e.Item);
        }
        for (const auto& c : obj->Components()) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                // The stack visits siblings last to first, but Register sorts by m_Order, so the
                // update order does not depend on this walk.
                Unregister(b);
                target.Register(b);
            }
        }
        for (Transform* child : obj->m_Transform.m_Children) {
            stack.push_back(&child->Object());
        }
    }
    // Behaviours from a live scene have already had their chance to wake; only a move from a
    // waiting scene to a live one has to catch up.
    if (target.m_Live && !m_Live && root->ActiveInHierarchy()) {
        root->AwakeBehaviours();
    }
}

GameObject* Scene::FindRoot(const std::string& name) const {
    for (GameObject* r : m_Roots) {
        if (r->Name() == name) {
            return r;
        }
    }
    return nullptr;
}

void Scene::GoLive() {
    if (m_Live) {
        return;
    }
    // Set before the loop so that objects created inside an Awake wake through Attach; they are
    // not in the copied root list.
    m_Live = true;
    std::vector<GameObject*> roots = m_Roots;
    for (GameObject* root : roots) {
        if (!root->m_Destroyed && root->ActiveInHierarchy()) {
            root->AwakeBehaviours();
        }
    }
}

// Frees the destroyed objects, so it must run when no code still uses a pointer to one or walks
// m_Behaviours, whose positions shift here.
void Scene::FlushDestroyed() {
    m_Graveyard.clear();
    if (m_HasHoles) {
        m_Behaviours.erase(std::remove(m_Behaviours.begin(), m_Behaviours.end(), nullptr), m_Behaviours.end());
        m_HasHoles = false;
    }
}

// For changes of structure or activity: near a layout, all four counters rise.
void Scene::NoteChangeAt(const Transform& at) {
    ++m_Changes;
    if (at.NearLayout()) {
        ++m_LayoutChanges;
        ++m_FitChanges;
        ++m_PointerChanges;
    }
}

// For moves, which are counted more narrowly. Near a layout, a transform that neither drives one
// nor holds a pointer target raises m_Changes and m_LayoutChanges only.
void Scene::NoteMoveAt(const Transform& at) {
    ++m_Changes;
    if (at.NearLayout()) {
        ++m_LayoutChanges;
        if (at.DrivesLayout()) {
            ++m_FitChanges;
        }
        if (at.HoldsPointerTarget()) {
            ++m_PointerChanges;
        }
    }
}

void Scene::AddTyped(int type, Component* component) {
    // Type ids index the outer vector directly: id 5 with three lists present grows it to six,
    // leaving the ones between empty.
    if (size_t(type) >= m_Typed.size()) {
        m_Typed.resize(size_t(type) + 1);
    }
    m_Typed[size_t(type)].push_back(component);
}

void Scene::RemoveTyped(int type, Component* component) {
    if (size_t(type) < m_Typed.size()) {
        auto& list = m_Typed[size_t(type)];
        if (auto it = std::find(list.begin(), list.end(), component); it != list.end()) {
            list.erase(it);
        }
    }
}

// Keeps m_Behaviours sorted by m_Order, where 0 means not numbered yet. A new behaviour gets the
// highest number and lands at the end; one with order 3 moved into a list of 1, 2, 4 goes before
// the 4. Holes are skipped in the comparison.
void Scene::Register(Behaviour* behaviour) {
    static uint64_t s_Order = 0;
    if (behaviour->m_Order == 0) {
        behaviour->m_Order = ++s_Order;
    }
    // Behaviours moved between scenes keep their place by creation order.
    auto pos = std::find_if(m_Behaviours.begin(), m_Behaviours.end(),
                            [&](const Behaviour* b) { return b && b->m_Order > behaviour->m_Order; });
    m_Behaviours.insert(pos, behaviour);
}

// Leaves a null instead of erasing, so a loop running over the list keeps its positions; readers
// must skip nulls until FlushDestroyed closes the gaps.
void Scene::Unregister(Behaviour* behaviour) {
    auto it = std::find(m_Behaviours.begin(), m_Behaviours.end(), behaviour);
    if (it != m_Behaviours.end()) {
        *it = nullptr;
        m_HasHoles = true;
    }
}

void Scene::AddRoot(GameObject* object) {
    m_Roots.push_back(object);
}

// Erases in place to keep the order of the other roots, which decides the order of waking in
// GoLive and which of two equal names FindRoot returns.
void Scene::RemoveRoot(GameObject* object) {
    auto it = std::find(m_Roots.begin(), m_Roots.end(), object);
    if (it != m_Roots.end()) {
        m_Roots.erase(it);
    }
}

} // namespace engine
