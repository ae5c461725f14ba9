// The ad overlays in the real game scene: the banner strip along the bottom, the rewarded video
// drawn above the board and the interface, and the rewarded path driven from game code to its
// outcome.
#include "game/services/AdOverlay.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/loop/Time.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UISystem.h"
#include "game/core/Controllers.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/FireBaseController.h"
#include "game/services/Rumo_AdManager.h"
#include "game/services/ServiceController.h"
#include "tests/support/game/GameHarness.h"

namespace {

struct Pixel {
    int r, g, b;
};

/// One pixel of a PNG, read back through SDL_image; column x, row y from the top.
Pixel At(const std::filesystem::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) {
        return {-1, -1, -1};
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    Pixel out{p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return out;
}

bool Near(Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
}

TEST(AdOverlayScene, BannerAndRewardedVideoDrawAboveTheGameAndTheRewardReachesTheGame) {
    KeloPuzzle::testing::GameHarness::TweakNextServices([](ServicesConfig& c) {
        c.ads.enabled = true;
        c.ads.networkA = {0.2f, 1.0f};
        c.ads.rewardedSeconds = 2.0f;
    });
    KeloPuzzle::testing::GameHarness h;
    FireBaseController::display_home_ads_value = false; // no "start_app" interstitial over the banner
    h.StepSeconds(0.5f);
    AdOverlay* overlay = AdOverlay::Current();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->BannerShown());
    const auto dir = h.Engine().DataDir();
    const char* keep = std::getenv("TILEWISE_AD_SHOTS"); // a folder to keep the pictures in
    auto shot = [&](const char* name) {
        auto path = (keep ? std::filesystem::path(keep) : dir) / name;
        EXPECT_TRUE(h.SavePng(path.string()));
        return path;
    };
    // The banner: a light strip along the bottom edge, the board still visible above it.
    auto banner = shot("banner.png");
    Pixel strip = At(banner, 40, 1900);
    Pixel above = At(banner, 40, 1700);
    EXPECT_GT(strip.r + strip.g + strip.b, 600);
    EXPECT_LT(above.r + above.g + above.b, 200);

    // Game code asks for the video as the continue offer does, and gets its outcome.
    ServiceController* service = Controllers::Get<ServiceController>();
    ASSERT_NE(service, nullptr);
    Rumo_AdManager::RequestVideo(); // what the remote settings' completion asks for 3 s later
    h.StepSeconds(0.3f);
    ASSERT_TRUE(service->IsRewardLoaded());
    int complete = 0, skip = 0;
    service->ShowReward([&] { ++complete; }, [&] { ++skip; });
    h.StepSeconds(0.5f);
    ASSERT_TRUE(overlay->IsRewarded());
    // Drawn over everything: the card in the middle, the dark backdrop over the board's corner.
    auto video = shot("rewarded.png");
    EXPECT_TRUE(Near(At(video, 540, 1100), 0x2B, 0x24, 0x66));
    // The dark backdrop covers the board and the banner alike.
    for (int y : {400, 1900}) {
        Pixel backdrop = At(video, 60, y);
        EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 80) << y;
    }
    // Touches anywhere on the board land on the overlay, not on the game.
    h.MoveTo({0.0f, 0.0f});
    h.Step();
    EXPECT_TRUE(engine::UI::IsPointerOverUI());
    h.StepSeconds(1.6f);
    h.Step(2);
    EXPECT_FALSE(overlay->IsShowing());
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(skip, 0);

    // A forced interstitial: its close button comes after the countdown.
    ASSERT_TRUE(Rumo_AdManager::IsInterstitialLoaded());
    service->ShowFullAds(true, nullptr, "start_app");
    ASSERT_TRUE(overlay->IsShowing());
    h.Step();
    shot("interstitial-countdown.png");
    EXPECT_FALSE(overlay->CloseButtonShown());
    h.StepSeconds(3.1f);
    EXPECT_TRUE(overlay->CloseButtonShown());
    shot("interstitial-close.png");
}

TEST(AdOverlayScene, TheHomeInterstitialShowsWhenItLoadsWithTheShippedNetworkUnlessThePlayerBegan) {
    const AdSettings shipped = LoadServicesConfig(KeloPuzzle::DefaultAssetsDir() / "services.json").ads;
    ASSERT_TRUE(shipped.enabled);
    // The ask comes 0.5 s after the start; the shipped network needs longer to load one.
    ASSERT_GT(shipped.networkA.loadSeconds, 0.5f);
    struct Case {
        const char* name;
        bool home;
        float loadSeconds;
        float pressAt; ///< seconds after the start; negative: the player does nothing
        bool shown;
    };
    const float load = shipped.networkA.loadSeconds;
    const float tooSlow = Rumo_AdManager::kForcedLoadWaitSeconds + 1.0f;
    for (const Case& c : {Case{"shipped", true, load, -1.0f, true}, Case{"switched off", false, load, -1.0f, false},
                          Case{"the player began", true, load, 1.0f, false},
                          Case{"the network is too slow", true, tooSlow, -1.0f, false}}) {
        SCOPED_TRACE(c.name);
        KeloPuzzle::testing::GameHarness::TweakNextServices([&](ServicesConfig& config) {
            config.ads = shipped;
            config.ads.networkA.loadSeconds = c.loadSeconds;
        });
        KeloPuzzle::testing::GameHarness h;
        FireBaseController::display_home_ads_value = c.home;
        AdOverlay* overlay = AdOverlay::Current();
        ASSERT_NE(overlay, nullptr);
        h.StepSeconds(0.4f);
        EXPECT_FALSE(overlay->IsShowing());
        if (c.pressAt >= 0.0f) {
            h.StepSeconds(c.pressAt - 0.4f);
            ASSERT_FALSE(Rumo_AdManager::IsInterstitialLoaded());
            h.PressAt({0.0f, 8.0f}); // above the board
            h.Step();
            h.ReleaseAt({0.0f, 8.0f});
        }
        // Shown as soon as it has loaded: the request goes 0.1 s after the ad manager wakes with
        // the scene, and the load takes its time from there.
        auto stepTo = [&h](double t) {
            while (engine::Time::UnscaledTime() < t) {
                h.Step();
            }
        };
        stepTo(0.1 + c.loadSeconds - 0.05);
        EXPECT_FALSE(overlay->IsShowing());
        stepTo(0.1 + c.loadSeconds + 0.05);
        EXPECT_EQ(overlay->IsShowing(), c.shown) << "the new game at the first frame does not cancel it";
        // Never later: a wait that ended leaves nothing behind.
        h.StepSeconds(Rumo_AdManager::kForcedLoadWaitSeconds + 1.0f);
        EXPECT_EQ(overlay->IsShowing(), c.shown);
        bool logged = false;
        for (const auto& e : engine::PlayerPrefs::Store().Events()) {
            logged |= e.Name == "ShowInterstitials" && e.Params == R"({"placement_name":"start_app"})";
        }
        EXPECT_EQ(logged, c.shown);
    }
}

} // namespace
