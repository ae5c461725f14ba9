// Pictures of the interface for a person to look at: the header in play, the open strip, the
// game-over panel after its count-up, the high-score panel and a combo badge in flight. Runs only
// with TILEWISE_SHOTS_DIR set (the folder the PNGs go to).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/hint/HintController.h"
#include "game/presentation/UIController.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;

TEST(HudScreenshots, WritesThePanelsAsPlayersSeeThem) {
    const char* dir = std::getenv("TILEWISE_SHOTS_DIR");
    if (!dir || !*dir) {
        GTEST_SKIP() << "set TILEWISE_SHOTS_DIR to write the pictures";
    }
    const std::filesystem::path out(dir);
    std::filesystem::create_directories(out);
    KeloPuzzle::testing::GameHarness game(7);
    ASSERT_TRUE(game.RunUntilRest());
    UIController& ui = *Controllers::Get<UIController>();
    Component::Player& player = Components::Player();
    player.score = 2480;
    player.bestScore = 5125;
    player.oldBestScore = 5125;
    ui.UpDateScore();
    ui.UpdateBestScore();
    game.Step();
    EXPECT_TRUE(game.SavePng((out / "header.png").string()));

    ui.ButtonSetting();
    game.StepSeconds(0.5f);
    EXPECT_TRUE(game.SavePng((out / "settings_open.png").string()));
    ui.ToggleHint(); // the hint button's face while hints are off
    game.Step();
    EXPECT_TRUE(game.SavePng((out / "settings_hints_off.png").string()));
    ui.ToggleHint();
    ui.ButtonSetting();
    game.StepSeconds(0.5f);

    // A combo badge halfway up its flight over the board.
    PrefabsData& prefabs = *Controllers::Get<PrefabsData>();
    engine::GameObject* badge = game.Engine().ActiveScene().Clone(*prefabs.spriteCombo);
    badge->SetActive(true);
    badge->GetTransform().SetPosition({1.0f, -2.0f, 0.0f});
    engine::Tweens::MoveY(badge->GetTransform(), 0.5f, 0.8f);
    game.StepSeconds(0.35f);
    EXPECT_TRUE(game.SavePng((out / "combo_badge.png").string()));
    engine::Tweens::KillTarget(&badge->GetTransform());
    badge->SetActive(false);

    Components::GamePlay().gameStage = Component::GameStage::GAME_OVER;
    ui.GameOver();
    game.StepSeconds(2.6f);
    EXPECT_TRUE(game.SavePng((out / "game_over.png").string()));

    ui.Replay();
    player.score = player.bestScore = 6310;
    player.oldBestScore = 5125;
    ui.GameOver();
    game.StepSeconds(1.0f + 1.0f + 0.3f);
    EXPECT_TRUE(game.SavePng((out / "new_record_flight.png").string()));
    game.StepSeconds(2.0f);
    EXPECT_TRUE(game.SavePng((out / "game_over_record.png").string()));

    ui.Replay();
    ui.PanelHighScore();
    game.StepSeconds(1.0f);
    EXPECT_TRUE(game.SavePng((out / "high_score.png").string()));

    ui.Replay();
    ui.panelContinue->SetActive(true);
    ui.ShowShadow();
    game.StepSeconds(0.5f);
    EXPECT_TRUE(game.SavePng((out / "continue.png").string()));
}

TEST(HudScreenshots, TheKeyboardCursorBesideAHint) {
    const char* dir = std::getenv("TILEWISE_SHOTS_DIR");
    if (!dir || !*dir) {
        GTEST_SKIP() << "set TILEWISE_SHOTS_DIR to write the pictures";
    }
    const std::filesystem::path out(dir);
    std::filesystem::create_directories(out);
    KeloPuzzle::testing::GameHarness game{KeloPuzzle::testing::GameHarness::Options{3, false, {}}};
    // A board with a clearing move, so the hint comes up after its idle delay.
    Controllers::Get<HintController>()->StopShowingHint();
    ASSERT_TRUE(game.BuildBoard({{2, 0, 0, 0}, {1, 3, 0, 1}, {1, 0, 1, 2}, {2, 2, 1, 3}, {0, 0, 2, 4}, {3, 1, -1, 0}}));
    for (engine::Input::Key key : {engine::Input::Key::Up, engine::Input::Key::Up, engine::Input::Key::Right}) {
        engine::Input::FeedKeyDown(key);
        game.Step();
        engine::Input::FeedKeyUp(key);
        game.Step();
    }
    game.StepSeconds(5.5f);
    EXPECT_TRUE(game.SavePng((out / "keyboard_cursor_and_hint.png").string()));
}
