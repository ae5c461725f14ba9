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

/// Waits for outside work `frames` times (one look a frame), then builds.
class WaitingBuilder final : public SceneBuilder {
public:
    explicit WaitingBuilder(int frames) : m_Frames(frames) {}
    float Build(Scene&) override {
        ++Calls;
        if (Calls <= m_Frames) {
            WaitForNextFrame();
            return 0.5f;
        }
        return 1.0f;
    }
    inline static int Calls = 0;

private:
    int m_Frames;
};

TEST(SceneManagerTest, ABuilderWaitingForOtherWorkIsCalledOnceAFrameWhateverTheBudget) {
    engine::testing::EngineHarness h;
    SceneManager& scenes = SceneManager::Get();
    scenes.BudgetSeconds = 60.0; // without the wait, the whole load would run in the first frame
    WaitingBuilder::Calls = 0;
    scenes.Register("Game", [] { return std::make_unique<WaitingBuilder>(3); });
    auto op = scenes.LoadSceneAsync("Game");
    ASSERT_NE(op, nullptr);
    for (int frame = 1; frame <= 3; ++frame) {
        h.Step(1);
        EXPECT_EQ(WaitingBuilder::Calls, frame);
        EXPECT_FLOAT_EQ(op->Progress(), 0.45f);
    }
    h.Step(2);
    EXPECT_EQ(WaitingBuilder::Calls, 4);
    EXPECT_EQ(h.ActiveScene().Name(), "Game");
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
