// The service bootstrap: binding on first use, the first-start marker, A/B set-up once, saving on
// pause and quit in order, and ad outcomes handed to the main loop.
#include "game/services/ServicesManager.h"

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "game/core/Components.h"
#include "game/core/DataController.h"
#include "game/core/EventController.h"
#include "game/persistence/PlayerPrefsModule.h"
#include "game/scenes/GameWiring.h"
#include "game/services/AnalyticABTestModule.h"
#include "game/services/ServicesTestAccess.h"
#include "game/services/SocialSdk.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

namespace {

/// Records Save() calls in one shared log; everything else goes to a real plain store.
class SaveSpy : public PlayerPrefsModule {
public:
    // The log is borrowed and must outlive the spy. Two spies share one log, which is what makes
    // the order between the stores visible.
    SaveSpy(std::string name, std::vector<std::string>* log)
        : PlayerPrefsModule(nullptr), m_Name(std::move(name)), m_Log(log) {}
    // Does not call the base class, so a save is only noted and nothing is written.
    void Save() override { m_Log->push_back(m_Name); }

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

ServicesConfig OneNewInstallTest() {
    ServicesConfig config;
    config.bundleVersion = 3;
    ABTestConfig t;
    t.KeyName = "Colors";
    t.IsActive = true;
    t.IsOnlyNewInstall = true;
    t.ListEventsAB = {"a", "b"};
    // Weights pair with the events by index: "a" has 0 and "b" has 5, so a draw can only give
    // group 1 and the tests need no fixed seed.
    t.ListRandomRatio = {0, 5};
    config.abTestConfigs.push_back(t);
    return config;
}

struct ServicesFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    ServicesFixture() { KeloPuzzle::testing::ResetGameState(h.DataDir()); }
    /// A new launch on the same install: fresh process state, same store.
    void Relaunch() {
        // Only state in memory is reset. What the stores hold carries over, and that is how a
        // second launch can tell it is not the first.
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        h.GetEngine().SetActiveScene(std::make_unique<engine::Scene>("MainGame"));
    }
};

} // namespace

TEST_F(ServicesFixture, StorageBindsOnFirstUseAndTheAbServiceWaitsForInit) {
    ASSERT_NE(ServicesManager::DataNormal(), nullptr);
    ServicesManager::DataNormal()->SetInt("k", 4);
    EXPECT_EQ(ServicesManager::DataNormal()->GetInt("k", 0), 4);
    // Unlike the stores, the A/B service is not created on access. Callers get null until
    // InitServices has run.
    EXPECT_EQ(ServicesManager::ABTest(), nullptr);
    ServicesManager::Instance()->InitServices(false, false, false);
    EXPECT_NE(ServicesManager::ABTest(), nullptr);
}

TEST_F(ServicesFixture, FirstLaunchIsANewInstallAndLaterOnesAreNot) {
    ServicesConfig config = OneNewInstallTest();
    ServicesManager* sm = ServicesManager::Instance();
    // The manager keeps a pointer to the local configuration. It must be set before InitServices,
    // which draws the tests from it.
    sm->m_Config = &config;
    sm->InitServices(false, false, false);
    EXPECT_EQ(ServicesManager::ABTest()->GetValue("Colors"), 1); // weights 0, 5: always group 1
    EXPECT_TRUE(ServicesManager::DataNormal()->HasKey("ServiceFirstTime"));
    EXPECT_EQ(SocialSdkTestAccess::Activations(), 1);

    // A second call draws nothing new and does not start the social SDK again.
    ServicesManager::DataNormal()->SetInt("Colors", 0);
    sm->InitServices(false, false, false);
    // Group 0 was written by hand above, and a new draw could only give 1. Reading 0 back shows
    // that the stored group was kept.
    EXPECT_EQ(ServicesManager::ABTest()->GetValue("Colors"), 0);
    EXPECT_EQ(SocialSdkTestAccess::Activations(), 1);

    // The next launch is not a new install: a test limited to new installs is not drawn.
    engine::PlayerPrefs::DeleteKey("Colors");
    Relaunch();
    // The pointer from before the relaunch belongs to the old process state, so the manager is
    // fetched and configured again.
    sm = ServicesManager::Instance();
    sm->m_Config = &config;
    sm->InitServices(false, false, false);
    // The key was deleted before the relaunch, so its absence means that no draw took place. The
    // first-start marker is still in the store.
    EXPECT_FALSE(ServicesManager::DataNormal()->HasKey("Colors"));
}

TEST_F(ServicesFixture, PauseAndQuitSaveThePlainStoreFirst) {
    std::vector<std::string> saves;
    // The spies are put in place before the manager is first asked for.
    ServicesManagerTestAccess::UseServices(std::make_shared<SaveSpy>("plain", &saves),
                                           std::make_shared<SaveSpy>("secure", &saves));
    ServicesManager::Instance();
    h.Step();
    h.GetEngine().NotifyPause(true);
    h.GetEngine().NotifyPause(false); // resuming saves nothing
    h.GetEngine().NotifyQuit();
    // One pair comes from the pause and one from the quit.
    EXPECT_EQ(saves, (std::vector<std::string>{"plain", "secure", "plain", "secure"}));
}

TEST_F(ServicesFixture, AdOutcomesRunOnTheMainLoopOnce) {
    ServicesManager* sm = ServicesManager::Instance();
    int finished = 0, skipped = 0;
    sm->SetWaitRewardClose([&] { ++finished; }, [&] { ++skipped; });
    sm->OnRewardFinish();
    // Reporting the outcome only queues the callback. It runs in the next frame, not inside the
    // call.
    EXPECT_EQ(finished, 0);
    h.Step();
    // A second frame shows that the callback is dropped after it has run.
    h.Step();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(skipped, 0);
}

TEST_F(ServicesFixture, DataControllerLoadsTheBestScoreFromTheSecureStore) {
    // -1 stands for a store without a score: nothing is written, and the best score must come out
    // as 0.
    for (int stored : {1200, -1}) {
        Relaunch();
        if (stored >= 0) {
            ServicesManager::DataSecure()->SetInt("HighScore", stored);
        }
        KeloPuzzle::StringData strings;
        strings.keyHighScore = "HighScore";
        KeloPuzzle::EventsList events;
        auto scene = std::make_unique<engine::Scene>("MainGame");
        engine::GameObject* hubObj = scene->CreateObject("EventController");
        auto* data =
            scene->CreateObject("DataController", &hubObj->GetTransform())->AddComponent<KeloPuzzle::DataController>();
        data->m_StringData = &strings;
        KeloPuzzle::WireDataController(*data);
        auto* hub = hubObj->AddComponent<KeloPuzzle::EventController>();
        hub->m_EventsList = &events;
        KeloPuzzle::WireHub(*hub);
        // The scene is activated last, when its objects already have their strings, events and
        // wiring.
        h.GetEngine().SetActiveScene(std::move(scene));
        EXPECT_EQ(KeloPuzzle::Components::Player().bestScore, stored >= 0 ? stored : 0);
        // Relaunch keeps the store, so without this the 1200 of the first pass would still be read
        // in the second, which expects 0.
        ServicesManager::DataSecure()->SetInt("HighScore", 0);
    }
}
