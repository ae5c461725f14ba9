// The game in a desktop window (SDL's dummy video driver): another window taking the focus writes
// the game but is no trip to the background, so coming back asks for no "on_focus" interstitial;
// a minimised window is one.
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/sdl/SdlPlatform.h"
#include "game/board/BoardState.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/persistence/SaveGameData.h"
#include "game/services/ServicesManager.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

// Runs one board through focus and minimise events and checks two results after them: the score in
// the secure save and the interstitials asked for. PushWindowEvent only queues an SDL event;
// PumpEvents hands it to the platform, and SavedScore then reads back what was written.
// PlacementLog takes the place of the ad requests under Controllers, so it has to be registered
// before the first event.
class PlacementLog final : public IAdRequests {
public:
    std::vector<std::string> interstitials;
    bool IsRewardLoaded() override { return false; }
    void ShowReward(std::function<void()>, std::function<void()>) override {}
    void ShowFullAds(bool, std::function<void()>, const std::string& eventName) override {
        interstitials.push_back(eventName);
    }
    bool IsContinueAdsEnabled() override { return false; }
    bool IsHomeAdsEnabled() override { return false; }
};

void PushWindowEvent(uint32_t windowId, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = Uint8(id);
    SDL_PushEvent(&e);
}

// Gives -1 when no game is saved, which can't be mistaken for the 41 and 42 the test sets.
int SavedScore() {
    const StringData& keys = *Controllers::Get<StringData>();
    auto saved = ServicesManager::DataSecure()->GetObject<SaveGameData>(keys.keySaveGame);
    return saved ? saved->score : -1;
}

TEST(WindowFocus, LosingTheFocusSavesTheGameAndComingBackShowsNoAdWhileAMinimisedWindowIsAPause) {
    // The last argument 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing::GameHarness game{testing::GameHarness::Options{5, false, {}}};
    ASSERT_TRUE(game.BuildBoard({{0, 2, 0, 1}, {0, 6, 0, 2}, {2, 3, -1, 4}}));
    ASSERT_TRUE(game.RunUntilRest());
    PlacementLog ads;
    Controllers::Add<IAdRequests>(&ads);
    engine::SdlPlatform window;
    engine::WindowOptions options;
    ASSERT_TRUE(window.Open(game.Engine().GetEngine(), options)) << window.LastError();
    window.PumpEvents();
    const uint32_t id = window.WindowId();
    const StringData& keys = *Controllers::Get<StringData>();
    // Blanks any save left by the set-up, so the 41 read below has to come from the focus loss.
    ServicesManager::DataSecure()->SetObject(keys.keySaveGame, nullptr);

    BoardState::Of().SetScore(41, 0);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    window.PumpEvents();
    game.Step();
    EXPECT_EQ(SavedScore(), 41) << "a game left behind another window is written";
    EXPECT_FALSE(game.Engine().GetEngine().IsPaused());
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    window.PumpEvents();
    game.Step();
    EXPECT_TRUE(ads.interstitials.empty()) << "back from another window: no ad";

    BoardState::Of().SetScore(42, 0);
    PushWindowEvent(id, SDL_WINDOWEVENT_MINIMIZED);
    window.PumpEvents();
    // No Step runs before this check: the save must be done once PumpEvents returns.
    EXPECT_EQ(SavedScore(), 42);
    PushWindowEvent(id, SDL_WINDOWEVENT_RESTORED);
    window.PumpEvents();
    // The whole list is compared, so exactly one request came from both returns together.
    EXPECT_EQ(ads.interstitials, std::vector<std::string>{"on_focus"});
    window.Close();
    // ads is declared after game and so destroyed before it; unregistering leaves no pointer to a
    // dead object during the game's teardown.
    Controllers::Add<IAdRequests>(nullptr);
}

} // namespace
} // namespace KeloPuzzle
