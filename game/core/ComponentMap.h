// Component records keyed by scene-object instance id, with cached id snapshots and slot-ordered
// enumeration: a new entry takes the most recently vacated slot, else the next new one.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/ComponentPool.h"

namespace KeloPuzzle {

/// A snapshot of a map's ids. Never written again once handed out.
using ObjIdArray = std::shared_ptr<const std::vector<int>>;

class IComponentMap {
public:
    virtual ~IComponentMap() = default;
    virtual ObjIdArray GetArrayObjID() = 0;
    virtual bool IsContain(int objID) const = 0;
    virtual void Remove(int objID) = 0;
};

template <class TComponent> class ComponentMap final : public IComponentMap {
public:
    ComponentMap() = default;
    ComponentMap(const ComponentMap&) = delete;
    ComponentMap& operator=(const ComponentMap&) = delete;

    /// A pooled record (old field values kept: set every field you rely on) added under objID.
    /// @warning objID must not be in the map (that throws, and the pooled record is lost).
    TComponent& AddNew(int objID) {
        std::unique_ptr<TComponent> c = m_Pool.Get();
        TComponent& ref = *c;
        Add(objID, std::move(c));
        return ref;
    }

    /// @warning throws std::invalid_argument when objID is already present.
    void Add(int objID, std::unique_ptr<TComponent> component) {
        if (m_Index.count(objID) != 0) {
            throw std::invalid_argument("component map: id " + std::to_string(objID) + " is already present");
        }
        int slot;
        if (!m_FreeSlots.empty()) {
            slot = m_FreeSlots.back();
            m_FreeSlots.pop_back();
            m_Slots[size_t(slot)] = Slot{objID, std::move(component)};
        } else {
            slot = int(m_Slots.size());
            m_Slots.push_back(Slot{objID, std::move(component)});
        }
        m_Index.emplace(objID, slot);
        m_IsArrayChanged = true;
        m_IsListChanged = true;
    }

    /// @warning throws std::out_of_range when objID is not in the map; test IsContain first.
    TComponent& Get(int objID) const {
        auto it = m_Index.find(objID);
        if (it == m_Index.end()) {
            throw std::out_of_range("component map: no id " + std::to_string(objID));
        }
        return *m_Slots[size_t(it->second)].Value;
    }

    /// The record under objID or null.
    TComponent* Find(int objID) const {
        auto it = m_Index.find(objID);
        return it == m_Index.end() ? nullptr : m_Slots[size_t(it->second)].Value.get();
    }

    bool IsContain(int objID) const override { return m_Index.count(objID) != 0; }

    /// Absent ids change nothing (the caches stay valid).
    void Remove(int objID) override {
        auto it = m_Index.find(objID);
        if (it == m_Index.end()) {
            return;
        }
        int slot = it->second;
        m_Pool.Free(std::move(m_Slots[size_t(slot)].Value));
        m_Slots[size_t(slot)].Key = kFree;
        m_FreeSlots.push_back(slot);
        m_Index.erase(it);
        m_IsArrayChanged = true;
        m_IsListChanged = true;
    }

    /// The same snapshot until the map changes; a fresh one after.
    ObjIdArray GetArrayObjID() override {
        if (!m_IsArrayChanged && m_ArrayObjID) {
            return m_ArrayObjID;
        }
        auto ids = std::make_shared<std::vector<int>>();
        ids->reserve(m_Index.size());
        FillIds(*ids);
        m_ArrayObjID = std::move(ids);
        m_IsArrayChanged = false;
        return m_ArrayObjID;
    }

    /// The shared list, refilled in place after a change: holders see it change.
    const std::vector<int>& GetListObjID() {
        if (m_IsListChanged) {
            m_ListObjID.clear();
            FillIds(m_ListObjID);
            m_IsListChanged = false;
        }
        return m_ListObjID;
    }

    size_t Count() const { return m_Index.size(); }

private:
    static constexpr int kFree = -2147483647 - 1;
    struct Slot {
        int Key = kFree;
        std::unique_ptr<TComponent> Value;
    };

    void FillIds(std::vector<int>& out) const {
        for (const Slot& s : m_Slots) {
            if (s.Value) {
                out.push_back(s.Key);
            }
        }
    }

    std::unordered_map<int, int> m_Index;
    std::vector<Slot> m_Slots;
    std::vector<int> m_FreeSlots;
    ObjIdArray m_ArrayObjID;
    std::vector<int> m_ListObjID;
    bool m_IsArrayChanged = true;
    bool m_IsListChanged = true;
    ComponentPool<TComponent> m_Pool;
};

} // namespace KeloPuzzle
