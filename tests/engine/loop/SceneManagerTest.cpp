// Scene loading: whole scenes by name, slices with held activation, and an engine that goes away
// in the middle of a load.
#include "engine/loop/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIFactory.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

namespace {

/// Builds a canvas with a few UI objects and bodies, one slice per call, over `slices` calls.
class UiBuilder final : public SceneBuilder {
public:
    explicit UiBuilder(int slices) : m_Slices(slices) {}
    float Build(Scene& scene) override {
        if (m_Done == 0) {
            m_Canvas = UI::CreateCanvas(scene, "Canvas");
        }
        UI::CreateImage(m_Canvas->GetTransform(), "Image", {10, 10});
        // Components that talk to their systems when they go (bodies leave the physics system).
        scene.CreateObject("Debris")->AddComponent<Rigidbody>();
        ++m_Done;
        return m_Done >= m_Slices ? 1.0f : float(m_Done) / float(m_Slices);
    }

private:
    int m_Slices;
    int m_Done = 0;
    Canvas* m_Canvas = nullptr;
};

} // namespace

TEST(SceneManagerTest, HeldActivationStopsAtNineTenthsUntilAllowed) {
    engine::testing::EngineHarness h;
    SceneManager& scenes = SceneManager::Get();
    scenes.BudgetSeconds = 0.0;
    scenes.Register("Game", [] { return std::make_unique<UiBuilder>(4); });
    auto op = scenes.LoadSceneAsync("Game");
    ASSERT_NE(op, nullptr);
    op->AllowSceneActivation = false;
    h.Step(10);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_NE(h.ActiveScene().Name(), "Game");
    op->AllowSceneActivation = true;
    h.Step(2);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(h.ActiveScene().Name(), "Game");
    EXPECT_EQ(scenes.LoadSceneAsync("Nowhere"), nullptr);
}

TEST(SceneManagerTest, TheEngineMayGoWhileALoadIsUnderWay) {
    for (int frames : {1, 3, 10}) {
        engine::testing::EngineHarness h;
        SceneManager& scenes = SceneManager::Get();
        scenes.BudgetSeconds = 0.0;
        scenes.Register("Game", [] { return std::make_unique<UiBuilder>(6); });
        auto op = scenes.LoadSceneAsync("Game");
        op->AllowSceneActivation = false;
        h.Step(frames);
        // The harness ends here, with the scene half built or built and held.
    }
    SUCCEED();
}
