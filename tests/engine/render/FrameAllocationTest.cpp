// A frame in steady state allocates nothing: building, comparing and presenting reuse their memory.
#include <optional>
#include <string>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/engine/AllocationCounter.h"

namespace engine::testing {
namespace {

using FrameAllocationTest = RenderFixture;

TEST_F(FrameAllocationTest, SteadyFramesAllocateNothing) {
    HeadlessPlatform platform(H.GetEngine());
    AddCamera();
    GameObject* mask = Active().CreateObject("mask");
    mask->AddComponent<SpriteMask>()->Size = {2, 2};
    GameObject* parent = Active().CreateObject("parent");
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 40; ++i) {
        // Appended, not "s" + ...: that form trips a false -Wrestrict of g++ 12 at -O3.
        std::string name = "s";
        name += std::to_string(i);
        SpriteRenderer* r = AddSprite(name, {float(i % 8) * 0.5f - 2.0f, float(i / 8) * 0.4f - 1.0f, 0},
                                      Color(float(i % 3) / 2.0f, 1, 1), i % 2 ? "Brick" : "Default", i % 5, {},
                                      &parent->GetTransform());
        r->Mask = i % 4 == 0 ? MaskInteraction::VisibleInsideMask : MaskInteraction::None;
        sprites.push_back(r);
    }
    Render().AddDrawSource([](DrawList& list, const RenderView& view) {
        const Vec2 c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        list.AddQuad(nullptr, c, c, Color::White(), {DrawPass::Overlay, 0, 0, 0},
                     view.MaskClip ? &*view.MaskClip : nullptr);
    });
    // Warm up: the lists reach their size, both buffers get presented once.
    for (int i = 0; i < 4; ++i) {
        sprites[0]->GetTransform().SetPosition({float(i) * 0.01f, 0, 0});
        Render().Render();
    }

    const uint64_t presented = platform.PresentCount();
    std::optional<engine::testing::AllocationScope> counting;
    counting.emplace();
    for (int i = 0; i < 20; ++i) {
        // Every other frame an unmasked sprite moves within the view, so the frame keeps its size
        // while both the skip and the present paths run.
        if (i % 2 == 0) {
            sprites[size_t(i + 1)]->GetTransform().SetPosition({0.1f * float(i % 7), 0.05f, 0});
        }
        Render().Render();
    }
    long allocations = counting->Count();
    counting.reset();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(platform.PresentCount(), presented + 10);
}

} // namespace
} // namespace engine::testing
