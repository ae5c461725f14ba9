// The software renderer's cost of one frame of the game's scene at rest, drawn whole and redrawn
// in one glow-sized region, at the window's usual size and fullscreen at 1920 x 1080 (the
// picture letterboxed). This is what a frame costs the window where it draws in software.
#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "engine/backends/sdl/SdlDrawer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/game/GameHarness.h"

namespace {

using namespace engine;

struct SoftwareTarget {
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SdlDrawer> Drawer;

    SoftwareTarget(int w, int h, int logicalW, int logicalH) {
        Surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        Renderer = Surface ? SDL_CreateSoftwareRenderer(Surface) : nullptr;
        if (!Renderer) {
            return;
        }
        Drawer = std::make_unique<SdlDrawer>(Renderer);
        Drawer->SetSoftwareTarget(Surface); // as the window's picture does
        const float scale = std::min(float(w) / float(logicalW), float(h) / float(logicalH));
        Drawer->SetTargetTransform(scale, std::floor((float(w) - float(logicalW) * scale) * 0.5f),
                                   std::floor((float(h) - float(logicalH) * scale) * 0.5f));
    }
    ~SoftwareTarget() {
        Drawer.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
        }
        SDL_FreeSurface(Surface);
    }
};

// range(0) x range(1): the window's pixels; range(2): 1 for a whole frame, 0 for one region.
void BM_SoftwareFrame(benchmark::State& state) {
    KeloPuzzle::testing::GameHarness::Options options;
    options.Seed = 3; // an electro brick on the opening board
    options.TweakData = [](KeloPuzzle::GameDataFiles& d) { d.Hint.HintDelayTime = 600.0f; };
    KeloPuzzle::testing::GameHarness game(options);
    game.StepSeconds(3.0f);
    const DrawList& frame = game.Engine().GetEngine().System<RenderSystem>().Frame();
    SoftwareTarget target(int(state.range(0)), int(state.range(1)), frame.Width(), frame.Height());
    if (!target.Drawer) {
        state.SkipWithError("no software renderer");
        return;
    }
    target.Drawer->Draw(frame); // uploads the textures
    SDL_RenderFlush(target.Renderer);
    // About what an electro brick's glow redraws: a brick and its margin.
    const Rect glow[1] = {{300.0f, 500.0f, 260.0f, 160.0f}};
    const bool whole = state.range(2) != 0;
    for (auto _ : state) {
        if (whole) {
            target.Drawer->Draw(frame);
        } else {
            target.Drawer->DrawRegions(frame, glow);
        }
        SDL_RenderFlush(target.Renderer);
    }
}
BENCHMARK(BM_SoftwareFrame)
    ->ArgNames({"w", "h", "whole"})
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
