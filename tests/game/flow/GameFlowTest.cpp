// A whole game through the real input path and the game's life cycle: picks and drags, the end of a
// game with and without the continue offer, restarts, the analytics of a finished game, and the
// saved game across a pause and a relaunch.
#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include <climits>
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/ComponentMap.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/core/RandomHelper.h"
#include "game/flow/GamePlayController.h"
#include "game/persistence/SaveGameData.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/rules/BrickPalette.h"
#include "game/services/AdOverlay.h"
#include "game/services/ServicesManager.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using testing::BrickSpec;
using testing::GameHarness;
namespace Rec = KeloPuzzle::Component;

/// A rewarded video that is always ready; the test decides whether it was watched.
class FakeAds final : public IAdRequests {
public:
    bool watched = true;
    int rewards = 0;
    std::vector<std::string> interstitials;
    bool IsRewardLoaded() override { return true; }
    void ShowReward(std::function<void()> complete, std::function<void()> skip) override {
        ++rewards;
        (watched ? complete : skip)();
    }
    void ShowFullAds(bool, std::function<void()>, const std::string& eventName) override {
        interstitials.push_back(eventName);
    }
    bool IsContinueAdsEnabled() override { return true; }
    bool IsHomeAdsEnabled() override { return false; }
};

/// Records the analytics events as "name" or "name param=value".
class RecordedEvents final : public IAnalyticsLog {
public:
    std::vector<std::string> events;
    void LogEvent(const std::string& n) override { events.push_back(n); }
    void LogEvent(const std::string& n, const std::string& p, const std::string& v) override {
        events.push_back(n + " " + p + "=" + v);
    }
    void LogEvent(const std::string& n, const std::string& p, int v) override {
        events.push_back(n + " " + p + "=" + std::to_string(v));
    }
    void LogEvent(const std::string& n, const std::string& p, float v) override {
        events.push_back(n + " " + p + "=" + std::to_string(int(v)));
    }
};

GameHarness::Options OwnBoard() {
    return GameHarness::Options{5, false, {}};
}

int Plays(GameHarness& game, SoundList sound) {
    auto& backend =
        static_cast<engine::SilentAudioBackend&>(game.Engine().GetEngine().System<engine::AudioSystem>().Backend());
    const std::string& name = Controllers::Get<SoundController>()->m_AudioClipsNormal[size_t(sound)]->Name();
    int n = 0;
    for (const auto& p : backend.Played()) {
        n += p.Clip == name ? 1 : 0;
    }
    return n;
}

/// A tower in column 0 from row 0 to `top`, and a brick at row 0 column 3 to move.
std::vector<BrickSpec> Tower(int top) {
    std::vector<BrickSpec> bricks;
    for (int r = 0; r <= top; ++r) {
        bricks.push_back({0, 0, r, 1});
    }
    bricks.push_back({0, 3, 0, 2});
    return bricks;
}

/// A tower up to the row under the top, settled and played `seconds` on: the game over that offers
/// the continue. False when the board could not be laid.
bool TowerToTheTop(GameHarness& game, float seconds) {
    if (!game.BuildBoard(Tower(Components::Board().boardHeight - 1))) {
        return false;
    }
    game.Settle(false);
    game.StepSeconds(seconds);
    return true;
}

void RaiseEvent(EventObject* EventsList::*which) {
    Controllers::Get<EventController>()->RaiseEvent(Controllers::Get<EventsList>()->*which, EventParam(nullptr));
}

/// Presses and releases the pointer on an interface object where a player would.
void Click(GameHarness& game, const engine::GameObject& button) {
    const engine::Vec3 at = button.GetTransform().Position();
    game.PressAt({at.x, at.y});
    game.Step();
    game.ReleaseAt({at.x, at.y});
    game.Step();
}

/// The child of `root` with this name, at any depth, or null.
engine::GameObject* Child(engine::GameObject& root, const std::string& name) {
    engine::Transform& t = root.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& c = t.GetChild(i)->Object();
        if (c.Name() == name) {
            return &c;
        }
        if (engine::GameObject* found = Child(c, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST(GameFlowInput, PicksOnlyIdleBoardBricksAndDragsWithinTheLimits) {
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {1, 5, 0, 2}, {0, 0, 0, 3}, {2, 3, -1, 4}}));
    const Rec::GamePlay& play = Components::GamePlay();
    // A preview-row brick and the background pick nothing.
    game.PressAt(Systems::Grid().GetGridPos(0, 4, 0) - engine::Vec2{0.0f, 1.2f});
    game.Step();
    EXPECT_EQ(play.gamePlayStage, Rec::GamePlayStage::NONE);
    game.ReleaseAt({0.0f, 0.0f});
    game.Step();
    // Dragging far to the right stops at the neighbour: columns 1..4 are the brick's limits.
    const engine::Vec2 from = game.BrickCenter(0, 2);
    BoardState::Of().SetScore(Components::Player().score, 7);
    game.PressAt(from);
    game.Step();
    ASSERT_EQ(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    EXPECT_EQ(play.colMin, 1);
    EXPECT_EQ(play.colMax, 4);
    game.MoveTo(from + engine::Vec2{20.0f, 0.0f});
    game.Step(1, 0.05f);
    EXPECT_FLOAT_EQ(play.brickDraging->transform->Position().x, play.posXMax);
    EXPECT_EQ(play.colStartOld, 4);
    game.ReleaseAt(from + engine::Vec2{20.0f, 0.0f});
    game.Step();
    EXPECT_EQ(play.gamePlayStage, Rec::GamePlayStage::CALCULATOR);
    EXPECT_EQ(Components::Player().combo, 0) << "the move resets the combo";
    // A press while the board settles picks nothing.
    game.PressAt(game.BrickCenter(0, 5));
    game.Step();
    EXPECT_NE(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    game.ReleaseAt({0.0f, 0.0f});
    ASSERT_TRUE(game.RunUntilRest());
    // The dragged brick went to column 4; the push after the move lifted it to row 1.
    const Rec::Brick* moved = game.BrickAt(1, 4);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->colStart, 4);
    EXPECT_EQ(moved->color, 1);
}

TEST(GameFlowInput, ADropOnItsOwnColumnPushesNoRowButStillResetsTheCombo) {
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
    BoardState::Of().SetScore(Components::Player().score, 3);
    ASSERT_TRUE(game.MoveBrick(0, 2, 2));
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::Player().combo, 0);
    EXPECT_EQ(game.Row(-1).size(), 1u) << "no push";
    // Releasing without a pick plays nothing.
    const int moves = Plays(game, SoundList::MOVESUCCESS);
    game.ReleaseAt({0.0f, 0.0f});
    game.Step();
    EXPECT_EQ(Plays(game, SoundList::MOVESUCCESS), moves);
}

void Key(GameHarness& game, engine::Input::Key key) {
    engine::Input::FeedKeyDown(key);
    game.Step();
    engine::Input::FeedKeyUp(key);
    game.Step();
}

TEST(GameFlowKeyboard, ArrowsWalkTheBricksAndSpaceArrowsSpaceMakesTheMove) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    // Row 0: a one-cell brick at 0, a two-cell brick at 3; row 1: a brick at 6.
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 1}, {1, 3, 0, 2}, {0, 6, 1, 3}, {2, 3, -1, 4}}));
    GamePlayController& flow = *Controllers::Get<GamePlayController>();
    const Rec::GamePlay& play = Components::GamePlay();
    EXPECT_EQ(flow.KeyCursorRow(), -1) << "no cursor before the first key";
    Key(game, K::Right);
    EXPECT_EQ(flow.KeyCursorRow(), 0);
    ASSERT_NE(flow.m_KeyCursor, nullptr);
    EXPECT_TRUE(flow.m_KeyCursor->Object().ActiveSelf());
    // Right skips the gap to the next brick; Up lands on the nearest brick of row 1.
    Key(game, K::Right);
    EXPECT_EQ(flow.KeyCursorCol(), 3);
    Key(game, K::Up);
    EXPECT_EQ(flow.KeyCursorRow(), 1);
    EXPECT_EQ(flow.KeyCursorCol(), 6);
    Key(game, K::Down);
    Key(game, K::Left);
    ASSERT_EQ(flow.KeyCursorRow(), 0);
    // Pick the two-cell brick at 3..4 and slide it; its limits stop it at column 1.
    Key(game, K::Right);
    Key(game, K::Space);
    ASSERT_EQ(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    EXPECT_EQ(play.brickDraging->colStart, 3);
    for (int i = 0; i < 4; ++i) {
        Key(game, K::Left);
    }
    EXPECT_EQ(play.colStartOld, 1);
    Key(game, K::Enter);
    EXPECT_NE(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    ASSERT_TRUE(game.RunUntilRest());
    // The two-cell brick (colour 2) now starts at column 1, whatever rows came in below it.
    const std::vector<BrickSpec> bricks = game.Bricks();
    const auto moved = std::find_if(bricks.begin(), bricks.end(),
                                    [](const BrickSpec& b) { return b.size == 1 && b.colStart == 1 && b.color == 2; });
    ASSERT_NE(moved, bricks.end());
    // The cursor comes back on the dropped brick where the board left it.
    game.Step();
    EXPECT_EQ(flow.KeyCursorRow(), moved->row);
    EXPECT_EQ(flow.KeyCursorCol(), 1);
    EXPECT_TRUE(flow.m_KeyCursor->Object().ActiveSelf());
}

TEST(GameFlowKeyboard, LeftAndRightStepOneBrickAtATimeAndStopAtTheEndsOfTheRow) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    // Row 0: bricks at 0, 2..3 and 6, with gaps between; row 1: one brick at 3.
    ASSERT_TRUE(game.BuildBoard({{0, 0, 0, 1}, {1, 2, 0, 2}, {0, 6, 0, 3}, {0, 3, 1, 4}, {2, 3, -1, 4}}));
    GamePlayController& flow = *Controllers::Get<GamePlayController>();
    Key(game, K::Right); // shows the cursor on the bottom row's first brick
    ASSERT_EQ(flow.KeyCursorCol(), 0);
    const struct {
        K key;
        int col;
    } walk[] = {{K::Right, 2}, {K::Right, 6}, {K::Right, 6}, {K::Left, 2}, {K::Left, 0}, {K::Left, 0}};
    for (const auto& [key, col] : walk) {
        Key(game, key);
        EXPECT_EQ(flow.KeyCursorRow(), 0) << "Left and Right stay on the row";
        EXPECT_EQ(flow.KeyCursorCol(), col);
    }
}

TEST(GameFlowKeyboard, EscapePutsTheHeldBrickBackAndPushesNothing) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
    const Rec::GamePlay& play = Components::GamePlay();
    Key(game, K::Space); // shows the cursor on the bottom row
    Key(game, K::Space); // picks
    ASSERT_EQ(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    Key(game, K::Right);
    Key(game, K::Right);
    EXPECT_EQ(play.colStartOld, 4);
    Key(game, K::Escape);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{0, 2, 0, 1}}));
    EXPECT_EQ(game.Row(-1).size(), 1u) << "a brick put back is no move";
}

TEST(GameFlowKeyboard, EscapePutsABrickHeldWithThePointerBackAndOpensNoStrip) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
    const Rec::GamePlay& play = Components::GamePlay();
    const UIController& ui = *Controllers::Get<UIController>();
    const engine::Vec2 from = game.BrickCenter(0, 2);
    game.PressAt(from);
    game.Step();
    game.MoveTo(from + engine::Vec2{2.5f, 0.0f});
    game.Step(1, 0.05f);
    ASSERT_EQ(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    Key(game, K::Escape);
    EXPECT_NE(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    game.ReleaseAt(from + engine::Vec2{2.5f, 0.0f});
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{0, 2, 0, 1}}));
    EXPECT_EQ(game.Row(-1).size(), 1u) << "a brick put back is no move";
    EXPECT_FALSE(ui.IsShowSetting()) << "the Esc that puts a brick back does nothing else";
}

TEST(GameFlowKeyboard, TheCursorStaysOnRowsWithBricksAndFollowsItsBrickThroughAPushAndAClear) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    // Row 0: cols 0-3 and 5-7 (col 4 open); row 1: a brick at 6; row 2: a brick at 6.
    ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 1}, {2, 5, 0, 2}, {0, 6, 1, 3}, {0, 6, 2, 4}, {2, 3, -1, 4}}));
    GamePlayController& flow = *Controllers::Get<GamePlayController>();
    const engine::GameObject& cursor = flow.m_KeyCursor->Object();
    // The cursor shows right over a brick: the one it names at rest, and mid-move the one it was
    // on when the frame began (a brick the board takes this frame, it leaves the next).
    auto onABrick = [&](bool named) {
        ComponentMap<Rec::Brick>& map = Components::MapBrick();
        const engine::Vec3 at = cursor.GetTransform().Position();
        for (int id : *map.GetArrayObjID()) {
            const Rec::Brick& b = map.Get(id);
            const bool same = b.row == flow.KeyCursorRow() && b.colStart == flow.KeyCursorCol();
            if ((same || !named) && at.x == b.transform->Position().x && at.y == b.transform->Position().y) {
                return cursor.ActiveSelf();
            }
        }
        return false;
    };
    auto onItsBrick = [&] { return onABrick(true); };
    Key(game, K::Up); // shows the cursor on the bottom row's first brick
    EXPECT_EQ(flow.KeyCursorRow(), 0);
    EXPECT_EQ(flow.KeyCursorCol(), 0);
    // Up stops on the top brick of the stack, never on the empty rows above it.
    for (int i = 0; i < 5; ++i) {
        Key(game, K::Up);
    }
    EXPECT_EQ(flow.KeyCursorRow(), 2);
    EXPECT_EQ(flow.KeyCursorCol(), 6);
    EXPECT_TRUE(onItsBrick());
    for (int i = 0; i < 4; ++i) {
        Key(game, K::Down);
    }
    EXPECT_EQ(flow.KeyCursorRow(), 0);
    EXPECT_EQ(flow.KeyCursorCol(), 5) << "down lands on the brick under the middle of the last";
    // The top brick into the gap with the keys: it falls, row 0 clears with it, the stack falls
    // and a row comes in; the cursor stays on a brick all the way.
    for (int i = 0; i < 2; ++i) {
        Key(game, K::Up);
    }
    ASSERT_EQ(flow.KeyCursorRow(), 2);
    Key(game, K::Space);
    Key(game, K::Left);
    Key(game, K::Left);
    Key(game, K::Enter);
    ASSERT_NE(Components::GamePlay().gamePlayStage, Rec::GamePlayStage::DRAGING);
    for (int f = 0; f < 600 && !game.IsAtRest(); ++f) {
        game.Step();
        ASSERT_TRUE(onABrick(false)) << "frame " << f;
    }
    ASSERT_TRUE(game.IsAtRest());
    EXPECT_GT(Components::Player().score, 0) << "the row cleared";
    // The cursor's brick went with the row: it stands on the brick nearest to where it was.
    EXPECT_TRUE(onItsBrick());
}

TEST(GameFlowCover, AnAdAPanelOrTheOpenStripOverTheBoardTakesEveryDragAndKey) {
    using K = engine::Input::Key;
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
    const Rec::GamePlay& play = Components::GamePlay();
    AdOverlay& ad = *AdOverlay::Current();
    UIController& ui = *Controllers::Get<UIController>();
    struct Cover {
        const char* name;
        std::function<void()> show;
    };
    const Cover covers[] = {
        {"interstitial", [&] { ad.ShowInterstitial(30.0f, nullptr); }},
        {"rewarded video", [&] { ad.ShowRewarded(30.0f, nullptr, nullptr); }},
        {"continue panel",
         [&] {
             ui.panelContinue->SetActive(true);
             ui.ShowShadow();
         }},
        {"settings strip", [&] { Click(game, ui.m_BtnPauseImg->Object()); }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        const int steps = play.playStep;
        c.show();
        game.StepSeconds(0.5f);
        // The brick at the bottom shows beside the ad's card; a drag on it and the keys move nothing.
        game.DragBrick(0, 2, 3.0f);
        Key(game, K::Space);
        Key(game, K::Space);
        Key(game, K::Right);
        Key(game, K::Enter);
        game.StepSeconds(0.5f);
        EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{0, 2, 0, 1}}));
        EXPECT_EQ(play.playStep, steps) << "no move";
        EXPECT_EQ(game.Row(-1).size(), 1u) << "no row came in";
        EXPECT_NE(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
        ui.panelContinue->SetActive(false);
        ui.HideShadow();
        ad.ShowInterstitial(0.0f, nullptr); // the close button at once: closed with a key
        game.Step();
        Key(game, K::Escape);
        ASSERT_FALSE(ad.IsShowing());
        game.StepSeconds(3.5f); // the strip has closed by itself
        ASSERT_FALSE(ui.IsShowSetting());
    }
    // A brick held when an ad comes goes back, and its release under the ad is no move.
    const engine::Vec2 from = game.BrickCenter(0, 2);
    game.PressAt(from);
    game.Step();
    game.MoveTo(from + engine::Vec2{2.5f, 0.0f});
    game.Step(1, 0.05f);
    ASSERT_EQ(play.gamePlayStage, Rec::GamePlayStage::DRAGING);
    ad.ShowInterstitial(5.0f, nullptr);
    game.Step();
    game.ReleaseAt(from + engine::Vec2{2.5f, 0.0f});
    game.StepSeconds(1.0f);
    EXPECT_EQ(game.Row(0), (std::vector<BrickSpec>{{0, 2, 0, 1}}));
    EXPECT_EQ(game.Row(-1).size(), 1u);
    game.StepSeconds(4.5f);
    ASSERT_TRUE(ad.CloseButtonShown());
    Key(game, K::Escape);
    ASSERT_FALSE(ad.IsShowing());
    // With the cursor on a brick, the Enter that closes an ad picks nothing under it.
    Key(game, K::Up);
    ASSERT_EQ(Controllers::Get<GamePlayController>()->KeyCursorRow(), 0);
    ad.ShowInterstitial(0.0f, nullptr);
    game.Step();
    Key(game, K::Enter);
    EXPECT_FALSE(ad.IsShowing());
    EXPECT_EQ(play.gamePlayStage, Rec::GamePlayStage::NONE);
    // With nothing over it, the same drag moves the brick.
    game.DragBrick(0, 2, 3.0f);
    ASSERT_TRUE(game.RunUntilRest());
    const Rec::Brick* moved = game.BrickAt(1, 5);
    ASSERT_NE(moved, nullptr) << "moved to column 5, then pushed up a row";
    EXPECT_EQ(moved->color, 1);
}

TEST(GameFlowInput, FramesOfAStillHoldPassOnlyInTheOpenAndLeaveTheBrickWhereSteppingDoes) {
    constexpr float kDt = 1.0f / 60.0f;
    struct Hold {
        std::vector<std::string> places; ///< the brick's x, as bits, and column after each frame
        int64_t passed = 0;
    };
    // Press, one slide, then six frames with the pointer still (run, or passed where they may be),
    // `during` done before the first; then the release and the rest.
    auto hold = [](bool pass, const std::function<void(GameHarness&)>& during) {
        GameHarness game{OwnBoard()};
        engine::Engine& engine = game.Engine().GetEngine();
        engine.SetRenderingEnabled(false);
        EXPECT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
        game.StepSeconds(10.0f); // the opening's notice and the hint's search are over
        const Rec::GamePlay& play = Components::GamePlay();
        const engine::Vec2 from = game.BrickCenter(0, 2);
        game.PressAt(from);
        game.Step();
        game.MoveTo(from + engine::Vec2{2.6f, 0.0f});
        game.Step();
        during(game);
        Hold out;
        for (int i = 0; i < 6; ++i) {
            const int64_t passed = pass ? engine.PassQuietFrames(kDt, 1) : 0;
            if (passed == 0) {
                game.Step();
            }
            out.passed += passed;
            const Rec::Brick* held = play.brickDraging;
            out.places.push_back(held != nullptr
                                     ? std::to_string(std::bit_cast<uint32_t>(held->transform->Position().x)) +
                                           " over " + std::to_string(play.colStartOld)
                                     : "not held");
        }
        game.ReleaseAt(from + engine::Vec2{2.6f, 0.0f});
        EXPECT_TRUE(game.RunUntilRest());
        out.places.push_back(game.GridText());
        return out;
    };
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> during;
        bool passes;
    };
    const Case cases[] = {
        {"in the open", [](GameHarness&) {}, true},
        {"a panel comes over the board",
         [](GameHarness&) {
             UIController& ui = *Controllers::Get<UIController>();
             ui.panelContinue->SetActive(true);
             ui.ShowShadow();
         },
         false},
        {"a tween moves the held brick",
         [](GameHarness&) {
             engine::Transform& t = *Components::GamePlay().brickDraging->transform;
             engine::Tweens::MoveY(t, t.Position().y + 0.5f, 0.5f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Hold stepped = hold(false, c.during);
        const Hold jumped = hold(true, c.during);
        EXPECT_EQ(jumped.places, stepped.places);
        EXPECT_EQ(jumped.passed, c.passes ? 6 : 0);
    }
}

TEST(GameFlowBoard, AnElectroBrickInAFullRowPlaysTheLightningOnce) {
    GameHarness game{OwnBoard()};
    // Row 0 misses column 7; two electro bricks in it, and one above.
    ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 5}, {1, 2, 0, 5}, {2, 4, 0, 1}, {0, 1, 1, 5}, {0, 7, 1, 2}}));
    // The brick at (1,7) stands over the gap: the settle pass drops it in and fills row 0.
    game.Settle(false);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Plays(game, SoundList::LIGHTING), 1);
}

TEST(GameFlowBoard, AClearAboveTheBestRaisesAndStoresItAtOnceAndOneBelowLeavesIt) {
    struct Case {
        int best;
        bool isRaised;
    };
    for (const Case c : {Case{0, true}, Case{1000000, false}}) {
        GameHarness game{OwnBoard()};
        Components::Player().bestScore = c.best;
        // Row 0 misses column 7; the brick above it drops in and fills the row.
        ASSERT_TRUE(game.BuildBoard({{3, 0, 0, 1}, {2, 4, 0, 2}, {0, 7, 1, 3}}));
        game.Settle(false);
        ASSERT_TRUE(game.RunUntilRest());
        const Rec::Player& player = Components::Player();
        ASSERT_GT(player.score, 0);
        ASSERT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
        const int stored = ServicesManager::DataSecure()->GetInt(Controllers::Get<StringData>()->keyHighScore, -1);
        EXPECT_EQ(player.bestScore, c.isRaised ? player.score : c.best) << "best " << c.best;
        EXPECT_EQ(stored, c.isRaised ? player.score : -1) << "best " << c.best;
    }
}

TEST(GameFlowEnd, TheTopRowAtRestEndsTheGameWithoutAPushAndDeletesTheSave) {
    GameHarness game{OwnBoard()};
    RecordedEvents log;
    Controllers::Add<IAnalyticsLog>(&log);
    const int height = Components::Board().boardHeight;
    ASSERT_TRUE(game.BuildBoard(Tower(height - 1)));
    const StringData& keys = *Controllers::Get<StringData>();
    ServicesManager::DataNormal()->SetInt(keys.keyNumberPlay, 4);
    game.Settle(false);
    game.RunUntilRest();
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
    EXPECT_EQ(game.Row(-1).size(), 0u) << "no row was pushed";
    EXPECT_FALSE(ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame).has_value());
    // Pausing on the game-over screen writes nothing either.
    game.Engine().GetEngine().NotifyPause(true);
    EXPECT_FALSE(ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame).has_value());
    // The fifth finished game: its three events, then the milestone.
    ASSERT_GE(log.events.size(), 4u);
    EXPECT_EQ(log.events[0], "game_scene_play number_play=5");
    EXPECT_EQ(log.events[1].rfind("game_scene_time duration=", 0), 0u);
    EXPECT_EQ(log.events[2], "game_over score=0");
    EXPECT_EQ(log.events[3], "game_scence_play_05");
    EXPECT_EQ(ServicesManager::DataNormal()->GetInt(keys.keyNumberPlay, 0), 5);
    Controllers::Add<IAnalyticsLog>(nullptr);
}

TEST(GameFlowEnd, TheGameOverBlowsEveryCellUpInItsOwnGreyAndNoBrickColour) {
    GameHarness game{OwnBoard()};
    const int height = Components::Board().boardHeight;
    ASSERT_TRUE(game.BuildBoard(Tower(height - 1)));
    game.Settle(false);
    for (int f = 0; f < 600 && Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER; ++f) {
        game.Step();
    }
    ASSERT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
    // The grey sweep (about 1.3 s), then row by row from the top, 0.125 s apart; each blow-up
    // lasts 3 s, longer than the rows take.
    game.StepSeconds(1.3f + 0.125f * float(height) + 0.1f);
    const std::vector<engine::GameObject*>& explosions = Controllers::Get<PrefabsData>()->expBrick;
    ASSERT_EQ(explosions.size(), size_t(BrickPalette::kGameOverExplosion + 1));
    EXPECT_EQ(explosions.back()->Name(), "ExplosionGameOver");
    for (size_t i = 0; i < explosions.size(); ++i) {
        const int expected = explosions[i] == explosions.back() ? height + 1 : 0;
        EXPECT_EQ(engine::ObjectPool::Get().SpawnedCount(*explosions[i]), expected) << explosions[i]->Name();
    }
}

TEST(GameFlowEnd, TheSixthGameLogsNoMilestoneAndASixtyOneSecondSceneReportsTwoMinutes) {
    GameHarness game{OwnBoard()};
    // The scene's clock, held still from here on.
    int64_t now = engine::Application::UtcNowTicks();
    engine::Application::SetUtcClock([&now] { return now; });
    RecordedEvents log;
    Controllers::Add<IAnalyticsLog>(&log);
    ServicesManager::DataNormal()->SetInt(Controllers::Get<StringData>()->keyNumberPlay, 5);
    now += 61LL * 10000000LL;
    ASSERT_TRUE(game.BuildBoard(Tower(Components::Board().boardHeight - 1)));
    game.Settle(false);
    game.RunUntilRest();
    EXPECT_EQ(log.events, (std::vector<std::string>{"game_scene_play number_play=6", "game_scene_time duration=2",
                                                    "game_over score=0"}));
    Controllers::Add<IAnalyticsLog>(nullptr);
    engine::Application::SetUtcClock(nullptr);
}

TEST(GameFlowContinue, TheCountdownTicksFromFiveToZeroAndItsExpiryEndsTheGame) {
    GameHarness game{OwnBoard()};
    FakeAds ads;
    Controllers::Add<IAdRequests>(&ads);
    auto& flow = *Controllers::Get<GamePlayController>();
    ASSERT_TRUE(TowerToTheTop(game, 2.0f));
    ASSERT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
    ASSERT_NE(flow.m_PanelContinue, nullptr);
    EXPECT_TRUE(flow.m_PanelContinue->ActiveSelf());
    EXPECT_EQ(Components::Player().countContinue, 1);
    game.StepSeconds(6.0f);
    // 5 on show, then 4, 3, 2, 1 and 0: six ticks.
    EXPECT_EQ(Plays(game, SoundList::COUNTING), 6);
    EXPECT_FALSE(flow.m_PanelContinue->ActiveSelf());
    EXPECT_EQ(Plays(game, SoundList::GAMEOVER), 1);
    // A decline arriving now is the same game over, not a second one.
    RaiseEvent(&EventsList::BUTTON_NO_CONTINUE);
    game.StepSeconds(1.0f);
    EXPECT_EQ(Plays(game, SoundList::GAMEOVER), 1);
    Controllers::Add<IAdRequests>(nullptr);
}

/// Draws the first of what is left every time: a continue then takes rows 0, 1, 2, 3 and 4.
class FirstDraw final : public Rules::IRandom {
public:
    int Range(int minInclusive, int) override { return minInclusive; }
    float Range(float minInclusive, float) override { return minInclusive; }
};

TEST(GameFlowContinue, AWatchedVideoClearsFiveDistinctRowsAndPlayGoesOn) {
    GameHarness game{OwnBoard()};
    FakeAds ads;
    Controllers::Add<IAdRequests>(&ads);
    const int height = Components::Board().boardHeight;
    ASSERT_TRUE(game.BuildBoard(Tower(height - 1)));
    game.Settle(false);
    game.StepSeconds(1.0f);
    FirstDraw first;
    RandomHelper::SetSource(&first);
    RaiseEvent(&EventsList::BUTTON_CONTINUE);
    game.Step(2);
    RandomHelper::SetSource(nullptr);
    EXPECT_EQ(ads.rewards, 1);
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
    game.RunUntilRest(30.0f);
    // Five rows went; the tower fell and the board was topped up with new rows.
    int towerBricks = 0;
    for (const BrickSpec& b : game.Bricks()) {
        towerBricks += (b.colStart == 0 && b.color == 1) ? 1 : 0;
    }
    EXPECT_EQ(towerBricks, height - 5);
    EXPECT_GT(Components::Player().score, 0);
    EXPECT_EQ(Controllers::Get<UIController>()->m_TextScoreHeader->Text, std::to_string(Components::Player().score));
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
    Controllers::Add<IAdRequests>(nullptr);
}

TEST(GameFlowContinue, ADeclineEndsTheGameOnceItsPanelHasSlidAway) {
    GameHarness game{OwnBoard()};
    FakeAds ads;
    Controllers::Add<IAdRequests>(&ads);
    auto& flow = *Controllers::Get<GamePlayController>();
    ASSERT_TRUE(TowerToTheTop(game, 1.0f));
    ASSERT_TRUE(flow.m_PanelContinue->ActiveSelf());
    RaiseEvent(&EventsList::BUTTON_NO_CONTINUE);
    EXPECT_EQ(Plays(game, SoundList::GAMEOVER), 0) << "the panel slides away first";
    // Well before the countdown would have run out.
    game.StepSeconds(1.0f);
    EXPECT_FALSE(flow.m_PanelContinue->ActiveSelf());
    EXPECT_EQ(Plays(game, SoundList::GAMEOVER), 1);
    EXPECT_EQ(ads.rewards, 0);
    Controllers::Add<IAdRequests>(nullptr);
}

TEST(GameFlowContinue, ASkippedVideoEndsTheGame) {
    GameHarness game{OwnBoard()};
    FakeAds ads;
    ads.watched = false;
    Controllers::Add<IAdRequests>(&ads);
    ASSERT_TRUE(TowerToTheTop(game, 1.0f));
    RaiseEvent(&EventsList::BUTTON_CONTINUE);
    game.StepSeconds(4.0f);
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
    EXPECT_EQ(Plays(game, SoundList::GAMEOVER), 1);
    Controllers::Add<IAdRequests>(nullptr);
}

TEST(GameFlowRestart, AHeaderReplayWhileSettlingDoesNothingAndAtRestStartsANewGame) {
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {0, 6, 0, 2}, {2, 3, -1, 4}}));
    BoardState::Of().SetScore(40, 0);
    ASSERT_TRUE(game.MoveBrick(0, 2, 4));
    RaiseEvent(&EventsList::REPLAY_ON_HEADER);
    EXPECT_NE(Components::GamePlay().gameStage, Rec::GameStage::GAME_INIT);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::Player().score, 40);
    RaiseEvent(&EventsList::REPLAY_ON_HEADER);
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_INIT);
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::Player().score, 0);
    EXPECT_EQ(game.Row(0).size() + game.Row(1).size() > 0, true) << "a new opening board";
    EXPECT_EQ(Plays(game, SoundList::RESTART), 1);
}

/// Every brick on the board shows and none is marked to go.
bool AllBricksShow() {
    ComponentMap<Rec::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        const Rec::Brick& b = map.Get(id);
        if (b.row >= 0 && (b.isDestroy || b.transform == nullptr || !b.transform->Object().ActiveInHierarchy())) {
            return false;
        }
    }
    return true;
}

TEST(GameFlowRestart, TheHeaderReplayIsRefusedWhileAGameEndsAndTheNextGameKeepsItsBricks) {
    GameHarness game{OwnBoard()};
    UIController& ui = *Controllers::Get<UIController>();
    const Rec::GamePlay& play = Components::GamePlay();
    ASSERT_TRUE(game.BuildBoard(Tower(Components::Board().boardHeight - 1)));
    Click(game, ui.m_BtnPauseImg->Object());
    game.StepSeconds(0.4f);
    ASSERT_TRUE(ui.IsShowSetting());
    game.Settle(false); // the stack stands at the top: the game ends, and the strip folds away
    game.StepSeconds(0.1f);
    ASSERT_EQ(play.gameStage, Rec::GameStage::GAME_OVER);
    Click(game, ui.m_BtnReplay->Object()); // caught before it is gone
    game.Step();
    EXPECT_EQ(play.gameStage, Rec::GameStage::GAME_OVER) << "no new game under the game-over sequence";
    EXPECT_EQ(Plays(game, SoundList::RESTART), 0);
    // The end runs to its panel; the panel's replay starts a game that nothing of the old one touches.
    game.StepSeconds(4.0f);
    ASSERT_TRUE(ui.panelGameOver->ActiveSelf());
    engine::GameObject* replay = Child(*ui.panelGameOver, "BtnReplay");
    ASSERT_NE(replay, nullptr);
    Click(game, *replay);
    game.StepSeconds(1.0f);
    ASSERT_TRUE(game.RunUntilRest());
    ASSERT_EQ(play.gameStage, Rec::GameStage::GAME_PLAYING);
    const std::vector<BrickSpec> opening = game.Bricks();
    ASSERT_FALSE(opening.empty());
    game.StepSeconds(5.0f);
    EXPECT_EQ(game.Bricks(), opening);
    EXPECT_TRUE(AllBricksShow());
    EXPECT_FALSE(ui.panelGameOver->ActiveSelf());
    EXPECT_EQ(play.gameStage, Rec::GameStage::GAME_PLAYING);
}

TEST(GameFlowRestart, ANewGameStopsTheLastGamesEndWhereverItWas) {
    GameHarness game{OwnBoard()};
    UIController& ui = *Controllers::Get<UIController>();
    ASSERT_TRUE(TowerToTheTop(game, 0.6f)); // the game-over sequence greys the board out
    ASSERT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
    // No button offers this now; the replay event is what every restart goes through.
    RaiseEvent(&EventsList::REPLAY_IN_HIGHSCORE);
    game.StepSeconds(0.5f);
    const std::vector<BrickSpec> opening = game.Bricks();
    ASSERT_FALSE(opening.empty());
    game.StepSeconds(5.0f);
    EXPECT_EQ(game.Bricks(), opening);
    EXPECT_TRUE(AllBricksShow());
    EXPECT_FALSE(ui.panelGameOver->ActiveSelf());
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
    const engine::Transform* bricks = Controllers::Get<IBrickSpawner>()->BoardBrick();
    EXPECT_EQ(bricks->LocalPosition(), engine::Vec3{}) << "the board is back from its shake";
}

TEST(GameFlowRestart, AReplayWhileTheFinalScoreCountsUpLeavesNothingRunning) {
    GameHarness game{OwnBoard()};
    UIController& ui = *Controllers::Get<UIController>();
    ASSERT_TRUE(game.BuildBoard(Tower(Components::Board().boardHeight - 1)));
    BoardState::Of().SetScore(900, 0); // a count-up long enough to be cut
    Components::Player().bestScore = Components::Player().oldBestScore = 5000;
    game.Settle(false);
    for (int f = 0; f < 600 && !ui.panelGameOver->ActiveSelf(); ++f) {
        game.Step();
    }
    ASSERT_TRUE(ui.panelGameOver->ActiveSelf());
    game.StepSeconds(0.4f);
    engine::GameObject* replay = Child(*ui.panelGameOver, "BtnReplay");
    ASSERT_NE(replay, nullptr);
    Click(game, *replay);
    EXPECT_TRUE(game.RunUntilRest()) << "a routine of the last game still waits";
    EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
}

TEST(GameFlowRestart, AButtonPressedJustBeforeARestartStillAnswers) {
    GameHarness game{OwnBoard()};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {2, 3, -1, 4}}));
    UIController& ui = *Controllers::Get<UIController>();
    const SoundController& sound = *Controllers::Get<SoundController>();
    Click(game, ui.m_BtnPauseImg->Object());
    game.StepSeconds(0.4f);
    const bool muted = sound.IsMute();
    Click(game, ui.m_BtnSound->Object());
    ASSERT_NE(sound.IsMute(), muted);
    BoardState::Of().SetScore(40, 0);
    Click(game, ui.m_BtnReplay->Object()); // two frames later, inside the mute button's pulse
    ASSERT_TRUE(game.RunUntilRest());
    ASSERT_EQ(Components::Player().score, 0) << "a new game";
    EXPECT_FLOAT_EQ(ui.m_BtnSound->GetTransform().LocalScale().x, 1.0f) << "its cut pulse left it at full size";
    game.StepSeconds(3.0f); // the strip folds itself away
    ASSERT_FALSE(ui.IsShowSetting());
    Click(game, ui.m_BtnPauseImg->Object());
    game.StepSeconds(0.4f);
    Click(game, ui.m_BtnSound->Object());
    EXPECT_EQ(sound.IsMute(), muted) << "the mute button answers again";
    game.StepSeconds(0.3f);
    BoardState::Of().SetScore(40, 0);
    Click(game, ui.m_BtnReplay->Object());
    EXPECT_EQ(Components::Player().score, 0) << "and so does the replay button";
}

class SavedGame : public ::testing::Test {
protected:
    static SaveGameData Saved() {
        const StringData& keys = *Controllers::Get<StringData>();
        return ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame).value_or(SaveGameData{});
    }
    static std::optional<SaveGameData> SavedOrNone() {
        const StringData& keys = *Controllers::Get<StringData>();
        return ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame);
    }
};

TEST_F(SavedGame, PausingWritesOnlyAnIdleBoardInPlay) {
    GameHarness game{OwnBoard()};
    engine::Engine& engine = game.Engine().GetEngine();
    const StringData& keys = *Controllers::Get<StringData>();
    ServicesManager::DataSecure()->SetObject(keys.keySaveGame, nullptr);
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {0, 6, 0, 2}, {2, 3, -1, 4}}));
    // While dragging: nothing.
    game.PressAt(game.BrickCenter(0, 2));
    game.Step();
    engine.NotifyPause(true);
    engine.NotifyPause(false);
    EXPECT_FALSE(ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame).has_value());
    // While settling: nothing.
    game.MoveTo(game.BrickCenter(0, 2) + engine::Vec2{2.5f, 0.0f});
    game.Step(1, 0.05f);
    game.ReleaseAt({0.0f, 0.0f});
    game.Step();
    engine.NotifyPause(true);
    engine.NotifyPause(false);
    EXPECT_FALSE(ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame).has_value());
    ASSERT_TRUE(game.RunUntilRest());
    BoardState::Of().SetScore(77, 0);
    Components::Player().countContinue = 1;
    engine.NotifyPause(true);
    const SaveGameData saved = Saved();
    EXPECT_EQ(saved.score, 77);
    EXPECT_EQ(saved.countContinue, 1);
    EXPECT_EQ(saved.brickSaves.size(), Components::MapBrick().Count());
}

TEST_F(SavedGame, AKillAfterASaveResumesTheSameBricksScoreContinueFlagAndPlayTime) {
    GameHarness game{OwnBoard()};
    // The scene's clock, held still but for the 90 s played before the pause.
    int64_t now = engine::Application::UtcNowTicks();
    engine::Application::SetUtcClock([&now] { return now; });
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {1, 5, 0, 5}, {0, 2, 1, 3}, {2, 3, -1, 4}, {0, 0, -1, 2}}));
    BoardState::Of().SetScore(123, 0);
    Components::Player().countContinue = 1;
    now += 90LL * 10000000LL;
    game.Engine().GetEngine().NotifyPause(true);
    const std::vector<BrickSpec> before = game.Bricks();
    // No quit notice: the process is gone; the next launch opens the same store.
    game.Relaunch();
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.Bricks(), before);
    EXPECT_EQ(Components::Player().score, 123);
    EXPECT_EQ(Components::Player().countContinue, 1);
    EXPECT_NEAR(Controllers::Get<GamePlayController>()->SceneSeconds(), 90.0f, 0.5f) << "the game's time goes on";
    engine::Application::SetUtcClock(nullptr);
    // Its game over makes no continue offer, even with a video ready.
    FakeAds ads;
    Controllers::Add<IAdRequests>(&ads);
    Controllers::Get<GamePlayController>()->HandleGameOver();
    EXPECT_FALSE(Controllers::Get<GamePlayController>()->m_PanelContinue->ActiveSelf());
    Controllers::Add<IAdRequests>(nullptr);
}

TEST_F(SavedGame, AResumedGameEndsOnTheHighScorePanelOnlyAboveTheStoredBest) {
    struct Case {
        const char* name;
        int storedBest;
        bool highScorePanel;
    };
    // The saved score is 500 in both; only a best below it makes the score a record.
    for (const Case& c : {Case{"equals the best", 500, false}, Case{"above the best", 499, true}}) {
        SCOPED_TRACE(c.name);
        GameHarness game{OwnBoard()};
        const StringData& keys = *Controllers::Get<StringData>();
        // One row short of the top: the push after the move lifts the tower onto the top row.
        std::vector<BrickSpec> board = Tower(Components::Board().boardHeight - 2);
        board.push_back({0, 0, -1, 3});
        ASSERT_TRUE(game.BuildBoard(board));
        BoardState::Of().SetScore(500, 0);
        game.Engine().GetEngine().NotifyPause(true);
        ServicesManager::DataSecure()->SetInt(keys.keyHighScore, c.storedBest);
        game.Relaunch();
        ASSERT_TRUE(game.RunUntilRest());
        ASSERT_EQ(Components::Player().score, 500);
        ASSERT_EQ(Components::Player().bestScore, c.storedBest);
        game.DragBrick(0, 3, 2.0f);
        game.StepSeconds(12.0f);
        ASSERT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_OVER);
        const UIController& ui = *Controllers::Get<UIController>();
        ASSERT_NE(ui.panelHighScore, nullptr);
        EXPECT_EQ(ui.panelHighScore->ActiveSelf(), c.highScorePanel);
        EXPECT_EQ(ui.panelGameOver->ActiveSelf(), !c.highScorePanel);
        // A relaunch made new data records: the key is looked up again.
        EXPECT_EQ(ServicesManager::DataSecure()->GetInt(Controllers::Get<StringData>()->keyHighScore, -1),
                  c.highScorePanel ? 500 : c.storedBest)
            << "the best score as the next launch finds it";
    }
}

TEST_F(SavedGame, ADamagedRecordStartsANewGameAndSaysSo) {
    GameHarness game{OwnBoard()};
    const StringData& keys = *Controllers::Get<StringData>();
    SaveGameData record;
    record.score = 10;
    record.brickSaves = {{0, 0, 2, 1}, {1, 0, 2, 2}}; // two bricks on the cell [0, 2]
    ServicesManager::DataSecure()->SetObject(keys.keySaveGame, record);
    game.Relaunch();
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::Player().score, 0);
    EXPECT_FALSE(game.Row(-1).empty()) << "a new game's opening board";
    // The checks a record must pass.
    const std::pair<SaveGameData, const char*> cases[] = {
        {SaveGameData{-1, 0, 0, {}}, "negative"},
        {SaveGameData{0, 2, 0, {}}, "countContinue"},
        {SaveGameData{0, 0, 11, {}}, "combo"},
        {SaveGameData{0, 0, 0, {{4, 0, 0, 1}}}, "size"},
        {SaveGameData{0, 0, 0, {{0, 10, 0, 1}}}, "row"},
        {SaveGameData{0, 0, 0, {{3, 0, 5, 1}}}, "leave the board"},
        {SaveGameData{0, 0, 0, {{0, 0, 0, 6}}}, "colour"},
        {SaveGameData{0, 0, 0, {{0, 0, 0, 1}, {0, 0, 0, 2}}}, "taken"},
    };
    for (const auto& [data, fault] : cases) {
        EXPECT_NE(CheckSaveGameData(data, 8, 10).find(fault), std::string::npos) << fault;
    }
    EXPECT_EQ(CheckSaveGameData(SaveGameData{5, 1, 2, {{0, -1, 0, 5}, {3, 0, 4, 0}, {0, 1, 7, 1}}}, 8, 10), "");
}

TEST_F(SavedGame, ARecordTheRunnerWouldRefuseIsLoggedDeletedAndANewGameStarts) {
    GameHarness game{OwnBoard()};
    // A copy: a relaunch makes new data records.
    const std::string saveKey = Controllers::Get<StringData>()->keySaveGame;
    const std::string preview = R"({"size":0,"row":-1,"colStart":0,"color":1})";
    auto record = [](const std::string& score, const std::string& bricks) {
        return R"({"score":)" + score + R"(,"countContinue":0,"combo":0,"brickSaves":[)" + bricks + "]}";
    };
    auto brick = [](int size, int row, const std::string& colStart) {
        return R"({"size":)" + std::to_string(size) + R"(,"row":)" + std::to_string(row) + R"(,"colStart":)" +
               colStart + R"(,"color":2})";
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        // 2147483647 + 1 passed the bounds check, and the board was indexed with it: every start crashed.
        {"a column at the end of int", record("0", brick(1, 0, "2147483647") + "," + preview)},
        // Each of these was resumed as it stood, and saved again.
        {"a floating brick", record("0", brick(0, 0, "0") + "," + brick(0, 2, "0") + "," + preview)},
        {"a full row", record("0", brick(3, 0, "0") + "," + brick(3, 0, "4") + "," + preview)},
        {"a brick on the top row", record("0", brick(0, 9, "0") + "," + preview)},
        {"a tower up to the top row", record("0",
                                             [&] {
                                                 std::string tower;
                                                 for (int row = 0; row <= 9; ++row) {
                                                     tower += brick(0, row, "0") + ",";
                                                 }
                                                 return tower + preview;
                                             }())},
        {"no bricks", record("0", "")},
        {"no preview row", record("0", brick(0, 0, "0"))},
        {"a score the next clear overflows", record("2147483647", brick(0, 0, "0") + "," + preview)},
        // Read as an int these were cut to fit: 4294967296 became column 0, 1.5 size 1.
        {"a column beyond int", record("0", brick(0, 0, "4294967296") + "," + preview)},
        {"a fractional size", record("0", R"({"size":1.5,"row":0,"colStart":0,"color":2},)" + preview)},
        // The JSON reading's own refusals.
        {"a key twice", R"({"score":1,"score":2,"countContinue":0,"combo":0,"brickSaves":[)" + preview + "]}"},
        {"a number beyond a double", record("1e400", preview)},
        {"nesting 100000 deep", record(std::string(100000, '[') + std::string(100000, ']'), preview)},
    };
    ASSERT_EQ(Components::Board().boardHeight, 10) << "the top row above is row 9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServicesManager::DataSecure()->SetString(saveKey, c.text);
        engine::Log::Capture log;
        game.Relaunch();
        // Read and deleted at the game start, before the new game reaches a rest of its own.
        EXPECT_EQ(ServicesManager::DataSecure()->GetString(saveKey, ""), "null");
        ASSERT_TRUE(game.RunUntilRest());
        EXPECT_EQ(Components::Player().score, 0);
        EXPECT_EQ(Components::GamePlay().gameStage, Rec::GameStage::GAME_PLAYING);
        EXPECT_FALSE(game.Row(-1).empty()) << "a new game's opening board";
        EXPECT_NE(log.Text().find("saved game"), std::string::npos) << log.Text();
        // The bad record is gone: what the store holds now is the new game, which passes the check.
        const std::string stored = ServicesManager::DataSecure()->GetString(saveKey, "");
        EXPECT_NE(stored, c.text);
        if (stored != "null") {
            const std::optional<SaveGameData> now = SavedOrNone();
            ASSERT_TRUE(now.has_value()) << stored;
            EXPECT_EQ(CheckSaveGameData(*now, 8, 10), "") << stored;
        }
    }
}

TEST_F(SavedGame, OnTheDesktopEveryRestInPlayIsSavedAndAFreshLaunchResumesIt) {
    GameHarness game{OwnBoard()};
    // A copy: a relaunch makes new data records.
    const std::string saveKey = Controllers::Get<StringData>()->keySaveGame;
    ServicesManager::DataSecure()->SetObject(saveKey, nullptr);
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {1, 5, 0, 2}, {0, 2, 1, 3}, {2, 3, -1, 4}}));
    ASSERT_TRUE(game.MoveBrick(0, 5, 6));
    ASSERT_TRUE(game.RunUntilRest());
    BoardState::Of().SetScore(41, 0);
    // One more rest: a drop back on the brick's own column.
    const BrickSpec low = game.Row(0).at(0);
    ASSERT_TRUE(game.MoveBrick(0, low.colStart, low.colStart));
    ASSERT_TRUE(game.RunUntilRest());
    const std::vector<BrickSpec> before = game.Bricks();
    // No pause, no quit: the process is killed; the next launch opens the same store.
    game.Relaunch();
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(game.Bricks(), before);
    EXPECT_EQ(Components::Player().score, 41);

    // A phone saves on pause and quit only.
    const std::string id = engine::Application::Identifier(), version = engine::Application::Version();
    const engine::RuntimePlatform platform = engine::Application::Platform();
    engine::Application::SetIdentity(id, version, engine::RuntimePlatform::Android);
    ServicesManager::DataSecure()->SetObject(saveKey, nullptr);
    ASSERT_TRUE(game.MoveBrick(0, low.colStart, low.colStart));
    ASSERT_TRUE(game.RunUntilRest());
    engine::Application::SetIdentity(id, version, platform);
    EXPECT_EQ(ServicesManager::DataSecure()->GetString(saveKey, ""), "null");
}

TEST_F(SavedGame, AnEditedBestScoreNoGameReachesIsRefused) {
    GameHarness game{OwnBoard()};
    const std::string bestKey = Controllers::Get<StringData>()->keyHighScore;
    // INT_MIN was taken, and a resumed game with points computed INT_MIN - 1.
    for (const auto& [stored, used] : {std::pair{INT_MIN, 0}, std::pair{-1, 0}, std::pair{INT_MAX, 0},
                                       std::pair{1'000'000'001, 0}, std::pair{1'000'000'000, 1'000'000'000}}) {
        SCOPED_TRACE(stored);
        ServicesManager::DataSecure()->SetInt(bestKey, stored);
        engine::Log::Capture log;
        game.Relaunch();
        EXPECT_EQ(Components::Player().bestScore, used);
        EXPECT_EQ(log.Contains("best score"), used != stored) << log.Text();
    }
}

TEST_F(SavedGame, TheTutorialIsNeverSavedAtItsRestsNorAtAPause) {
    GameHarness game{GameHarness::Options{1, true, {}, true}};
    const StringData& keys = *Controllers::Get<StringData>();
    game.StepSeconds(3.0f);
    ASSERT_TRUE(Controllers::Get<ITutorialScript>()->IsTutorial());
    EXPECT_FALSE(ServicesManager::DataSecure()->HasKey(keys.keySaveGame));
    game.Engine().GetEngine().NotifyPause(true);
    EXPECT_FALSE(ServicesManager::DataSecure()->HasKey(keys.keySaveGame)) << "the scripted board is no game to resume";
}

} // namespace
} // namespace KeloPuzzle
