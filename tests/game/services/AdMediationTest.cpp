// Ads through the game's requests: interstitial pacing (interval, the guard after any ad, forced
// calls), rewarded videos with their two outcomes on both networks, the banner switch, and the
// overlays taking every touch while they show.
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UISystem.h"
#include "game/core/Controllers.h"
#include "game/services/AdOverlay.h"
#include "game/services/DesktopAdSdk.h"
#include "game/services/FireBaseController.h"
#include "game/services/GoogleAds.h"
#include "game/services/Rumo_AdManager.h"
#include "game/services/ServiceController.h"
#include "tests/game/services/ServicesSceneFixture.h"
#include "tests/support/engine/EngineHarness.h"

namespace {

struct Ads : KeloPuzzle::testing::ServicesSceneFixture {
    Ads() { config.ads.enabled = true; }

    AdOverlay& Overlay() { return *AdOverlay::Current(); }
    Rumo_AdManager& Manager() { return *Rumo_AdManager::ads; }
    ServiceController& Service() { return *Controllers::Get<ServiceController>(); }
    double Now() { return engine::Time::UnscaledTime(); }
    /// Steps until the unscaled clock reads `t`.
    void StepTo(double t) {
        if (Now() < t) {
            h.StepSeconds(float(t - Now()));
        }
    }
    /// Presses and releases the overlay's close (or skip) button where a player would.
    void PressClose() {
        engine::Vec3 p = Overlay().CloseButton()->GetTransform().Position();
        h.PressAt({p.x, p.y});
        h.Step();
        h.ReleaseAt({p.x, p.y});
        h.Step();
    }
    void LaunchAndLoad() {
        Launch();
        h.ActiveScene().FindObjectOfType<ServiceController>()->LocateController(); // the hub does it in the game
        h.StepSeconds(1.0f); // banner and interstitial loaded (0.5 s each)
    }
};

TEST_F(Ads, InterstitialPacing) {
    LaunchAndLoad();
    ASSERT_TRUE(Rumo_AdManager::IsInterstitialLoaded());
    // Nothing unforced during the first interval after launch.
    Service().ShowFullAds(false, nullptr, "on_focus");
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(Manager().timeStamp, 0.0f);

    StepTo(17.0);
    int closed = 0;
    Service().ShowFullAds(
        false, [&closed] { ++closed; }, "game_over");
    ASSERT_TRUE(Overlay().IsShowing());
    const float shownAt = Manager().timeStamp;
    EXPECT_NEAR(shownAt, Now(), 1e-3);
    EXPECT_EQ(engine::PlayerPrefs::Store().Events().back().Params, R"({"placement_name":"game_over"})");
    // The close button comes after the countdown.
    EXPECT_FALSE(Overlay().CloseButtonShown());
    h.StepSeconds(1.1f);
    ASSERT_TRUE(Overlay().CloseButtonShown());
    PressClose();
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(closed, 1);

    // Within 2 s of the close: refused even with the interval passed, and timeStamp stays.
    FireBaseController::game_play_seconds_each_intertitial_ads_value = 0;
    h.StepSeconds(0.8f); // the next interstitial has loaded meanwhile
    ASSERT_TRUE(Rumo_AdManager::IsInterstitialLoaded());
    Service().ShowFullAds(false, nullptr, "on_focus");
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(Manager().timeStamp, shownAt);
    // ...but a forced one shows.
    Service().ShowFullAds(true, nullptr, "start_app");
    ASSERT_TRUE(Overlay().IsShowing());
    h.StepSeconds(1.1f);
    PressClose();
    h.StepSeconds(2.1f);
    EXPECT_FALSE(Rumo_AdManager::justShowInters);

    // Two calls 5 s apart with a 16 s interval: the second shows nothing and leaves timeStamp.
    FireBaseController::game_play_seconds_each_intertitial_ads_value = 16;
    StepTo(Manager().timeStamp + 16.5);
    Service().ShowFullAds(false, nullptr, "game_over");
    ASSERT_TRUE(Overlay().IsShowing());
    const float first = Manager().timeStamp;
    h.StepSeconds(1.1f);
    PressClose();
    h.StepSeconds(3.9f);
    Service().ShowFullAds(false, nullptr, "game_over");
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(Manager().timeStamp, first);

    // Past the interval with nothing loaded: nothing shows, yet timeStamp moves.
    DesktopAds::Sdk::Configure(
        [&] {
            AdSettings a = config.ads;
            a.networkA.fillRate = 0.0f;
            return a;
        }(),
        7);
    GoogleAds::isInterstitialLoaded = false;
    StepTo(first + 17.0);
    Service().ShowFullAds(false, nullptr, "game_over");
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_NEAR(Manager().timeStamp, Now(), 1e-3);
}

TEST_F(Ads, ARewardedVideoWatchedThroughCompletesAndOneClosedEarlySkips) {
    LaunchAndLoad();
    Rumo_AdManager::RequestVideo();
    h.StepSeconds(0.6f);
    ASSERT_TRUE(Service().IsRewardLoaded());

    int complete = 0, skip = 0;
    Service().ShowReward([&] { ++complete; }, [&] { ++skip; });
    ASSERT_TRUE(Overlay().IsRewarded());
    // No interstitial is stacked on the video, however long since the last one.
    FireBaseController::game_play_seconds_each_intertitial_ads_value = 0;
    ASSERT_TRUE(Rumo_AdManager::IsInterstitialLoaded());
    Service().ShowFullAds(false, nullptr, "game_over");
    EXPECT_TRUE(Overlay().IsRewarded());
    EXPECT_TRUE(Overlay().CloseButtonShown()); // skip is offered from the start
    // The overlay takes every touch: the centre of the screen and the corners are covered.
    for (engine::Vec2 at : {engine::Vec2{540.0f, 960.0f}, engine::Vec2{2.0f, 2.0f}, engine::Vec2{1078.0f, 1918.0f}}) {
        EXPECT_TRUE(engine::UI::BlocksPointer(at));
    }
    h.StepSeconds(3.1f);
    EXPECT_FALSE(Overlay().IsShowing());
    h.Step(2);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(skip, 0);
    EXPECT_FALSE(engine::UI::BlocksPointer({540.0f, 960.0f}));
    // Nor in the guard after its close: the game comes back without an ad over it.
    ASSERT_TRUE(Rumo_AdManager::IsInterstitialLoaded());
    Service().ShowFullAds(false, nullptr, "game_over");
    EXPECT_FALSE(Overlay().IsShowing());

    // A new video was requested at the close; this one the player skips.
    h.StepSeconds(0.6f);
    ASSERT_TRUE(Service().IsRewardLoaded());
    Service().ShowReward([&] { ++complete; }, [&] { ++skip; });
    h.StepSeconds(1.0f);
    PressClose();
    h.Step(2);
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(skip, 1);
}

TEST_F(Ads, NetworkBServesWhenNetworkAHasNothingAndItsThreeResults) {
    config.ads.networkA.fillRate = 0.0f;
    config.ads.networkB.fillRate = 1.0f;
    LaunchAndLoad();
    Rumo_AdManager::RequestVideo();
    h.StepSeconds(0.6f);
    ASSERT_TRUE(DesktopAds::Vista::IsReady());
    ASSERT_TRUE(Service().IsRewardLoaded());

    engine::Log::Capture log;
    int complete = 0, skip = 0;
    Service().ShowReward([&] { ++complete; }, [&] { ++skip; });
    ASSERT_TRUE(Overlay().IsRewarded());
    h.StepSeconds(3.1f);
    h.Step(2);
    EXPECT_EQ(complete, 1); // Finished
    EXPECT_EQ(skip, 0);

    h.StepSeconds(0.6f);
    ASSERT_TRUE(DesktopAds::Vista::IsReady());
    Service().ShowReward([&] { ++complete; }, [&] { ++skip; });
    PressClose();
    h.Step(2);
    EXPECT_EQ(skip, 1); // Skipped
    EXPECT_TRUE(log.Contains("Ad skipped. Son, I am dissapointed in you"));

    // Failed: network B says ready but can't show (another ad is up).
    h.StepSeconds(0.6f);
    ASSERT_TRUE(DesktopAds::Vista::IsReady());
    Overlay().ShowInterstitial(5.0f, nullptr);
    Service().ShowReward([&] { ++complete; }, [&] { ++skip; });
    h.Step(2);
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(skip, 2);
    EXPECT_TRUE(log.Contains("I swear this has never happened to me before"));
}

TEST_F(Ads, NothingLoadedShowsNothingAndCallsNeither) {
    config.ads.networkA.fillRate = 0.0f;
    LaunchAndLoad();
    Rumo_AdManager::RequestVideo();
    h.StepSeconds(0.6f);
    EXPECT_FALSE(Service().IsRewardLoaded());
    int calls = 0;
    Service().ShowReward([&] { ++calls; }, [&] { ++calls; });
    h.Step(3);
    EXPECT_FALSE(Overlay().IsShowing());
    EXPECT_EQ(calls, 0);
}

TEST_F(Ads, TheBannerFollowsItsSwitchAndTheSettingsSwitchTurnsEverythingOff) {
    struct Case {
        bool adsEnabled;
        bool bannerSwitch;
        bool shown;
    };
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.adsEnabled << c.bannerSwitch);
        config.ads.enabled = c.adsEnabled;
        engine::Log::Capture log;
        Launch();
        FireBaseController::display_banner_ads_value = c.bannerSwitch;
        // Waking requested already; ask again as the start-up does, with the switch in force.
        Rumo_AdManager::HideAllBanner();
        Manager().RequestBanner();
        h.StepSeconds(1.0f);
        EXPECT_EQ(Overlay().BannerShown(), c.shown);
        EXPECT_EQ(log.Count("RequestBanner") > 0, c.adsEnabled && c.bannerSwitch);
        if (!c.adsEnabled) {
            EXPECT_FALSE(Rumo_AdManager::IsInterstitialLoaded());
            EXPECT_FALSE(Rumo_AdManager::IsVideoLoaded());
        }
    }
}

} // namespace
