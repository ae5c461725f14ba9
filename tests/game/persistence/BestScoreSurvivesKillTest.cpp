// A best score written through the game's secure store survives the process being killed right
// after the write: a real child process writes it and is killed with SIGKILL, and the next "launch"
// loads it into Player.bestScore through the hub and the data controller.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "game/core/Components.h"
#include "game/core/DataController.h"
#include "game/core/EventController.h"
#include "game/scenes/GameWiring.h"
#include "game/services/ServicesManager.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

using namespace KeloPuzzle;

TEST(BestScoreSurvivesKillTest, WrittenThenKilledThenLoaded) {
    engine::testing::EngineHarness h;
    KeloPuzzle::testing::ResetGameState(h.DataDir());
    engine::PlayerPrefs::Close();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The "game": opens its store, beats the best score, says so, and is killed mid-run.
        engine::PlayerPrefs::OpenDataDir(h.DataDir());
        ServicesManager::DataSecure()->SetInt("HighScore", 4321);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        for (;;) {
            pause();
        }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(ready[1]);

    // The next launch.
    KeloPuzzle::testing::ResetGameState(h.DataDir());
    StringData strings;
    strings.keyHighScore = "HighScore";
    EventsList events;
    auto scene = std::make_unique<engine::Scene>("MainGame");
    engine::GameObject* hub = scene->CreateObject("EventController");
    auto* data = scene->CreateObject("DataController", &hub->GetTransform())->AddComponent<DataController>();
    data->m_StringData = &strings;
    WireDataController(*data);
    hub->AddComponent<EventController>()->m_EventsList = &events;
    h.GetEngine().SetActiveScene(std::move(scene));
    EXPECT_EQ(Components::Player().bestScore, 4321);
}
