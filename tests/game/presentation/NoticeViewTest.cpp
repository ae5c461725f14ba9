// The notice banner in the real game scene: each problem that costs the player saving or texts
// shows once, its close button takes it away for the run, notices queue and leave on their own,
// and the board under and around the card plays as before.
#include "game/presentation/NoticeView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlFont.h"
#include "engine/core/Log.h"
#include "engine/platform/Notices.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/core/Components.h"
#include "tests/support/engine/FailingDisk.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using engine::testing::DiskFault;
using engine::testing::ScopedDiskFault;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;
namespace NoticeKeys = engine::NoticeKeys;
namespace fs = std::filesystem;

namespace {

NoticeView& View(GameHarness& game) {
    NoticeView* view = game.Engine().ActiveScene().FindObjectOfType<NoticeView>(true);
    EXPECT_NE(view, nullptr);
    return *view;
}

bool CardShows(GameHarness& game) {
    return View(game).m_Card->Object().ActiveInHierarchy();
}

engine::Vec2 CenterOf(engine::Component& c) {
    engine::Vec3 corners[4];
    c.Object().GetComponent<engine::UIRect>()->GetWorldCorners(corners);
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

void ClickClose(GameHarness& game) {
    const engine::Vec2 at = CenterOf(*View(game).m_Close);
    game.PressAt(at);
    game.Step();
    game.ReleaseAt(at);
    game.Step();
}

/// Lets a posted notice come in: the pause between notices and the slide.
void LetItShow(GameHarness& game) {
    game.StepSeconds(NoticeView::GAP_SECONDS + NoticeView::IN_SECONDS + 0.1f);
}

/// While it lives, fontconfig's current configuration knows no font, so the texts' rasteriser made
/// then finds nothing; the configuration before is put back after.
class NoFonts {
public:
    NoFonts() : m_Previous(FcConfigReference(nullptr)) {
        FcConfig* empty = FcConfigCreate();
        FcConfigSetCurrent(empty);
        FcConfigDestroy(empty);
        engine::Fonts::SetRasterizer(std::make_shared<engine::SdlFontRasterizer>());
    }
    ~NoFonts() {
        FcConfigSetCurrent(m_Previous);
        FcConfigDestroy(m_Previous);
        engine::Fonts::SetRasterizer(nullptr); // the next harness installs one that finds the fonts
    }
    NoFonts(const NoFonts&) = delete;
    NoFonts& operator=(const NoFonts&) = delete;

private:
    FcConfig* m_Previous;
};

} // namespace

TEST(NoticeBanner, EachProblemShowsOnceInTheLogAndTheWindowUntilItsButtonClosesIt) {
    struct Case {
        const char* Name;
        std::string_view Key;
        const char* LogLine;
        /// Made before the game starts, kept while it runs (a fault, no fonts).
        std::function<std::shared_ptr<void>()> Before;
        /// Causes the problem in the running game, again each call.
        std::function<void(GameHarness&)> Cause;
    };
    auto pause = [](GameHarness& game) {
        // Losing the focus saves the game.
        game.Engine().GetEngine().NotifyPause(true);
        game.Engine().GetEngine().NotifyPause(false);
    };
    const std::vector<Case> cases = {
        {"another copy runs", NoticeKeys::AnotherCopy, "", nullptr,
         // What app/main does when the data folder's lock is held elsewhere.
         [](GameHarness&) { engine::Notices::Post(NoticeKeys::AnotherCopy); }},
        {"read-only data folder", NoticeKeys::StoreReadOnly, "values are kept in memory",
         [] { return std::make_shared<ScopedDiskFault>(DiskFault::ReadOnly); },
         [](GameHarness& game) { engine::PlayerPrefs::OpenDataDir(game.Engine().DataDir()); }},
        {"disk full", NoticeKeys::DiskFull, "database or disk is full", nullptr,
         [pause](GameHarness& game) {
             ScopedDiskFault full(DiskFault::Full);
             pause(game);
         }},
        // The header's texts are drawn (and fail) in the first frames.
        {"no font", NoticeKeys::NoFont, "no font found", [] { return std::make_shared<NoFonts>(); },
         [](GameHarness& game) { game.Step(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::Log::Capture log;
        engine::Log::SetQuiet(true);
        std::shared_ptr<void> before = c.Before ? c.Before() : nullptr;
        {
            GameHarness game;
            c.Cause(game);
            LetItShow(game);
            EXPECT_EQ(View(game).ShownKey(), c.Key);
            EXPECT_TRUE(View(game).IsShown());
            EXPECT_TRUE(CardShows(game));
            EXPECT_NE(View(game).m_Card->Sprite, nullptr);
            EXPECT_TRUE(log.Contains(c.LogLine)) << log.Text();
            const std::string* text = game.Data().Strings.NoticeText(c.Key);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(log.Count("notice shown: " + *text), 1);

            ClickClose(game);
            game.StepSeconds(NoticeView::OUT_SECONDS + 0.05f);
            EXPECT_EQ(View(game).ShownKey(), "");
            EXPECT_FALSE(CardShows(game));
            EXPECT_FALSE(engine::Notices::Pending());

            // The same problem again is in the log only.
            c.Cause(game);
            LetItShow(game);
            EXPECT_FALSE(CardShows(game));
            EXPECT_EQ(log.Count("notice shown: "), 1);
        }
        before.reset();
        engine::Log::SetQuiet(false);
    }
}

TEST(NoticeBanner, NoticesComeOneAtATimeAndLeaveOnTheirOwnAfterAWhile) {
    GameHarness game;
    engine::Notices::Post(NoticeKeys::DiskFull);
    engine::Notices::Post(NoticeKeys::NoFont);
    LetItShow(game);
    EXPECT_EQ(View(game).ShownKey(), NoticeKeys::DiskFull);
    ClickClose(game);
    game.StepSeconds(NoticeView::OUT_SECONDS + 0.05f);
    EXPECT_FALSE(CardShows(game));
    LetItShow(game);
    EXPECT_EQ(View(game).ShownKey(), NoticeKeys::NoFont);

    // Left alone, it goes by itself, on real time: a paused game does not keep it.
    game.Engine().GetEngine().Time().TimeScale = 0.0f;
    game.StepSeconds(NoticeView::SHOW_SECONDS - 0.5f);
    EXPECT_TRUE(View(game).IsShown());
    game.StepSeconds(0.5f + NoticeView::OUT_SECONDS + 0.05f);
    EXPECT_FALSE(CardShows(game));
    EXPECT_FALSE(engine::Notices::Pending());
    game.Engine().GetEngine().Time().TimeScale = 1.0f;
}

TEST(NoticeBanner, TheCardTakesTheTouchesOnItAndTheBoardTheOthers) {
    {
        // A stack up to the top row: its top brick lies under the card.
        GameHarness game{GameHarness::Options{1, false, {}}};
        std::vector<BrickSpec> stack;
        for (int row = 0; row < game.Data().Board.height; ++row) {
            stack.push_back({0, 0, row, row % 5});
        }
        ASSERT_TRUE(game.BuildBoard(stack));
        engine::Notices::Post(NoticeKeys::StoreReadOnly);
        LetItShow(game);
        ASSERT_TRUE(View(game).IsShown());
        const engine::Vec2 top = game.BrickCenter(game.Data().Board.height - 1, 0);
        game.PressAt(top);
        game.Step();
        EXPECT_EQ(Components::GamePlay().gamePlayStage, Component::GamePlayStage::NONE);
        game.ReleaseAt(top);
        game.Step();
        EXPECT_TRUE(View(game).IsShown()) << "a tap on the card is not its close button";
    }
    {
        // Away from the card the board takes a drag while the notice shows.
        GameHarness game{GameHarness::Options{1, false, {}}};
        ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 0}, {0, 6, -1, 1}}));
        engine::Notices::Post(NoticeKeys::StoreReadOnly);
        LetItShow(game);
        ASSERT_TRUE(View(game).IsShown());
        game.DragBrick(0, 0, 3.0f);
        ASSERT_TRUE(game.RunUntilRest());
        EXPECT_TRUE(View(game).IsShown());
        EXPECT_EQ(game.Row(1), (std::vector<BrickSpec>{{1, 3, 1, 0}}))
            << "the two-cell brick moved three columns, then the push lifted it a row";
    }
}

// Pictures for a person to look at: the store's notices over a game in play. Runs only with
// TILEWISE_SHOTS_DIR set (the folder the PNGs go to).
TEST(NoticeScreenshots, TheStoresNoticesAsPlayersSeeThem) {
    const char* dir = std::getenv("TILEWISE_SHOTS_DIR");
    if (!dir || !*dir) {
        GTEST_SKIP() << "set TILEWISE_SHOTS_DIR to write the pictures";
    }
    const fs::path out(dir);
    fs::create_directories(out);
    engine::Log::SetQuiet(true);
    {
        ScopedDiskFault readOnly(DiskFault::ReadOnly);
        GameHarness game(5);
        LetItShow(game);
        EXPECT_TRUE(game.SavePng((out / "notice-read-only.png").string()));
    }
    {
        GameHarness game(5);
        {
            ScopedDiskFault full(DiskFault::Full);
            game.Engine().GetEngine().NotifyPause(true);
            game.Engine().GetEngine().NotifyPause(false);
        }
        game.StepSeconds(NoticeView::GAP_SECONDS + NoticeView::IN_SECONDS * 0.5f);
        EXPECT_TRUE(game.SavePng((out / "notice-disk-full-sliding-in.png").string()));
        LetItShow(game);
        EXPECT_TRUE(game.SavePng((out / "notice-disk-full.png").string()));
    }
    engine::Log::SetQuiet(false);
}
