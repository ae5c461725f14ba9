// The loading screen: at least 1.5 s on screen, the bar follows the load below 0.9, then a full
// bar for one frame before the game scene replaces it.
#include "game/presentation/LoadingScreen.h"

#include <optional>

#include <gtest/gtest.h>

#include "engine/loop/SceneManager.h"
#include "engine/ui/UIImage.h"
#include "game/scenes/GameScenes.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;

namespace {

/// A game scene that takes `slices` calls to build.
class SlowBuilder final : public engine::SceneBuilder {
public:
    explicit SlowBuilder(int slices) : m_Slices(slices) {}
    float Build(engine::Scene& scene) override {
        if (++m_Done >= m_Slices) {
            scene.CreateObject("GameRoot");
            return 1.0f;
        }
        return float(m_Done) / float(m_Slices);
    }

private:
    int m_Slices;
    int m_Done = 0;
};

struct Frame {
    float Fill;
    bool InGame;
    double Time;
};

std::vector<Frame> RunLoading(engine::testing::EngineHarness& h, int slices,
                              std::optional<double> onViewBefore = std::nullopt) {
    auto launch = std::make_shared<GameLaunch>();
    if (onViewBefore) {
        launch->LoadingOnViewSeconds = [seconds = *onViewBefore] { return seconds; };
    }
    engine::SceneManager& scenes = engine::SceneManager::Get();
    scenes.Register(kLoadingSceneName, [launch] { return CreateLoadingSceneBuilder(launch); });
    scenes.Register(kMainGameSceneName, [slices] { return std::make_unique<SlowBuilder>(slices); });
    // One slice per frame, so a "slow" load really spans frames.
    scenes.BudgetSeconds = 0.0;
    scenes.LoadScene(kLoadingSceneName);
    std::vector<Frame> frames;
    for (int i = 0; i < 400; ++i) {
        h.Step(1, 1.0f / 60.0f);
        engine::Scene& active = h.ActiveScene();
        bool inGame = active.Name() == kMainGameSceneName;
        float fill = -1.0f;
        if (!inGame) {
            if (auto* screen = active.FindObjectOfType<LoadingScreen>()) {
                fill = screen->fillImg->FillAmount;
            }
        }
        frames.push_back({fill, inGame, h.GetEngine().Time().UnscaledTime});
        if (inGame) {
            break;
        }
    }
    return frames;
}

} // namespace

TEST(LoadingScreenTest, InstantLoadStillShowsTheScreenForAboutOneAndAHalfSeconds) {
    engine::testing::EngineHarness h;
    std::vector<Frame> frames = RunLoading(h, 1);
    ASSERT_TRUE(frames.back().InGame);
    double switchedAt = frames.back().Time;
    EXPECT_GE(switchedAt, 1.5);
    EXPECT_LE(switchedAt, 1.6);
    // The frames just before the switch show the full bar; before that it never was full.
    ASSERT_GE(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[frames.size() - 2].Fill, 1.0f);
    int full = 0;
    for (const Frame& f : frames) {
        full += f.Fill == 1.0f ? 1 : 0;
    }
    EXPECT_GE(full, 1);
    EXPECT_LE(full, 2);
}

TEST(LoadingScreenTest, SlowLoadFollowsTheProgressBelowNineTenthsThenJumpsToFull) {
    engine::testing::EngineHarness h;
    std::vector<Frame> frames = RunLoading(h, 200);
    ASSERT_TRUE(frames.back().InGame);
    float last = 0.0f;
    bool sawPartial = false;
    for (const Frame& f : frames) {
        if (f.InGame || f.Fill < 0.0f) {
            continue;
        }
        if (f.Fill < 1.0f) {
            EXPECT_GE(f.Fill, last) << "the bar never goes back";
            EXPECT_LT(f.Fill, 0.9f);
            sawPartial = sawPartial || (f.Fill > 0.3f && f.Fill < 0.85f);
            last = f.Fill;
        }
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_GT(frames.back().Time, 3.0); // 200 one-slice frames outlast the minimum time
    EXPECT_FLOAT_EQ(frames[frames.size() - 2].Fill, 1.0f);
}

// A page shows a picture of the screen while the game downloads: the minimum counts from then, so
// the screen stays only the rest of it, the load is still waited for and the full bar still shows.
TEST(LoadingScreenTest, TimeAlreadyOnViewCountsTowardsTheMinimum) {
    struct Case {
        const char* what;
        int slices;
        double onView;
        double switchFrom, switchTo;
    } cases[] = {
        {"on view 1.2 s, instant load", 1, 1.2, 0.3, 0.4},
        {"on view longer than the minimum", 1, 5.0, 0.0, 0.06},
        {"on view longer, slow load", 200, 5.0, 3.0, 3.6},
        {"a clock gone backwards counts nothing", 1, -0.5, 1.5, 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::testing::EngineHarness h;
        std::vector<Frame> frames = RunLoading(h, c.slices, c.onView);
        ASSERT_TRUE(frames.back().InGame);
        EXPECT_GE(frames.back().Time, c.switchFrom);
        EXPECT_LE(frames.back().Time, c.switchTo);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_FLOAT_EQ(frames[frames.size() - 2].Fill, 1.0f);
    }
}

// A window's first frame is the loading screen's, drawn without the game's art: the art is
// started once that frame is shown, so the frame does not wait for it and a run that ends with it
// makes none. Every wait for a worker blocks here, so the steps do not depend on the machine.
TEST(LoadingScreenTest, TheGameArtIsStartedOnlyOnceTheFirstFrameIsShown) {
    engine::testing::EngineHarness h;
    auto launch = std::make_shared<GameLaunch>(KeloPuzzle::testing::ShippedLaunch());
    launch->Presented = false; // the art's sizes only, and silent sounds: quick to make
    bool shown = false;
    launch->FirstFrameShown = [&shown] { return shown; };
    engine::SceneManager& scenes = engine::SceneManager::Get();
    scenes.Register(kMainGameSceneName, [launch] { return CreateMainGameSceneBuilder(launch); });
    scenes.BudgetSeconds = 0.0;
    scenes.WaitForWork = true;
    std::shared_ptr<engine::SceneLoadOperation> load = scenes.LoadSceneAsync(kMainGameSceneName);
    ASSERT_NE(load, nullptr);
    load->AllowSceneActivation = false;
    h.Step(5);
    // The camera and the roots are built, then the build waits: no art has been asked for.
    EXPECT_FLOAT_EQ(load->Progress(), 0.05f * 0.9f);
    shown = true;
    h.Step(1);
    EXPECT_FLOAT_EQ(load->Progress(), 0.6f * 0.9f); // the art (and the sounds) made and taken
}
