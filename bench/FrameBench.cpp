// One headless frame of a busy scene (200 sprites, 50 running tweens and 20 routines) and of the
// game's own scene at rest (board, header, strip, preview row, an electro brick's glow), and
// whether a steady frame allocates.
#include <benchmark/benchmark.h>

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "tests/support/engine/AllocationCounter.h"
#include "tests/support/game/GameHarness.h"

namespace {

using namespace engine;

class Spinner : public ComponentOf<Spinner, Behaviour> {
public:
    void Start() override { StartRoutine(Loop(&GetTransform())); }
    static Routine Loop(Transform* t) {
        for (;;) {
            co_await Seconds{0.05f};
            t->Rotate({0, 0, 1});
            co_await NextFrame{};
        }
    }
};

struct BusyScene {
    Engine engine;
    HeadlessPlatform platform{engine};

    BusyScene() {
        Random::Seed(7);
        Scene& s = engine.ActiveScene();
        GameObject* cam = s.CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->OrthographicSize = 9.6f;
        std::vector<uint8_t> px(32 * 32 * 4, 255);
        auto sprite = Sprite::FromTexture(Texture::Create(32, 32, px, "white"), 32.0f);
        for (int i = 0; i < 200; ++i) {
            GameObject* obj = s.CreateObject("sprite");
            obj->GetTransform().SetPosition({float(i % 20) * 0.5f - 5.0f, float(i / 20) - 5.0f, 0});
            auto* r = obj->AddComponent<SpriteRenderer>();
            r->Sprite = sprite;
            r->SortingOrder = i % 7;
            if (i < 50) {
                Tweens::MoveY(obj->GetTransform(), 8.0f, 2.0f).SetLoops(-1, LoopType::Yoyo);
            }
            if (i >= 50 && i < 70) {
                obj->AddComponent<Spinner>();
            }
        }
        platform.StepFrames(120, 1.0f / 60.0f); // warm up: buffers reach their size
    }
};

void BM_BusyFrame(benchmark::State& state) {
    BusyScene scene;
    engine::testing::AllocationScope counting;
    int64_t frames = 0;
    for (auto _ : state) {
        scene.platform.Step(1.0f / 60.0f);
        ++frames;
    }
    long allocs = counting.Count();
    state.counters["allocs_per_frame"] = double(allocs) / double(frames);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_GameFrameAtRest(benchmark::State& state) {
    KeloPuzzle::testing::GameHarness::Options options;
    options.Seed = 3; // an electro brick on the opening board
    // No hint during the run: every frame is the same board at rest.
    options.TweakData = [](KeloPuzzle::GameDataFiles& d) { d.Hint.HintDelayTime = 600.0f; };
    KeloPuzzle::testing::GameHarness game(options);
    game.StepSeconds(3.0f);
    engine::testing::AllocationScope counting;
    int64_t frames = 0;
    for (auto _ : state) {
        game.Step();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(counting.Count()) / double(frames);
}
BENCHMARK(BM_GameFrameAtRest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
