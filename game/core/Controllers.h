// The controller registry: one object per type, keyed by the type named when it was added.
#pragma once

#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.h"

/// Process-wide registry of controllers and data records. Entries are never removed by the game.
class Controllers {
public:
    /// Stores `controller` under T, replacing any earlier entry for T. A null is logged as an
    /// error and stored all the same, so a later Get<T>() returns null.
    template <class T> static void Add(T* controller) {
        if (controller == nullptr) {
            engine::Log::Error("add null controller");
        }
        Dict()[std::type_index(typeid(T))] = controller;
    }

    /// The object stored under exactly T (not a base or derived type), or null. Never logs.
    template <class T> static T* Get() {
        auto& dict = Dict();
        auto it = dict.find(std::type_index(typeid(T)));
        return it == dict.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Empties the registry. Only for harnesses that build the game scene more than once per process.
    static void Reset() { Dict().clear(); }

private:
    static std::unordered_map<std::type_index, void*>& Dict() {
        static std::unordered_map<std::type_index, void*> dict;
        return dict;
    }
};
