// The bot in the running game scene: whole games played through the pointer, the tutorial's
// guided moves, the continue offer answered, and the invariant check that watches every rest,
// shown to fire on boards broken in each way it names.
#include "game/sim/Bot.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardState.h"
#include "game/board/GridSystem.h"
#include "game/board/Systems.h"
#include "game/core/ComponentMap.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/PrefabHelper.h"
#include "game/flow/GamePlayController.h"
#include "game/presentation/UIController.h"
#include "game/rules/BoardModel.h"
#include "game/sim/BoardWatch.h"
#include "game/sim/InvariantCheck.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using testing::BrickSpec;
using testing::GameHarness;
namespace Rec = KeloPuzzle::Component;

/// A rewarded video that is always ready and always watched to its end.
class ReadyVideo final : public IAdRequests {
public:
    int rewards = 0;
    bool IsRewardLoaded() override { return true; }
    void ShowReward(std::function<void()> complete, std::function<void()>) override {
        ++rewards;
        complete();
    }
    void ShowFullAds(bool, std::function<void()>, const std::string&) override {}
    bool IsContinueAdsEnabled() override { return true; }
    bool IsHomeAdsEnabled() override { return false; }
};

/// Starts the bot and the check on the harness's engine.
struct Playing {
    Bot& bot;
    InvariantCheck& check;
};
Playing StartBot(GameHarness& game, uint64_t seed) {
    engine::Engine& engine = game.Engine().GetEngine();
    engine.System<InvariantCheck>().Enable();
    engine.System<Bot>().Start(seed);
    return {engine.System<Bot>(), engine.System<InvariantCheck>()};
}

/// Steps until the bot has seen `games` games to their final panel, at most an hour of game time.
void PlayGames(GameHarness& game, const Bot& bot, int games) {
    for (int i = 0; i < 60 * 3600 && bot.GamesEnded() < games; ++i) {
        game.Step();
    }
}

TEST(Bot, PlaysWholeGamesThroughThePointerAndEveryRestHoldsTheInvariants) {
    struct Case {
        uint64_t seed;
        bool tutorial;
    };
    for (const Case c : {Case{1, false}, Case{6, false}, Case{3, true}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + (c.tutorial ? ", from the tutorial" : ""));
        GameHarness game{GameHarness::Options{c.seed, true, {}, c.tutorial}};
        Playing p = StartBot(game, c.seed);
        // Three games: two new games after one was played, whose pools are compared.
        PlayGames(game, p.bot, 3);
        EXPECT_EQ(p.bot.GamesEnded(), 3) << "the final panel's replay starts the next game";
        // Every game takes a good number of moves: the moves are real drags the game takes.
        EXPECT_GT(p.bot.Moves(), 30);
        EXPECT_GE(p.check.Rests(), p.bot.Moves());
        EXPECT_EQ(p.check.Violations(), 0) << p.check.FirstViolation();
        if (c.tutorial) {
            const auto* script = Controllers::Get<ITutorialScript>();
            ASSERT_NE(script, nullptr);
            EXPECT_TRUE(script->IsDoneTut()) << "the bot played the guided moves to the end";
        }
    }
}

TEST(Bot, AnswersTheContinueOfferAsItsSeedDrawsAndAContinuedGamePlaysOn) {
    GameHarness game{GameHarness::Options{4, true, {}}};
    ReadyVideo ads;
    Controllers::Add<IAdRequests>(&ads);
    Playing p = StartBot(game, 4);
    const UIController& ui = *Controllers::Get<UIController>();
    int offers = 0;
    bool wasShown = false;
    for (int i = 0; i < 60 * 3600 && p.bot.GamesEnded() < 6; ++i) {
        game.Step();
        const bool shown = ui.panelContinue->ActiveInHierarchy();
        offers += shown && !wasShown ? 1 : 0;
        wasShown = shown;
    }
    Controllers::Add<IAdRequests>(nullptr);
    EXPECT_EQ(p.bot.GamesEnded(), 6);
    // Each game makes one offer; a taken one is a video watched and its game runs on to a second
    // game over (the final panel counts it once); a declined one ends the game.
    EXPECT_EQ(offers, 6);
    EXPECT_GT(ads.rewards, 0);
    EXPECT_LT(ads.rewards, 6);
    EXPECT_EQ(p.check.Violations(), 0) << p.check.FirstViolation();
}

TEST(Bot, ALongSessionHoldsNoMoreSoundRecordsThanTheBackendKeeps) {
    // A headless session plays on the silent backend, which records each sound started: over many
    // games the record must stay bounded, not grow with every drop and clear.
    GameHarness game{GameHarness::Options{2, true, {}}};
    Playing p = StartBot(game, 2);
    const auto& silent = static_cast<const engine::SilentAudioBackend&>(
        game.Engine().GetEngine().System<engine::AudioSystem>().Backend());
    size_t most = 0;
    for (int i = 0; i < 60 * 3600 && p.bot.GamesEnded() < 14; ++i) {
        game.Step();
        most = std::max(most, silent.Played().size());
    }
    ASSERT_EQ(p.bot.GamesEnded(), 14);
    // Voices are numbered in the order they start: the session started far more than are kept.
    ASSERT_FALSE(silent.Played().empty());
    EXPECT_GT(silent.Played().back().Voice, 2 * engine::SilentAudioBackend::kMaxPlayed);
    EXPECT_LE(most, engine::SilentAudioBackend::kMaxPlayed);
    EXPECT_EQ(p.check.Violations(), 0) << p.check.FirstViolation();
}

/// A board of two rows to break: a gap at column 7 of row 0 and a preview row.
std::vector<BrickSpec> TwoRows() {
    return {{3, 0, 0, 1}, {2, 4, 0, 2}, {1, 0, 1, 3}, {0, 5, 1, 4}, {3, 0, -1, 0}, {3, 4, -1, 1}};
}

Rec::Brick& RecordAt(GameHarness& game, int row, int col) {
    Rec::Brick* b = game.BrickAt(row, col);
    EXPECT_NE(b, nullptr);
    return *b;
}

/// Lays the rules' board again, unchecked, with `edit` applied to its bricks: a board a fault in
/// the rules would leave.
void EditRules(const std::function<void(std::vector<Rules::Brick>&)>& edit) {
    Rules::BoardModel& model = BoardState::Of().Model();
    std::vector<Rules::Brick> bricks = model.Bricks();
    for (const Rules::Brick& b : bricks) {
        model.RemoveBrick(b.id);
    }
    edit(bricks);
    for (const Rules::Brick& b : bricks) {
        model.AddBrick(b);
    }
}

/// Moves or grows the brick at (row, col) in the rules and in its record alike, with the scene's
/// cells following: the view shows what the rules hold, and what they hold is wrong.
void Change(GameHarness& g, int row, int col, int newRow, int newSize) {
    Rec::Brick& record = RecordAt(g, row, col);
    Systems::Grid().SetEmptyGrid(record);
    record.row = newRow;
    record.size = newSize;
    Systems::Grid().SetUnEmptyGrid(record);
    const int id = record.id;
    EditRules([&](std::vector<Rules::Brick>& bricks) {
        for (Rules::Brick& b : bricks) {
            if (b.id == id) {
                b.row = newRow;
                b.size = newSize;
            }
        }
    });
}

TEST(InvariantCheck, EachBrokenInvariantOfARestIsFound) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> breakIt;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"two bricks share a cell",
         [](GameHarness&) { EditRules([](std::vector<Rules::Brick>& b) {
                                b.push_back({9001, 0, 1, 5, 1});
                            }); },
         "not legal on the board: brick 6: cell [1,5] is taken"},
        {"a brick outside the board",
         [](GameHarness&) { EditRules([](std::vector<Rules::Brick>& b) {
                                b.push_back({9001, 0, 1, 8, 1});
                            }); },
         "not legal on the board: brick 6: columns 8..8 leave the board"},
        {"the scene's cells are not the bricks'", [](GameHarness&) { GridSystem::Cell(0, 7).isEmpty = false; },
         "row 0: the scene marks"},
        {"a brick floats", [](GameHarness& g) { Change(g, 1, 5, 2, 0); }, "floats"},
        {"a full row", [](GameHarness& g) { Change(g, 0, 4, 0, 3); }, "row 0 is full"},
        {"no preview row",
         [](GameHarness&) {
             for (int id : *Components::MapBrick().GetArrayObjID()) {
                 if (Components::MapBrick().Get(id).row < 0) {
                     Components::MapBrick().Remove(id);
                 }
             }
             EditRules([](std::vector<Rules::Brick>& b) { std::erase_if(b, [](auto& x) { return x.row < 0; }); });
         },
         "no preview row"},
        {"a record of another's object", [](GameHarness& g) { RecordAt(g, 1, 5).obj = RecordAt(g, 0, 0).obj; },
         "no live object"},
        {"a brick on the top row in play",
         [](GameHarness& g) { Change(g, 1, 5, Components::Board().boardHeight - 1, 0); }, "top row"},
        {"a record that shows its brick elsewhere", [](GameHarness& g) { RecordAt(g, 1, 5).colStart = 6; },
         "(size 0, row 1, column 6, colour 4) shows the rules' brick of size 0, row 1, column 5"},
        {"a record the rules do not hold",
         [](GameHarness& g) {
             const int id = RecordAt(g, 1, 5).id;
             EditRules([id](std::vector<Rules::Brick>& b) { std::erase_if(b, [id](auto& x) { return x.id == id; }); });
             Systems::Grid().SetEmptyGrid(RecordAt(g, 1, 5));
         },
         "is no brick of the rules"},
        {"a score the rules did not give", [](GameHarness&) { Components::Player().score = 12; },
         "the player's score 12 and combo 0 are not the rules' 0 and 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness game{GameHarness::Options{5, false, {}}};
        ASSERT_TRUE(game.BuildBoard(TwoRows()));
        ASSERT_TRUE(InvariantCheck::CheckBoard(false).empty()) << InvariantCheck::CheckBoard(false)[0];
        c.breakIt(game);
        const std::vector<std::string> faults = InvariantCheck::CheckBoard(false);
        ASSERT_FALSE(faults.empty());
        std::string all;
        for (const std::string& f : faults) {
            all += f + "; ";
        }
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
}

TEST(InvariantCheck, AFallingScoreAndAnObjectLostOutOfItsPoolAreReportedAtTheNextRest) {
    GameHarness game{GameHarness::Options{5, false, {}}};
    ASSERT_TRUE(game.BuildBoard(TwoRows()));
    InvariantCheck& check = game.Engine().GetEngine().System<InvariantCheck>();
    check.Enable();
    game.Step(2);
    ASSERT_EQ(check.Violations(), 0) << check.FirstViolation();
    std::set<int> templates;
    EXPECT_EQ(InvariantCheck::PoolsBeyondBoard(templates), 0);

    BoardState::Of().SetScore(50, 0);
    game.Step();
    BoardState::Of().SetScore(20, 0);
    game.Step();
    EXPECT_EQ(check.Violations(), 1);
    EXPECT_NE(check.FirstViolation().find("the score fell from 50 to 20"), std::string::npos);

    // A brick object taken out of its pool and never recycled, as a forgotten path would leave it.
    PrefabHelper::Clone(Controllers::Get<PrefabsData>()->GetPrefabBySize(0));
    EXPECT_EQ(InvariantCheck::PoolsBeyondBoard(templates), 1);
    ASSERT_TRUE(game.MoveBrick(0, 4, 5));
    ASSERT_TRUE(game.RunUntilRest());
    game.Step();
    EXPECT_EQ(check.Violations(), 2) << check.FirstViolation();
}

} // namespace
} // namespace KeloPuzzle
