// The game scene starts the service layer with the shipped settings: the A/B tests are drawn and
// kept, and the game's ad requests are registered for the game code.
#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "game/core/Controllers.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/FireBaseController.h"
#include "game/services/IAnalyticABTestService.h"
#include "game/services/ServiceController.h"
#include "game/services/ServicesManager.h"
#include "tests/support/game/GameHarness.h"

namespace {

TEST(ServicesStartup, TheShippedABTestsAreDrawnAtStartUpAndTheAdRequestsRegistered) {
    KeloPuzzle::testing::GameHarness::TweakNextServices([](ServicesConfig& c) {
        c = LoadServicesConfig(KeloPuzzle::DefaultAssetsDir() / "services.json");
        // No network and no ads in a unit test; the A/B list is the shipped one.
        c.remoteConfigUrl.clear();
        c.analyticsUrl.clear();
        c.ads.enabled = false;
        ASSERT_FALSE(c.abTestConfigs.empty());
    });
    KeloPuzzle::testing::GameHarness h;
    IAnalyticABTestService* ab = ServicesManager::ABTest();
    ASSERT_NE(ab, nullptr);
    const int group = ab->GetValue("HintDelayTest");
    EXPECT_TRUE(group == 0 || group == 1) << group;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("HintDelayTest", -1), group);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VerHintDelayTest", -1), 1);
    EXPECT_NE(Controllers::Get<ServiceController>(), nullptr);
    EXPECT_FALSE(Controllers::Get<ServiceController>()->IsRewardLoaded());
}

} // namespace
