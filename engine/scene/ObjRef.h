// A checked handle on a scene object or one of its components, for holding across frames: it
// keeps the object's id and incarnation and answers null once the object was destroyed or recycled
// through a pool, where a raw pointer would dangle or point at the object's next life.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

template <class T = GameObject> class ObjRef {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "an ObjRef holds a GameObject or a component");

public:
    ObjRef() = default;
    explicit ObjRef(T* target) { Set(target); }

    /// Holds `target` as it is now (null: holds nothing).
    void Set(T* target) {
        m_Target = target;
        const GameObject* obj = ObjectOf(target);
        m_Id = obj != nullptr ? obj->InstanceId() : 0;
        m_Incarnation = obj != nullptr ? obj->Incarnation() : 0;
    }
    void Reset() { Set(nullptr); }

    /// The target while its object is the same life it was held in; else null.
    T* Get() const {
        if (m_Id == 0) {
            return nullptr;
        }
        const GameObject* live = GameObject::FindById(m_Id);
        if (live == nullptr || live->IsDestroyed() || live->Incarnation() != m_Incarnation) {
            return nullptr;
        }
        return m_Target;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// The id of the object held (0 for none), alive or not.
    int Id() const { return m_Id; }
    uint32_t HeldIncarnation() const { return m_Incarnation; }

private:
    static const GameObject* ObjectOf(const T* target) {
        if (target == nullptr) {
            return nullptr;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            return target;
        } else {
            return &target->Object();
        }
    }

    T* m_Target = nullptr;
    int m_Id = 0;
    uint32_t m_Incarnation = 0;
};

} // namespace engine
