// Position, rotation and scale of a scene object relative to its parent, and the parent/child links.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_Owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return *m_Owner; }

    // Local values, relative to the parent. Setting a different value counts as a change of the
    // scene (Scene::Changes).
    Vec3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vec3 p) { Set(m_LocalPosition, p); }
    Quat LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quat q) { Set(m_LocalRotation, q.Normalized()); }
    Vec3 LocalEulerAngles() const { return m_LocalRotation.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { Set(m_LocalRotation, Quat::Euler(degrees)); }
    Vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vec3 s) { Set(m_LocalScale, s); }

    // World values, computed through the parents.
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().ToEuler(); }
    /// World scale as the product of the local scales up the chain (exact without rotation).
    Vec3 LossyScale() const;
    /// Kept from the last time it was asked, until a local value changes.
    Mat4 LocalMatrix() const {
        if (!m_LocalValid) {
            m_Local = Mat4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
            m_LocalValid = true;
        }
        return m_Local;
    }
    /// Kept until a local value of this transform or of a parent changes, or the parent does.
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().AffineInverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().TransformPoint(world); }
    /// Turns by Euler degrees in local space (relative rotation).
    void Rotate(Vec3 degrees) { SetLocalRotation(m_LocalRotation * Quat::Euler(degrees)); }

    // Hierarchy.
    Transform* Parent() const { return m_Parent; }
    /// Re-parents (nullptr: a root of the object's scene). With worldPositionStays the world
    /// position, rotation and scale are kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return int(m_Children.size()); }
    /// @warning index must be in [0, ChildCount()).
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_Children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    template <class V> void Set(V& field, const V& value) {
        if (!(field == value)) {
            field = value;
            Moved();
        }
    }
    void Changed();
    /// Changed() for a new local value: a move, which a layout follows only where it drives one.
    void Moved();
    /// Whether an object at or below this one drives a layout (GameObject::MarkDrivesLayout).
    bool DrivesLayout() const;
    /// Whether an object at or below this one takes the pointer (GameObject::MarkPointerTarget).
    bool HoldsPointerTarget() const;
    /// Whether a change of this transform or its object may move a layout (Scene::LayoutChanges).
    bool NearLayout() const;
    /// The world matrix of this transform and of its subtree must be worked out again.
    void InvalidateWorld();
    friend class Scene;

    GameObject* m_Owner;
    Vec3 m_LocalPosition;
    Quat m_LocalRotation;
    Vec3 m_LocalScale = Vec3::One();
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    // A valid world matrix implies valid ones all the way up, so invalidating a subtree stops at a
    // transform already invalid: everything under it is too.
    mutable Mat4 m_Local;
    mutable Mat4 m_World;
    mutable bool m_LocalValid = false;
    mutable bool m_WorldValid = false;
};

} // namespace engine
