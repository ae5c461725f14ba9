// Builds the game's art: a list of independent drawing jobs, one per sprite, run on a few worker
// threads (each job has its own cairo surface) while the calling thread reports progress.
#include "game/art/GameArt.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <cairo.h>

#include "engine/platform/Memory.h"
#include "game/art/detail/ArtSprites.h"

namespace KeloPuzzle {

namespace ArtDetail {

// Draws the set of sprites on several threads and returns it as a GameArt. MakeJobs pairs the
// address of each slot with the function that draws it; BuildGameArt's workers take these jobs by
// index and fill the slots, while the calling thread waits and reports progress.
// GameArtSpriteCount and GameArtSlots use the same list without running a job, so they stay in
// step with the build. AllSprites names the slots by hand in its own order, so a new slot has to
// be added there as well as in MakeJobs.
engine::SpritePtr FinishSprite(const ArtCanvas& canvas, float pixelsPerUnit, std::string name) {
    // Held packed: the window's renderer and the pictures inflate them when they need them.
    return engine::Sprite::FromTexture(canvas.ToPackedTexture(name), pixelsPerUnit, {0.5f, 0.5f}, name);
}

} // namespace ArtDetail

namespace {

using namespace ArtDetail;

// The canvas bytes the workers hold at once: with every worker on one of the large pictures the
// build alone would make the game's peak memory. The largest canvas (the panel) is about 4 MB.
constexpr size_t kCanvasBytesInFlight = size_t(4) << 20;

// Target points into a GameArt that the job does not own: that object must stay in place, with its
// lists at their length, until the last job has run.
struct ArtJob {
    engine::SpritePtr* Target;
    std::function<engine::SpritePtr()> Draw;
};

// Every slot of `art` that gets a sprite, with the function that draws it. The vectors are sized
// here, before any job runs, so the target pointers stay valid.
std::vector<ArtJob> MakeJobs(GameArt& art, const ArtSettings& s) {
    std::vector<ArtJob> jobs;
    auto add = [&jobs](engine::SpritePtr& slot, std::function<engine::SpritePtr()> draw) {
        jobs.push_back({&slot, std::move(draw)});
    };
    // The big soft pictures first, so the workers finish together.
    add(art.BoardBackground, [s] { return DrawBoardBackground(s); });
    // Each job holds its own copy of the settings, so it does not depend on the caller's
    // reference.
    add(art.BoardFrame, [s] { return DrawBoardFrame(s); });
    add(art.Warning, [s] { return DrawWarning(s); });
    add(art.HighLight, [s] { return DrawHighLight(s); });
    add(art.Cell, [s] { return DrawCell(s); });

    // Both lists get their full length before add takes an address in them, since a later resize
    // could move the elements. Sizes run from the largest down, which keeps the wider bricks
    // early.
    for (int size = ART_BRICK_SIZES - 1; size >= 0; --size) {
        art.Bricks[size].resize(ART_BRICK_COLORS);
        art.SubBricks[size].resize(ART_BRICK_COLORS);
        for (int color = 0; color < ART_BRICK_COLORS; ++color) {
            add(art.Bricks[size][color], [s, size, color] { return DrawBrick(s, size, color); });
            add(art.SubBricks[size][color], [s, size, color] { return DrawSubBrick(s, size, color); });
        }
    }
    art.PreviewPieces.resize(ART_BRICK_SIZES);
    art.DeadOverlays.resize(ART_BRICK_SIZES);
    art.Lightnings.resize(ART_BRICK_SIZES);
    art.HintOutlines.resize(ART_BRICK_SIZES);
    art.KeyCursors.resize(ART_BRICK_SIZES);
    for (int size = 0; size < ART_BRICK_SIZES; ++size) {
        add(art.KeyCursors[size], [s, size] { return DrawKeyCursor(s, size); });
        add(art.PreviewPieces[size], [s, size] { return DrawPreviewPiece(s, size); });
        add(art.DeadOverlays[size], [s, size] { return DrawDeadOverlay(s, size); });
        add(art.Lightnings[size], [s, size] { return DrawLightning(s, size); });
        add(art.HintOutlines[size], [s, size] { return DrawHintOutline(s, size); });
    }
    art.HintArrows.resize(ART_BRICK_COLORS);
    for (int color = 0; color < ART_BRICK_COLORS; ++color) {
        add(art.HintArrows[color], [s, color] { return DrawHintArrow(s, color); });
    }

    add(art.GlowParticle, [] { return DrawGlowParticle(); });
    add(art.SparkParticle, [] { return DrawSparkParticle(); });
    add(art.ShardParticle, [] { return DrawShardParticle(); });
    add(art.RingParticle, [] { return DrawRingParticle(); });
    // Index 0 holds the first combo: if the range were 2 to 5, there would be 4 slots and combo 3
    // would go to index 1.
    art.ComboBadges.resize(ART_LAST_COMBO - ART_FIRST_COMBO + 1);
    for (int combo = ART_FIRST_COMBO; combo <= ART_LAST_COMBO; ++combo) {
        add(art.ComboBadges[combo - ART_FIRST_COMBO], [s, combo] { return DrawComboBadge(s, combo); });
    }

    add(art.Panel, [] { return DrawPanel(); });
    add(art.Logo, [] { return DrawLogo(); });
    add(art.HeaderBar, [] { return DrawHeaderBar(); });
    add(art.Button, [] { return DrawButton(false); });
    add(art.ButtonPressed, [] { return DrawButton(true); });
    const std::pair<engine::SpritePtr*, Icon> icons[] = {
        {&art.Icons.Settings, Icon::Settings}, {&art.Icons.SoundOn, Icon::SoundOn},
        {&art.Icons.SoundOff, Icon::SoundOff}, {&art.Icons.Replay, Icon::Replay},
        {&art.Icons.Rate, Icon::Rate},         {&art.Icons.Share, Icon::Share},
        {&art.Icons.Rank, Icon::Rank},         {&art.Icons.Close, Icon::Close},
        {&art.Icons.Play, Icon::Play},         {&art.Icons.Tutorial, Icon::Tutorial},
        {&art.Icons.HintOn, Icon::HintOn},     {&art.Icons.HintOff, Icon::HintOff}};
    for (const auto& entry : icons) {
        // Copied out because the job runs after this function has returned and the icons array is
        // gone.
        const Icon icon = entry.second;
        add(*entry.first, [icon] { return DrawIconButton(icon); });
    }
    add(art.ProgressFrame, [] { return DrawProgressFrame(); });
    add(art.ProgressFill, [] { return DrawProgressFill(); });
    add(art.HandPointer, [] { return DrawHandPointer(); });
    add(art.Cup, [] { return DrawCup(); });
    add(art.NewRecord, [] { return DrawNewRecord(); });
    add(art.White, [] { return DrawWhite(); });

    add(art.HeaderScore, [] { return DrawHeaderPanel("SCORE", false); });
    add(art.HeaderBest, [] { return DrawHeaderPanel("BEST", true); });
    add(art.RibbonGameOver, [] {
        return DrawRibbon("GAME OVER", Palette::ACCENT_VIOLET, Palette::ACCENT_VIOLET_DEEP, "ribbon_game_over");
    });
    add(art.RibbonHighScore,
        [] { return DrawRibbon("HIGH SCORE", Palette::GOLD, Palette::GOLD_DEEP, "ribbon_high_score"); });
    add(art.RibbonContinue,
        [] { return DrawRibbon("CONTINUE?", Palette::ACCENT_GREEN, Palette::ACCENT_GREEN_DEEP, "ribbon_continue"); });
    add(art.ScorePlate, [] { return DrawScorePlate(); });
    add(art.BurstStar, [] { return DrawBurstStar(); });
    add(art.Rays, [] { return DrawRays(); });
    art.CountdownDigits.resize(6);
    for (int digit = 0; digit < 6; ++digit) {
        add(art.CountdownDigits[size_t(digit)], [digit] { return DrawCountdownDigit(digit); });
    }
    add(art.Shade, [] { return DrawShade(); });
    return jobs;
}

// Fontconfig and cairo's font caches set themselves up on first use; do that once here rather
// than racing from several workers.
void WarmUpText() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_text_extents_t ext;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Selecting a face only names it; measuring a letter makes cairo look up the font and load it.
    cairo_text_extents(cr, "x", &ext);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

// Null slots are kept, so callers have to check each entry. The contact sheet lays out its tiles
// in this order.
std::vector<engine::SpritePtr> GameArt::AllSprites() const {
    std::vector<engine::SpritePtr> all = {BoardBackground, BoardFrame, Cell, HighLight, Warning};
    for (const auto* group : {&Bricks, &SubBricks}) {
        for (const auto& bySize : *group) {
            all.insert(all.end(), bySize.begin(), bySize.end());
        }
    }
    for (const auto* list : {&PreviewPieces, &DeadOverlays, &Lightnings, &HintOutlines, &KeyCursors, &HintArrows}) {
        all.insert(all.end(), list->begin(), list->end());
    }
    all.insert(all.end(), {GlowParticle, SparkParticle, ShardParticle, RingParticle});
    all.insert(all.end(), ComboBadges.begin(), ComboBadges.end());
    all.insert(all.end(),
               {Button,      ButtonPressed, Icons.Settings, Icons.SoundOn, Icons.SoundOff, Icons.Replay,  Icons.Rate,
                Icons.Share, Icons.Rank,    Icons.Close,    Icons.Play,    Panel,          ProgressFrame, ProgressFill,
                HandPointer, Logo,          HeaderBar,      Cup,           NewRecord,      White});
    all.insert(all.end(),
               {HeaderScore, HeaderBest, RibbonGameOver, RibbonHighScore, RibbonContinue, ScorePlate, BurstStar, Rays});
    all.insert(all.end(), CountdownDigits.begin(), CountdownDigits.end());
    all.push_back(Shade);
    all.insert(all.end(), {Icons.Tutorial, Icons.HintOn, Icons.HintOff});
    return all;
}

int GameArtSpriteCount() {
    GameArt scratch;
    // MakeJobs needs a GameArt to point into, so it gets a throwaway one; no picture is drawn.
    return int(MakeJobs(scratch, ArtSettings{}).size());
}

GameArt BuildGameArt(const ArtSettings& settings, const std::function<void(float progress)>& onProgress) {
    GameArt art;
    std::vector<ArtJob> jobs = MakeJobs(art, settings);
    const size_t total = jobs.size();
    WarmUpText();

    // Hands out job indexes: next++ is one atomic step, so no two workers get the same job. A
    // worker stops at the first index that is not below total.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    size_t finished = 0;
    std::exception_ptr failure;
    // The limit equals one canvas of 1024 x 1024 at 4 bytes a pixel.
    ArtCanvasBudget budget(kCanvasBytesInFlight);
    auto work = [&] {
        // Both scopes act on the thread that makes them, so each worker makes its own.
        const ArtCanvasBudget::Scope scope(budget);
        const ArtCanvas::SizesOnlyScope sizes(!settings.Pixels);
        for (size_t i = next++; i < total; i = next++) {
            // An exception leaving a thread's function would end the process. Instead the first
            // one is kept for the caller, the job's slot stays null, and the remaining jobs still
            // run.
            try {
                *jobs[i].Target = jobs[i].Draw();
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
            {
                // Counted after a failure too, or the loop below would wait for a total that never
                // comes. Changing it under the mutex means the waiting thread can't miss it
                // between its test and its sleep.
                std::lock_guard lock(mutex);
                ++finished;
            }
            changed.notify_one();
        }
    };

    // hardware_concurrency may return 0 when it can't tell: 0 gives 1 worker, 6 gives 6, and 16 is
    // cut to 8.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = std::min(hardware, 8u);
    // Declared after everything the workers use, so it is destroyed first: if onProgress throws,
    // the jthread destructors join before the jobs, the mutex and the budget go away.
    std::vector<std::jthread> pool;
    for (unsigned i = 0; i < workers; ++i) {
        pool.emplace_back(work);
    }
    size_t reported = 0;
    std::unique_lock lock(mutex);
    while (reported < total) {
        // Jobs that finish during a callback are reported together: going from 3 to 7 finished
        // makes one call with 7 / total. The last call passes exactly 1.
        changed.wait(lock, [&] { return finished > reported; });
        reported = finished;
        if (onProgress) {
            // Let go during the callback, so a slow onProgress does not hold up workers that have
            // a job to count.
            lock.unlock();
            onProgress(float(reported) / float(total));
            lock.lock();
        }
    }
    lock.unlock();
    // Joins the workers. The last one may still be in notify_one after finished has reached total,
    // so changed must outlive it; after the join, failure can be read without the lock.
    pool.clear();
    // The workers' canvases are gone, but their arenas would keep the pages.
    engine::Memory::ReturnFreePages();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return art;
}

// Also gives art's lists their full length. The pointers lead into art, not into the temporary
// jobs, and hold until a list is resized or art goes away; they come in job order.
std::vector<engine::SpritePtr*> GameArtSlots(GameArt& art, const ArtSettings& settings) {
    std::vector<engine::SpritePtr*> slots;
    for (const ArtJob& job : MakeJobs(art, settings)) {
        slots.push_back(job.Target);
    }
    return slots;
}

LoadingArt BuildLoadingArt(bool pixels) {
    // Has to be a named object: it then lasts to the end of the function and covers the three
    // drawings below, which run on the calling thread.
    const ArtCanvas::SizesOnlyScope sizes(!pixels);
    return {ArtDetail::DrawLogo(), ArtDetail::DrawProgressFrame(), ArtDetail::DrawProgressFill()};
}

} // namespace KeloPuzzle
