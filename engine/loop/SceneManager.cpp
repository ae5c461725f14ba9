// Scene loading: whole or in time-boxed slices with held activation.
#include "engine/loop/SceneManager.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"

namespace engine {

// Builds registered scenes into detached Scene objects, then hands them to the engine. LoadScene
// runs the builder to completion and swaps at once; LoadSceneAsync only stores an operation, which
// BeforeUpdate advances each frame and, once built and allowed, queues for the end-of-frame
// switch.
SceneManager& SceneManager::Get() {
    return Engine::Get().System<SceneManager>();
}

void SceneManager::Register(const std::string& name, Factory factory) {
    m_Factories[name] = std::move(factory);
}

bool SceneManager::LoadScene(const std::string& name) {
    auto it = m_Factories.find(name);
    if (it == m_Factories.end()) {
        Log::Error(Log::Str("no scene named \"", name, "\""));
        return false;
    }
    auto scene = std::make_unique<Scene>(name);
    std::unique_ptr<SceneBuilder> builder = it->second();
    // Blocking on background work keeps the loop below from spinning through empty polls.
    builder->m_WaitsForWork = true;
    while (builder->Build(*scene) < 1.0f) {
    }
    Engine::Get().SetActiveScene(std::move(scene));
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto it = m_Factories.find(name);
    if (it == m_Factories.end()) {
        Log::Error(Log::Str("no scene named \"", name, "\""));
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->m_Builder = it->second();
    op->m_Builder->m_WaitsForWork = WaitForWork;
    op->m_Scene = std::make_unique<Scene>(name);
    m_Current = op;
    return op;
}

void SceneManager::BeforeUpdate() {
    if (!m_Current) {
        return;
    }
    SceneLoadOperation& op = *m_Current;
    if (!op.m_Built) {
        using Clock = std::chrono::steady_clock;
        auto start = Clock::now();
        // Cleared every frame, or one wait request would limit all later frames to a single slice.
        op.m_Builder->m_WaitsForNextFrame = false;
        // The budget is checked after a slice, so even a budget of 0 makes progress; a fraction of
        // 0.5 is reported as 0.45.
        do {
            float done = op.m_Builder->Build(*op.m_Scene);
            if (done >= 1.0f) {
                op.m_Built = true;
                break;
            }
            // Held activation reports at most 0.9: "loaded and waiting".
            op.m_Progress = std::min(done, 1.0f) * 0.9f;
        } while (!op.m_Builder->m_WaitsForNextFrame && BudgetSeconds > 0.0 &&
                 std::chrono::duration<double>(Clock::now() - start).count() < BudgetSeconds);
        if (op.m_Built) {
            op.m_Progress = 0.9f;
        }
        // Activation is considered in the next frame at the earliest, even if the build has just
        // finished.
        return;
    }
    if (op.AllowSceneActivation) {
        op.m_Progress = 1.0f;
        op.m_Done = true;
        Engine::Get().SwitchSceneAtEndOfFrame(std::move(op.m_Scene));
        // Must come last: op refers into m_Current, and this may free it unless a caller still
        // shares it.
        m_Current.reset();
    }
}

} // namespace engine
