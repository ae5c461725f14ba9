// Scenes by name, and asynchronous loading with held activation: a scene is built a slice at a time
// into a detached scene while the current one keeps running, then swapped in when allowed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/loop/EngineSystem.h"

namespace engine {

class Scene;

/// Builds one scene in slices. Each call to Build does a bounded piece of work and returns the
/// fraction done so far (0..1); 1 means the scene is complete.
class SceneBuilder {
public:
    virtual ~SceneBuilder() = default;
    virtual float Build(Scene& scene) = 0;

protected:
    /// True when a step that waits for work on other threads must block until it is done, so
    /// the build takes the same steps however fast the machine is (a headless run, a whole load).
    bool WaitsForWork() const { return m_WaitsForWork; }
    /// Called from Build while it waits for work on other threads: no more slices this frame, so
    /// the frame is not held for the rest of the budget (the first frame, the loading screen's).
    void WaitForNextFrame() { m_WaitsForNextFrame = true; }

private:
    friend class SceneManager;
    bool m_WaitsForWork = false;
    bool m_WaitsForNextFrame = false;
};

/// A running load. While activation is held, Progress stops at 0.9 once the scene is built.
class SceneLoadOperation {
public:
    float Progress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool AllowSceneActivation = true;

private:
    friend class SceneManager;
    float m_Progress = 0.0f;
    bool m_Built = false;
    bool m_Done = false;
    std::unique_ptr<SceneBuilder> m_Builder;
    std::unique_ptr<Scene> m_Scene;
};

class SceneManager : public EngineSystem {
public:
    using Factory = std::function<std::unique_ptr<SceneBuilder>()>;

    static SceneManager& Get();

    /// Makes a scene loadable by name.
    void Register(const std::string& name, Factory factory);
    bool IsRegistered(const std::string& name) const { return m_Factories.count(name) != 0; }

    /// Builds the scene at once and makes it the active one. False for an unknown name.
    bool LoadScene(const std::string& name);
    /// Starts building the scene over the next frames; nullptr for an unknown name. One load at a time.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    /// A load is under way (building, held, or let go and waiting for the next frame to activate).
    bool IsLoading() const { return m_Current != nullptr; }

    /// Time spent building per frame, so the current scene stays responsive; 0 builds one slice a
    /// frame.
    double BudgetSeconds = 0.008;
    /// Builders block on their background work instead of polling it (see SceneBuilder). With a
    /// budget of 0 a load then takes the same frames on every machine: the headless back end's way.
    bool WaitForWork = false;

    void BeforeUpdate() override;
    /// Blocked while a scene loads.
    void QuietUntil(QuietHorizon& horizon) const override {
        if (m_Current) {
            horizon.Block();
        }
    }
    void OnEngineShutdown() override { m_Current.reset(); }

private:
    std::unordered_map<std::string, Factory> m_Factories;
    std::shared_ptr<SceneLoadOperation> m_Current;
};

} // namespace engine
