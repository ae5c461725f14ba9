// Presenting through a backend: unchanged frames are not drawn again, anything visible is; a
// headless run draws only the frame its screenshot pictures.
#include "engine/backends/headless/HeadlessPlatform.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {
namespace {

using HeadlessPlatformTest = RenderFixture;

// Each row steps five idle frames, makes one change and steps once more. The platform's own
// counter tells whether that last frame was presented.
TEST_F(HeadlessPlatformTest, UnchangedFramesAreNotPresentedAgain) {
    HeadlessPlatform platform(H.GetEngine());
    AddCamera();
    SpriteRenderer* r = AddSprite("s", {}, Color::White());
    // Spans x -0.25..0.75 and so overlaps "s" at x -0.5..0.5. The "order" row needs that overlap
    // to make a visible difference.
    AddSprite("other", {0.25f, 0, 0}, Color(0, 0, 1, 1), "Default", 1);
    platform.Step(1.0f / 60.0f);
    ASSERT_EQ(platform.PresentCount(), 1u);
    ASSERT_EQ(platform.LastFrame().Items().size(), 2u);

    struct Case {
        const char* Name;
        std::function<void()> Change;
        bool Visible = true;
    };
    // Rows run in order on one scene and keep what earlier rows did, so don't reorder them.
    // Raising the order from 0 to 3 passes "other" at 1, while 3 to 4 passes nothing; "shown"
    // needs "hidden" before it. MarkChanged counts as visible although the bytes stay the same.
    const std::vector<Case> cases = {
        {"moved",
         [&] {
             r->GetTransform().SetPosition({0.5f, 0, 0});
         }},
        {"tint", [&] { r->Tint = Color(1, 0, 0, 1); }},
        {"alpha", [&] { r->Tint.a = 0.5f; }},
        {"order", [&] { r->SortingOrder = 3; }}, // now drawn over "other"
        {"order, same picture", [&] { r->SortingOrder = 4; }, false},
        {"nothing but time", [] {}, false},
        {"pixels", [&] { m_White->MarkChanged(); }},
        {"another texture", [&] { r->Sprite = Sprite::FromTexture(Texture::Create(4, 4, m_White->Pixels), 4.0f); }},
        {"clear colour", [&] { Camera::Main()->Background = Color::White(); }},
        {"output lost its picture", [&] { platform.Expose(); }},
        {"hidden", [&] { r->Enabled = false; }},
        {"shown", [&] { r->Enabled = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const uint64_t before = platform.PresentCount();
        const uint64_t built = Render().FramesBuilt();
        platform.StepFrames(5, 1.0f / 60.0f);
        EXPECT_EQ(platform.PresentCount(), before) << "nothing changed yet";
        // Idle steps still build their frames; what is saved is the presenting.
        EXPECT_EQ(Render().FramesBuilt(), built + 5);
        c.Change();
        platform.Step(1.0f / 60.0f);
        EXPECT_EQ(platform.PresentCount(), before + (c.Visible ? 1 : 0));
        EXPECT_EQ(Render().FramesPresented(), platform.PresentCount());
    }
    // Frames that were skipped matched the one on show, so the last presented frame still equals
    // the current one.
    EXPECT_TRUE(platform.LastFrame().SameAs(Frame()));
}

TEST_F(HeadlessPlatformTest, NewBackendGetsTheCurrentFrameAndTheOldOneIsRestored) {
    AddCamera();
    AddSprite("s", {}, Color::White());
    HeadlessPlatform outer(H.GetEngine());
    outer.StepFrames(3, 0.02f);
    EXPECT_EQ(outer.PresentCount(), 1u);
    {
        HeadlessPlatform inner(H.GetEngine());
        // The scene has not changed since the outer platform drew it, yet the new backend has
        // shown nothing and must get one frame.
        inner.StepFrames(3, 0.02f);
        EXPECT_EQ(inner.PresentCount(), 1u);
        EXPECT_EQ(inner.LastFrame().Items().size(), 1u);
    }
    EXPECT_EQ(Render().Backend(), &outer);
    // Destroying the inner platform made the outer one current again. It presents once more for
    // the unchanged scene, which takes its count from 1 to 2.
    outer.StepFrames(3, 0.02f);
    EXPECT_EQ(outer.PresentCount(), 2u);
}

TEST_F(HeadlessPlatformTest, RunHeadlessStopsAtItsLimitsOnTheVirtualClock) {
    AddCamera();
    AddSprite("s", {}, Color::White());
    struct Case {
        int64_t MaxFrames;
        double MaxSeconds;
        float FrameTime;
        int64_t Frames;
    };
    // A zero limit does not stop the run. The second row ends by time, 2.0 / 0.25 = 8 frames; the
    // third reaches 3 frames long before 10 seconds.
    const std::vector<Case> cases = {
        {7, 0.0, 0.0f, 7},
        {0, 2.0, 0.25f, 8},
        {3, 10.0, 0.0f, 3},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.MaxFrames = c.MaxFrames;
        options.MaxSeconds = c.MaxSeconds;
        options.FrameTime = c.FrameTime;
        RunStats stats;
        // The engine is shared by all rows and its clock runs on, so time and frame counts are
        // checked as differences.
        const double before = H.GetEngine().Time().UnscaledTime;
        const uint64_t built = Render().FramesBuilt();
        EXPECT_EQ(RunHeadless(H.GetEngine(), options, &stats), 0);
        EXPECT_EQ(stats.Frames, c.Frames);
        // Nobody sees these frames: none is drawn.
        EXPECT_EQ(stats.FramesPresented, 0u);
        EXPECT_EQ(Render().FramesBuilt(), built);
        EXPECT_TRUE(H.GetEngine().RenderingEnabled()) << "the engine renders again after the run";
        EXPECT_NEAR(H.GetEngine().Time().UnscaledTime - before, stats.Seconds, 1e-4);

        // With a screenshot the last frame, and only that one, is drawn in the run.
        options.ScreenshotPath =
            (std::filesystem::temp_directory_path() / ("tilewise-headless-" + std::to_string(::getpid()) + ".png"))
                .string();
        EXPECT_EQ(RunHeadless(H.GetEngine(), options, &stats), 0);
        // The same stats object is passed again, so a run must overwrite the counts, not add to
        // them.
        EXPECT_EQ(stats.Frames, c.Frames);
        EXPECT_EQ(stats.FramesPresented, 1u);
        EXPECT_EQ(Render().FramesBuilt(), built + 1);
        EXPECT_TRUE(std::filesystem::exists(options.ScreenshotPath));
        // Removing the picture lets the next row's existence check prove that its own run wrote
        // the file.
        std::filesystem::remove(options.ScreenshotPath);
    }
    // A quit request ends an unlimited run.
    H.GetEngine().RequestQuit();
    RunStats stats;
    // The request is already pending when the run starts, so it ends with no frame counted and
    // still returns 0.
    EXPECT_EQ(RunHeadless(H.GetEngine(), {}, &stats), 0);
    EXPECT_EQ(stats.Frames, 0);
}

} // namespace
} // namespace engine::testing
