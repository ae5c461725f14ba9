// Base of everything attached to a scene object: data components and behaviours.
#pragma once

#include <memory>
#include <unordered_map>

namespace engine {

class GameObject;
class Transform;

/// Maps each object of a cloned template to its clone, so components can re-point references.
using CloneMap = std::unordered_map<const GameObject*, GameObject*>;

namespace detail {
int NextComponentTypeId();
} // namespace detail

/// A small number per component type, for the typed lists of objects and scenes (see
/// GameObject::RegisterTyped): finding a type there compares numbers, never casts.
template <class T> int ComponentTypeId() {
    static const int s_Id = detail::NextComponentTypeId();
    return s_Id;
}

class Component {
public:
    virtual ~Component() = default;

    /// @warning the component must be attached (IsAttached()).
    GameObject& Object() const { return *m_Object; }
    /// False only between construction and AddComponent handing it to its object.
    bool IsAttached() const { return m_Object != nullptr; }
    Transform& GetTransform() const;

    /// A copy of this component for a cloned object (the engine attaches it).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    /// After a clone: re-point references into the template's tree at the clone's tree.
    virtual void RemapReferences(const CloneMap&) {}

protected:
    /// The component is on its object now (AddComponent, or a clone): components that systems
    /// look for every frame register their type here (GameObject::RegisterTyped).
    virtual void OnAttached() {}

    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;

private:
    friend class GameObject;
    GameObject* m_Object = nullptr;
};

/// Implements CloneComponent by copy construction: struct Foo : ComponentOf<Foo, Component> {...}.
template <class Derived, class Base = Component> class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

/// Re-points `ptr` at its counterpart in a cloned tree when it points into the template.
template <class T> void RemapObject(T*& ptr, const CloneMap& map);

} // namespace engine
