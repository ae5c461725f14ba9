// World values through the parent chain, and re-parenting that keeps world or local values.
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
Quat Conjugate(Quat q) {
    return {-q.x, -q.y, -q.z, q.w};
}
Vec3 SafeDivide(Vec3 a, Vec3 b) {
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
} // namespace

Mat4 Transform::LocalToWorld() const {
    if (!m_WorldValid) {
        const Mat4 local = LocalMatrix();
        m_World = m_Parent ? m_Parent->LocalToWorld() * local : local;
        m_WorldValid = true;
    }
    return m_World;
}

void Transform::InvalidateWorld() {
    if (!m_WorldValid) {
        return;
    }
    m_WorldValid = false;
    for (Transform* child : m_Children) {
        child->InvalidateWorld();
    }
}

Vec3 Transform::Position() const {
    return m_Parent ? m_Parent->LocalToWorld().TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::Changed() {
    m_LocalValid = false;
    InvalidateWorld();
    m_Owner->GetScene().NoteChangeAt(*this);
}

void Transform::Moved() {
    m_LocalValid = false;
    InvalidateWorld();
    m_Owner->GetScene().NoteMoveAt(*this);
}

namespace {
/// Whether an object under `t` shapes a layout; true as well once `budget` objects were looked at
/// (a large subtree counts as near one rather than be walked whole on every change).
bool SubtreeShapesLayout(const Transform& t, int& budget) {
    for (const Transform* child : t.Children()) {
        if (--budget < 0 || child->Object().ShapesLayout() || SubtreeShapesLayout(*child, budget)) {
            return true;
        }
    }
    return false;
}

/// Whether an object under `t` drives a layout; true as well once `budget` objects were looked at.
bool SubtreeDrivesLayout(const Transform& t, int& budget) {
    for (const Transform* child : t.Children()) {
        if (--budget < 0 || child->Object().DrivesLayout() || SubtreeDrivesLayout(*child, budget)) {
            return true;
        }
    }
    return false;
}

/// Whether an object under `t` takes the pointer; true as well once `budget` objects were looked at.
bool SubtreeHoldsPointerTarget(const Transform& t, int& budget) {
    for (const Transform* child : t.Children()) {
        if (--budget < 0 || child->Object().PointerTarget() || SubtreeHoldsPointerTarget(*child, budget)) {
            return true;
        }
    }
    return false;
}
} // namespace

bool Transform::HoldsPointerTarget() const {
    if (m_Owner->PointerTarget()) {
        return true;
    }
    int budget = 32;
    return SubtreeHoldsPointerTarget(*this, budget);
}

bool Transform::DrivesLayout() const {
    // At: a canvas placed or a rectangle fitted anew. Below: a canvas follows its parents' scale.
    if (m_Owner->DrivesLayout()) {
        return true;
    }
    int budget = 32;
    return SubtreeDrivesLayout(*this, budget);
}

bool Transform::NearLayout() const {
    // Above: a canvas's tree moves with it. Below: a world-space canvas moves with its parents.
    for (const Transform* t = this; t; t = t->m_Parent) {
        if (t->m_Owner->ShapesLayout()) {
            return true;
        }
    }
    int budget = 32;
    return SubtreeShapesLayout(*this, budget);
}

void Transform::SetPosition(Vec3 world) {
    Set(m_LocalPosition, m_Parent ? m_Parent->WorldToLocal().TransformPoint(world) : world);
}

Quat Transform::Rotation() const {
    return m_Parent ? (m_Parent->Rotation() * m_LocalRotation).Normalized() : m_LocalRotation;
}

void Transform::SetRotation(Quat world) {
    Set(m_LocalRotation, m_Parent ? (Conjugate(m_Parent->Rotation()) * world).Normalized() : world.Normalized());
}

Vec3 Transform::LossyScale() const {
    return m_Parent ? Scale(m_Parent->LossyScale(), m_LocalScale) : m_LocalScale;
}

Transform* Transform::GetChild(int index) const {
    TILEWISE_ASSERT(index >= 0 && index < ChildCount(), "child index out of range");
    return m_Children[size_t(index)];
}

int Transform::SiblingIndex() const {
    const std::vector<Transform*>* siblings = nullptr;
    std::vector<Transform*> roots;
    if (m_Parent) {
        siblings = &m_Parent->m_Children;
    } else {
        for (GameObject* r : m_Owner->GetScene().Roots()) {
            roots.push_back(&r->GetTransform());
        }
        siblings = &roots;
    }
    auto it = std::find(siblings->begin(), siblings->end(), this);
    return it == siblings->end() ? -1 : int(it - siblings->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) {
        return;
    }
    auto& v = m_Parent->m_Children;
    v.erase(std::find(v.begin(), v.end(), this));
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
    Changed();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_Parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) {
        return;
    }
    TILEWISE_ASSERT(!parent || &parent->Object().GetScene() == &m_Owner->GetScene(),
                    "a parent must belong to the same scene");
    TILEWISE_ASSERT(!parent || !parent->IsChildOf(*this), "a transform cannot become a child of its own child");
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    bool wasActive = m_Owner->ActiveInHierarchy();

    Scene& scene = m_Owner->GetScene();
    scene.NoteChange();
    if (m_Parent) {
        auto& v = m_Parent->m_Children;
        v.erase(std::find(v.begin(), v.end(), this));
    } else {
        scene.RemoveRoot(m_Owner);
    }
    m_Parent = parent;
    InvalidateWorld();
    if (parent) {
        parent->m_Children.push_back(this);
    } else {
        scene.AddRoot(m_Owner);
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Set(m_LocalScale, parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale);
    }
    bool nowActive = m_Owner->ActiveInHierarchy();
    if (wasActive != nowActive) {
        m_Owner->OnHierarchyActiveChanged(nowActive);
    }
}

} // namespace engine
