// A scene singleton: the behaviour of type T found in the loaded scenes, or created on first use
// on an object that survives scene loads.
#pragma once

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Behaviour.h"

namespace singleton_detail {
/// Resetters of every singleton type used so far (harnesses run many games per process).
inline std::vector<std::function<void()>>& SingletonResetters() {
    static std::vector<std::function<void()>> list;
    return list;
}

template <class T> std::string FullTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}
} // namespace singleton_detail

/// Base of a scene singleton behaviour: class Foo : public engine::ComponentOf<Foo, Singleton<Foo>>.
template <class T> class Singleton : public engine::Behaviour {
public:
    /// Null once the singleton's object was destroyed (the app is shutting down).
    static T* Instance() {
        if (applicationIsQuitting) {
            return nullptr;
        }
        std::lock_guard<std::mutex> guard(_lock);
        if (_instance == nullptr) {
            RegisterResetter();
            engine::Engine* engine = engine::Engine::TryGet();
            if (engine == nullptr) {
                return nullptr;
            }
            std::vector<T*> found = engine->ActiveScene().FindObjectsOfType<T>();
            std::vector<T*> persistent = engine->PersistentScene().FindObjectsOfType<T>();
            found.insert(found.end(), persistent.begin(), persistent.end());
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() > 1) {
                    engine::Log::Error("[Singleton] Something went really wrong - there should never be more "
                                       "than 1 singleton! Reopening the scene might fix it.");
                }
                return _instance;
            }
            engine::GameObject* obj =
                engine->ActiveScene().CreateObject("(singleton) " + singleton_detail::FullTypeName<T>());
            _instance = obj->AddComponent<T>();
            engine->MarkPersistent(obj);
        }
        return _instance;
    }

    static T* instance() { return Instance(); }

    void OnDestroy() override {
        // A singleton made by its scene (not by Instance) is reset by the harnesses too.
        RegisterResetter();
        applicationIsQuitting = true;
        if (_instance == this) {
            _instance = nullptr;
        }
    }

protected:
    Singleton() = default;
    Singleton(const Singleton& other) : engine::Behaviour(other) {}

private:
    /// Back to the state of a fresh process.
    static void ResetInstance() {
        _instance = nullptr;
        applicationIsQuitting = false;
    }

    static void RegisterResetter() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            singleton_detail::SingletonResetters().push_back([] { ResetInstance(); });
        }
    }

    static inline T* _instance = nullptr;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;
};

/// Resets every singleton type that has been used (the test harnesses and the scenario runner,
/// between runs).
inline void ResetAllSingletons() {
    for (auto& reset : singleton_detail::SingletonResetters()) {
        reset();
    }
}
