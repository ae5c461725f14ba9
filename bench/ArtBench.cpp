// How long drawing all the game's art takes (and making it with its sizes only), and a way to look at it:
//   bench_ArtBench --dump-art DIR   writes every sprite as DIR/<name>.png, DIR/contact-sheet.png
//                                   and DIR/board-preview.png (the pieces assembled on a board)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/art/ArtDump.h"
#include "game/art/GameArt.h"

namespace {

void BM_BuildGameArt(benchmark::State& state) {
    const KeloPuzzle::ArtSettings settings;
    for (auto _ : state) {
        KeloPuzzle::GameArt art = KeloPuzzle::BuildGameArt(settings);
        benchmark::DoNotOptimize(art.BoardBackground);
    }
    state.counters["sprites"] = double(KeloPuzzle::GameArtSpriteCount());
}
BENCHMARK(BM_BuildGameArt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The art of a process that never draws it: the sprites' sizes only.
void BM_BuildGameArtSizesOnly(benchmark::State& state) {
    KeloPuzzle::ArtSettings settings;
    settings.Pixels = false;
    for (auto _ : state) {
        KeloPuzzle::GameArt art = KeloPuzzle::BuildGameArt(settings);
        benchmark::DoNotOptimize(art.BoardBackground);
    }
}
BENCHMARK(BM_BuildGameArtSizesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int DumpArt(const char* dir) {
    const auto start = std::chrono::steady_clock::now();
    const KeloPuzzle::GameArt art = KeloPuzzle::BuildGameArt(KeloPuzzle::ArtSettings{});
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int written = KeloPuzzle::DumpGameArt(art, dir);
    const std::string sheet = std::string(dir) + "/contact-sheet.png";
    const bool sheetOk =
        KeloPuzzle::WriteArtContactSheet(art, sheet) &&
        KeloPuzzle::WriteArtBoardPreview(art, KeloPuzzle::ArtSettings{}, std::string(dir) + "/board-preview.png");
    std::printf("built %d sprites in %.1f ms, wrote %d PNGs to %s%s\n", KeloPuzzle::GameArtSpriteCount(), ms, written,
                dir, sheetOk ? " with contact-sheet.png and board-preview.png" : " (sheet or preview FAILED)");
    return sheetOk && written == KeloPuzzle::GameArtSpriteCount() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--dump-art") == 0) {
            return DumpArt(argv[i + 1]);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
