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
    Mat4 LocalMatrix() const { return Mat4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale); }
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
            Changed();
        }
    }
    void Changed();
    friend class Scene;

    GameObject* m_Owner;
    Vec3 m_LocalPosition;
    Quat m_LocalRotation;
    Vec3 m_LocalScale = Vec3::One();
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
};

} // namespace engine
