// The interface controller in the real game scene: the settings strip and its guards, the
// game-over panel (slides, count-up, cup or record), the high-score panel, the shadow, the
// buttons' log lines, the keys and the layout that keeps the board clear of the header.
#include "game/presentation/UIController.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/board/BoardController.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIEffects.h"
#include "game/scenes/GameDataHolder.h"
#include "game/scenes/MainGameScene.h"
#include "game/services/ServicesManager.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::Component::GamePlayStage;
using KeloPuzzle::Component::GameStage;

namespace {

// Drives the interface controller in the whole game scene and reads back what a player would see
// or hear: positions, sprites, texts, active flags and the silent backend's plays with their start
// times. Tests call the controller, raise the hub's events or feed keys, then step the game
// through the tweens and look again. The fixture starts each test with a running game and an idle
// board, because the settings button needs both, and with an empty list of plays. The layout tests
// at the end do without the fixture and check that the board stays clear of the header.
struct UIFixture : ::testing::Test {
    KeloPuzzle::testing::GameHarness game{KeloPuzzle::testing::GameHarness::Options{1, false, {}}};
    // Members are built in the order of their declaration: the game has to come first, because the
    // controller is looked up in the scene it builds.
    UIController& ui = *Controllers::Get<UIController>();

    UIFixture() {
        Components::GamePlay().gameStage = GameStage::GAME_PLAYING;
        Components::GamePlay().gamePlayStage = GamePlayStage::NONE;
        // Forgets what was played while the game started, so the tests count only their own
        // sounds.
        Backend().ClearPlayed();
    }

    engine::SilentAudioBackend& Backend() {
        return static_cast<engine::SilentAudioBackend&>(
            game.Engine().GetEngine().System<engine::AudioSystem>().Backend());
    }
    /// Start times of the clip's plays, in seconds of the unscaled clock.
    std::vector<double> Plays(const std::string& clip) {
        std::vector<double> at;
        for (const auto& p : Backend().Played()) {
            if (p.Clip == clip) {
                at.push_back(p.StartTime);
            }
        }
        return at;
    }
    /// Volumes of the plays of one of the normal sounds.
    std::vector<float> Volumes(SoundList sound) {
        // The sound's number is its index in the clip list, and the plays are then matched by the
        // clip's name. Two sounds sharing a clip name would be counted together.
        const std::string& clip = Controllers::Get<SoundController>()->m_AudioClipsNormal[size_t(sound)]->Name();
        std::vector<float> volumes;
        for (const auto& p : Backend().Played()) {
            if (p.Clip == clip) {
                volumes.push_back(p.Volume);
            }
        }
        return volumes;
    }
    // The same clock as the start times from Plays, so the two can be subtracted.
    double Now() { return game.Engine().GetEngine().Time().UnscaledTime; }
    EventsList& Events() { return *Controllers::Get<EventController>()->m_EventsList; }
    void Raise(EventObject* e) { Controllers::Get<EventController>()->RaiseEvent(e, EventParam(nullptr)); }
    float X(engine::UIRect* r) { return r->AnchoredPosition().x; }
    // The press gets a frame of its own, so its effect can be checked as soon as this returns. The
    // release is fed without a step and is taken in by the next one; two calls in a row for the
    // same key still count as two presses.
    void Key(engine::Input::Key key) {
        engine::Input::FeedKeyDown(key);
        game.Step();
        engine::Input::FeedKeyUp(key);
    }
};

} // namespace

// [SECTION] Settings strip

TEST_F(UIFixture, TheStripOpensAndClosesToItsPlacesAndSwapsTheButtonFace) {
    ui.ButtonSetting();
    // No frame has run yet: the flag, the button's face and the strip buttons' visibility change
    // in the call itself, while restarting stays refused until the slide has ended.
    EXPECT_TRUE(ui.IsShowSetting());
    EXPECT_FALSE(ui.IsAllowRestart());
    EXPECT_EQ(ui.m_BtnPauseImg->Sprite, ui.m_BtnPauseSprites[1]);
    EXPECT_TRUE(ui.m_BtnReplay->Object().ActiveSelf());
    // The 0.05 s on top leaves room for the frame that ends the slide, so the final places can be
    // compared exactly.
    game.StepSeconds(ui.m_TimeUI + 0.05f);
    EXPECT_TRUE(ui.IsAllowRestart());
    // The best-score header takes the place the score header has while the strip is closed, -265,
    // and the score header moves 460 further left, to -725.
    EXPECT_FLOAT_EQ(X(ui.m_PanelBestScoreHeader), -265.0f);
    EXPECT_FLOAT_EQ(X(ui.m_PanelScoreHeader), -725.0f);
    EXPECT_FLOAT_EQ(X(ui.m_BtnReplay), -5.0f);
    EXPECT_FLOAT_EQ(X(ui.m_BtnSound), 182.5f);
    EXPECT_FLOAT_EQ(ui.m_BtnSound->GetTransform().LocalScale().x, 1.0f);

    ui.ButtonSetting();
    EXPECT_EQ(ui.m_BtnPauseImg->Sprite, ui.m_BtnPauseSprites[0]);
    EXPECT_TRUE(ui.IsShowSetting()); // until the slide ends
    // The buttons stay active while they slide away and are switched off only at the end, together
    // with the flag.
    game.StepSeconds(ui.m_TimeUI + 0.05f);
    EXPECT_FALSE(ui.IsShowSetting());
    EXPECT_FLOAT_EQ(X(ui.m_PanelBestScoreHeader), 102.0f);
    EXPECT_FLOAT_EQ(X(ui.m_PanelScoreHeader), -265.0f);
    EXPECT_FLOAT_EQ(X(ui.m_BtnReplay), 365.0f);
    EXPECT_FALSE(ui.m_BtnReplay->Object().ActiveSelf());
    EXPECT_FALSE(ui.m_BtnSound->Object().ActiveSelf());
}

// Each row breaks one condition and keeps the others as in an idle running game, so a failing row
// points to its guard.
TEST_F(UIFixture, TheSettingsButtonDoesNothingUnlessTheBoardIsIdleInARunningGame) {
    struct Case {
        const char* name;
        GamePlayStage stage;
        GameStage game;
        bool tutorial;
    };
    const Case cases[] = {{"dragging", GamePlayStage::DRAGING, GameStage::GAME_PLAYING, false},
                          {"settling", GamePlayStage::CALCULATOR, GameStage::GAME_PLAYING, false},
                          {"pushing", GamePlayStage::MOVING, GameStage::GAME_PLAYING, false},
                          {"tutorial", GamePlayStage::NONE, GameStage::GAME_PLAYING, true},
                          {"game over", GamePlayStage::NONE, GameStage::GAME_OVER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Components::GamePlay().gamePlayStage = c.stage;
        Components::GamePlay().gameStage = c.game;
        // The flag is copied into the lambda, so the function the controller keeps does not refer
        // to this test's table.
        ui.m_IsTutorialRunning = [t = c.tutorial] { return t; };
        Raise(Events().BUTTON_SETTING);
        EXPECT_FALSE(ui.IsShowSetting());
        EXPECT_FALSE(ui.IsMoving());
        EXPECT_FALSE(ui.m_BtnReplay->Object().ActiveSelf());
    }
    // The same press in an idle running game opens the strip (the event reaches the controller).
    Components::GamePlay().gamePlayStage = GamePlayStage::NONE;
    Components::GamePlay().gameStage = GameStage::GAME_PLAYING;
    // With no function set, the controller takes it that no tutorial is running, so the press
    // below must work.
    ui.m_IsTutorialRunning = nullptr;
    Raise(Events().BUTTON_SETTING);
    EXPECT_TRUE(ui.IsShowSetting());
}

TEST_F(UIFixture, EveryStripButtonSaysWhatItDoesAndTheHintButtonShowsItsState) {
    ui.ButtonSetting();
    game.StepSeconds(ui.m_TimeUI + 0.05f);
    const std::vector<engine::UIRect*> buttons = {ui.m_BtnReplay, ui.m_BtnSound, ui.m_BtnTutorial, ui.m_BtnHint};
    // Opposite corners are enough for an upright box: the result is left, bottom, right, top, so
    // index 3 is the upper edge.
    auto box = [](const engine::UIRect& r) {
        engine::Vec3 c[4];
        r.GetWorldCorners(c);
        return std::array<float, 4>{c[0].x, c[0].y, c[2].x, c[2].y};
    };
    // The comparisons are strict, so boxes that only touch do not count as overlapping: with x
    // from 0 to 2 and from 2 to 4, the test 2 < 2 fails.
    auto overlap = [](std::array<float, 4> a, std::array<float, 4> b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    std::vector<std::string> captions;
    for (engine::UIRect* button : buttons) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->Object().Name());
        std::vector<engine::UIText*> texts;
        button->Object().GetComponentsInChildren(texts);
        // Asserted and not just expected, because the lines below take the first text without
        // looking.
        ASSERT_EQ(texts.size(), 1u);
        captions.push_back(texts[0]->Text);
        const auto label = box(*texts[0]->Object().GetComponent<engine::UIRect>());
        // The label's upper edge is compared with the button's position, not with its lower edge,
        // so a label reaching a little into its own button still passes.
        EXPECT_LT(label[3], button->GetTransform().Position().y) << "the label sits under its button";
        for (engine::UIRect* other : buttons) {
            if (other != button) {
                EXPECT_FALSE(overlap(label, box(*other))) << "covers " << other->Object().Name();
            }
        }
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Restart", "Sound", "Tutorial", "Hints"}));
    auto* face = ui.m_BtnHint->Object().GetComponent<engine::UIImage>();
    ASSERT_EQ(ui.m_HintSprites.size(), 2u);
    EXPECT_EQ(face->Sprite, ui.m_HintSprites[0]);
    ui.ToggleHint();
    EXPECT_EQ(face->Sprite, ui.m_HintSprites[1]) << "struck through while hints are off";
    ui.ToggleHint();
    EXPECT_EQ(face->Sprite, ui.m_HintSprites[0]);
}

TEST_F(UIFixture, PressesWhileTheStripSlidesChangeNothing) {
    ui.ButtonSetting();
    game.StepSeconds(0.1f);
    // The header's place 0.1 s into the slide. Opening moves it left, so a press that turned the
    // slide round would leave it to the right of this value.
    const float best = X(ui.m_PanelBestScoreHeader);
    ui.ButtonSetting(); // opening: ignored
    EXPECT_TRUE(ui.IsShowSetting());
    EXPECT_EQ(ui.m_BtnPauseImg->Sprite, ui.m_BtnPauseSprites[1]);
    game.StepSeconds(ui.m_TimeUI);
    EXPECT_LT(X(ui.m_PanelBestScoreHeader), best); // kept going to its open place
    EXPECT_FLOAT_EQ(X(ui.m_PanelBestScoreHeader), -265.0f);

    ui.ButtonSetting(); // close
    game.StepSeconds(0.1f);
    ui.ButtonSetting(); // closing: ignored
    EXPECT_TRUE(ui.IsMoving());
    game.StepSeconds(ui.m_TimeUI);
    EXPECT_FALSE(ui.IsShowSetting());
    EXPECT_FALSE(ui.IsMoving());
}

TEST_F(UIFixture, AnOpenStripClosesItselfAfterThreeSecondsUnlessClosedByHand) {
    ui.ButtonSetting();
    // The two steps close in on the limit: at 2.9 s the strip is open and still, at 3.05 s it is
    // already moving.
    game.StepSeconds(2.9f);
    EXPECT_TRUE(ui.IsShowSetting());
    EXPECT_FALSE(ui.IsMoving());
    game.StepSeconds(0.15f);
    EXPECT_TRUE(ui.IsMoving()); // closing by itself
    game.StepSeconds(ui.m_TimeUI + 0.05f);
    EXPECT_FALSE(ui.IsShowSetting());

    // Closed by hand at 1 s and opened again at 2 s: the first auto-close must not fire at 3 s.
    ui.ButtonSetting();
    // Counted from the first opening, the strip is closed at 1 s, opened again at 2 s and checked
    // at 3.5 s and 5.1 s. A timer left from the first opening would go off at 3 s and show at the
    // first check; the second opening's own is due at 5 s.
    game.StepSeconds(1.0f);
    ui.ButtonSetting();
    game.StepSeconds(1.0f);
    ui.ButtonSetting();
    game.StepSeconds(1.5f); // 3.5 s after the first opening
    EXPECT_TRUE(ui.IsShowSetting());
    EXPECT_FALSE(ui.IsMoving());
    game.StepSeconds(1.6f); // 3.1 s after the second
    EXPECT_TRUE(ui.IsMoving());
}

// [SECTION] Game-over panel

TEST_F(UIFixture, TheCountUpShowsEachNumberOnceWithTicksThatNeverPileUp) {
    struct Case {
        int score;
        int maxTicks;
    };
    // The tick count is an upper limit and not an exact number, because a tick asked for while
    // another still sounds is dropped. A score of 0 has nothing to count and must stay silent.
    for (const Case c : {Case{0, 0}, Case{5, 4}, Case{1234, 70}}) {
        SCOPED_TRACE(c.score);
        Components::Player().score = c.score;
        Backend().ClearPlayed();
        std::vector<std::string> shown;
        ui.GameOver();
        // Only changes of the text are kept, in the order they appear. 120 frames can show at most
        // 120 texts, so for 1234 most numbers are skipped and the check is that none returns; only
        // the score of 5 must show every number.
        for (int f = 0; f < 120; ++f) {
            game.Step();
            if (shown.empty() || shown.back() != ui.m_TextScoreGO->Text) {
                shown.push_back(ui.m_TextScoreGO->Text);
            }
        }
        EXPECT_EQ(shown.front(), "0");
        EXPECT_EQ(shown.back(), std::to_string(c.score));
        // Direct repeats are already left out, so equal neighbours in the sorted copy mean that a
        // number came back after a different one. Sorting as text does for this, since only
        // equality matters.
        std::vector<std::string> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a number came back";
        const std::vector<double> ticks = Plays("tick");
        EXPECT_LE(int(ticks.size()), c.maxTicks);
        if (c.score == 5) {
            EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
        }
        const double tickLength = Controllers::Get<SoundController>()->m_AudioNumberCount->Duration();
        // Starts at the second tick, so no tick or a single one passes. The small tolerance takes
        // up rounding in the subtracted times.
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i] - ticks[i - 1], tickLength - 1e-6) << "a tick started over another";
        }
        // Hides the panel again, so the next score starts from a closed one.
        ui.Replay();
    }
}

TEST_F(UIFixture, WithoutARecordTheCupRingsAtOnePointThreeFiveSeconds) {
    Components::Player().score = 40;
    Components::Player().bestScore = 90;
    Components::Player().oldBestScore = 90;
    const double start = Now();
    ui.GameOver();
    EXPECT_TRUE(ui.panelGameOver->ActiveSelf());
    EXPECT_TRUE(ui.m_BGShadow->Object().ActiveSelf());
    EXPECT_TRUE(ui.gameoverIconsScore[0]->ActiveSelf());
    EXPECT_EQ(ui.m_TextBestScoreGO->Text, "90");
    EXPECT_FLOAT_EQ(ui.gameoverAnimObjs[0]->GetTransform().LocalScale().x, 0.5f);
    // The pieces wait off to alternating sides, odd ones on the left and even ones on the right.
    // Piece 0 does not slide but grows from half size, which is why the loop starts at 1.
    for (size_t j = 1; j < ui.gameoverAnimObjs.size(); ++j) {
        EXPECT_FLOAT_EQ(X(ui.gameoverAnimObjs[j]), j % 2 == 1 ? -1100.0f : 1100.0f) << j;
    }
    // The wait has 0.2 s for each sliding piece and 0.4 s for the last one to arrive: four pieces
    // in all would give 0.2 * 3 + 0.4 = 1.0 s.
    game.StepSeconds(0.2f * float(ui.gameoverAnimObjs.size() - 1) + 0.4f);
    for (size_t j = 1; j < ui.gameoverAnimObjs.size(); ++j) {
        EXPECT_NEAR(X(ui.gameoverAnimObjs[j]), 0.0f, 0.01f) << j;
    }
    EXPECT_FLOAT_EQ(ui.gameoverAnimObjs[0]->GetTransform().LocalScale().x, 1.0f);
    game.StepSeconds(0.5f);
    const std::vector<double> ring = Plays("cup_ring");
    ASSERT_EQ(ring.size(), 1u);
    // Measured from the GameOver call; the 0.02 s allows for the sound starting on a whole frame.
    EXPECT_NEAR(ring[0] - start, 1.35, 0.02);
    EXPECT_EQ(ui.iconAnim->PlayCount(), 1);
    EXPECT_TRUE(Plays("new_record").empty());
    EXPECT_FALSE(ui.isTweening);
}

TEST_F(UIFixture, ARecordHidesTheCupAndFliesTheBadgeWhileIsTweeningHolds) {
    // The best score already equals the new score when the panel opens, so it is the old best of
    // 80 that makes this a record.
    Components::Player().score = 120;
    Components::Player().bestScore = 120;
    Components::Player().oldBestScore = 80;
    // Kept because the flight uses the backdrop: when it is over, the backdrop must be hidden and
    // have this colour again, ready for the next record.
    const engine::Color backdrop = ui.m_blackBG->Tint;
    const double start = Now();
    ui.GameOver();
    EXPECT_FALSE(ui.gameoverIconsScore[0]->ActiveSelf());
    EXPECT_TRUE(ui.isTweening);
    EXPECT_FALSE(ui.m_highscoreEff->Object().ActiveSelf());
    EXPECT_NEAR(ui.m_highscoreEff->Position().y, 1.0f, 1e-4f);
    // Counted from GameOver, the checks fall at 1.05, 2.35, 2.8, 3.1 and 4.1 s. The tweening flag
    // is still set at 2.35 s and must be gone by 3.1 s, after the bounce.
    game.StepSeconds(1.05f);
    const std::vector<double> record = Plays("new_record");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_NEAR(record[0] - start, 1.0, 0.02);
    EXPECT_TRUE(ui.m_highscoreEff->Object().ActiveSelf());
    EXPECT_TRUE(ui.m_blackBG->Object().ActiveSelf());
    game.StepSeconds(1.3f); // +2.35: growing done, flying
    EXPECT_TRUE(ui.isTweening);
    EXPECT_GT(ui.m_highscoreEff->LocalScale().x, 1.3f);
    game.StepSeconds(0.45f); // +2.8: landed, bouncing
    EXPECT_TRUE(ui.starEffect->Object().ActiveSelf());
    game.StepSeconds(0.3f);
    EXPECT_FALSE(ui.isTweening);
    // On landing the badge becomes a child of the third piece, so it follows that piece's moves
    // and scaling from then on. Its place is therefore compared in world space with the record
    // icon's.
    EXPECT_EQ(ui.m_highscoreEff->Parent(), &ui.gameoverAnimObjs[2]->GetTransform());
    const engine::Vec3 spot = ui.gameoverIconsScore[1]->GetTransform().Position();
    EXPECT_NEAR(ui.m_highscoreEff->Position().x, spot.x, 1e-3f);
    EXPECT_NEAR(ui.m_highscoreEff->Position().y, spot.y, 1e-3f);
    EXPECT_FALSE(ui.m_blackBG->Object().ActiveSelf());
    EXPECT_EQ(ui.m_blackBG->Tint, backdrop);
    EXPECT_TRUE(Plays("cup_ring").empty());
    game.StepSeconds(1.0f);
    EXPECT_FALSE(ui.starEffect->Object().ActiveSelf());
}

TEST_F(UIFixture, ReplayOnGameOverShrinksThePiecesAndReplayHidesEverything) {
    Components::Player().score = 7;
    ui.GameOver();
    game.StepSeconds(2.0f);
    ui.ReplayOnGameOver();
    // The wait allows 0.1 s for each piece and 0.3 s for the last to finish, so four pieces would
    // give 0.7 s.
    game.StepSeconds(0.1f * float(ui.gameoverAnimObjs.size()) + 0.3f);
    for (size_t j = 1; j < ui.gameoverAnimObjs.size(); ++j) {
        EXPECT_FLOAT_EQ(ui.gameoverAnimObjs[j]->GetTransform().LocalScale().x, 0.0f) << j;
    }
    // The first piece is left at full size here; it goes out of sight only when Replay hides the
    // whole panel.
    EXPECT_FLOAT_EQ(ui.gameoverAnimObjs[0]->GetTransform().LocalScale().x, 1.0f);
    // Written by hand so that the header does not already read 0, and the 0 below has to come from
    // Replay.
    ui.m_TextScoreHeader->Text = "7";
    ui.Replay();
    EXPECT_EQ(ui.m_TextScoreHeader->Text, "0");
    EXPECT_FALSE(ui.panelGameOver->ActiveSelf());
    EXPECT_FALSE(ui.panelHighScore->ActiveSelf());
    EXPECT_FALSE(ui.m_BGShadow->Object().ActiveSelf());
    // The alpha must be back at 0 as well, or the next fade would not begin from a clear screen.
    EXPECT_FLOAT_EQ(ui.m_BGShadow->Alpha(), 0.0f);
}

TEST_F(UIFixture, TheHighScorePanelAndTheShadowThatFadesInOnce) {
    Components::Player().bestScore = 321;
    ui.PanelHighScore();
    EXPECT_EQ(Plays("high_score").size(), 1u);
    EXPECT_EQ(ui.m_TextBestScoreHighScore->Text, "321");
    EXPECT_TRUE(ui.panelHighScore->ActiveSelf());
    EXPECT_FLOAT_EQ(ui.m_BGShadow->Alpha(), 0.0f);
    // Stops partway, where the alpha is neither 0 nor 1, so a second call that started the fade
    // again would be noticed.
    game.StepSeconds(ui.m_TimeUI * 0.5f);
    const float halfway = ui.m_BGShadow->Alpha();
    EXPECT_GT(halfway, 0.0f);
    ui.ShowShadow(); // already shown: does not start over from 0
    EXPECT_FLOAT_EQ(ui.m_BGShadow->Alpha(), halfway);
    game.StepSeconds(ui.m_TimeUI);
    EXPECT_FLOAT_EQ(ui.m_BGShadow->Alpha(), 1.0f);
    ui.HideShadow();
    ui.HideShadow(); // hidden: nothing
    EXPECT_FALSE(ui.m_BGShadow->Object().ActiveSelf());
}

TEST_F(UIFixture, ScoresComeFromThePlayerRecordAndTheButtonsWriteTheirLines) {
    Components::Player().score = 1500;
    Components::Player().bestScore = 20000;
    ui.UpDateScore();
    ui.UpdateBestScore();
    EXPECT_EQ(ui.m_TextScoreHeader->Text, "1500"); // no grouping
    EXPECT_EQ(ui.m_TextBestScoreHeader->Text, "20000");

    engine::Log::Capture log;
    Raise(Events().BUTTON_RANK);
    Raise(Events().BUTTON_SHARE);
    Raise(Events().BUTTON_RATE);
    EXPECT_EQ(log.Count("Rank"), 1);
    EXPECT_EQ(log.Count("Share"), 1);
    // The identifier is asked from the application and not spelled out, so the check holds for
    // whatever name it carries.
    EXPECT_TRUE(log.Contains("Rate_" + engine::Application::Identifier()));
}

// [SECTION] Keys and the reduced-motion setting

TEST_F(UIFixture, EscTogglesTheStripMTheSoundAndRTheStoredReducedMotion) {
    SoundController& sound = *Controllers::Get<SoundController>();
    Key(engine::Input::Key::Escape);
    EXPECT_TRUE(ui.IsShowSetting());
    // The list was emptied before the test, so this also proves that one key press makes exactly
    // one click.
    EXPECT_EQ(Volumes(SoundList::BUTTON_CLICK), std::vector<float>{0.75f}) << "the click, at three quarters";
    // Long enough for the slide to end, since a press during the slide would be ignored, and short
    // of the three seconds after which the strip closes by itself.
    game.StepSeconds(0.5f);
    Key(engine::Input::Key::Escape);
    game.StepSeconds(0.5f);
    EXPECT_FALSE(ui.IsShowSetting());

    const bool muted = sound.IsMute();
    Key(engine::Input::Key::M);
    EXPECT_NE(sound.IsMute(), muted);
    Key(engine::Input::Key::M);
    EXPECT_EQ(sound.IsMute(), muted);

    EXPECT_FALSE(PlayerSettings::IsReducedMotion());
    Key(engine::Input::Key::R);
    EXPECT_TRUE(PlayerSettings::IsReducedMotion());
    // Read from the store by its key, which shows that the choice is saved and not just held in
    // memory; the default of 0 would fail if nothing had been written.
    EXPECT_EQ(ServicesManager::DataNormal()->GetInt(PlayerSettings::KEY_REDUCED_MOTION, 0), 1);

    // Reduced motion: the final score at once, no ticks, a shorter strip.
    Components::Player().score = 300;
    Backend().ClearPlayed();
    ui.GameOver();
    game.StepSeconds(0.3f);
    EXPECT_EQ(ui.m_TextScoreGO->Text, "300");
    EXPECT_TRUE(Plays("tick").empty());
    ui.Replay();
    // The settings button works only in a running game, so the stage is set before the strip is
    // opened again.
    Components::GamePlay().gameStage = GameStage::GAME_PLAYING;
    ui.ButtonSetting();
    game.StepSeconds(ui.m_TimeUI * PlayerSettings::REDUCED_MOTION_TIME_SCALE + 0.05f);
    EXPECT_FALSE(ui.IsMoving());
}

TEST_F(UIFixture, TabWalksThePanelButtonsAndEnterPressesTheFocusedOne) {
    Components::Player().bestScore = 5;
    ui.PanelHighScore();
    game.Step();
    std::vector<std::string> names;
    // Four presses for three buttons: the last one shows that the focus goes round from BtnShare
    // to BtnRate, and this is the button Enter presses below.
    for (int i = 0; i < 4; ++i) {
        Key(engine::Input::Key::Tab);
        ASSERT_NE(ui.FocusedButton(), nullptr);
        names.push_back(ui.FocusedButton()->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BtnRate", "BtnReplay", "BtnShare", "BtnRate"}));
    engine::Log::Capture log;
    Key(engine::Input::Key::Enter);
    EXPECT_TRUE(log.Contains("Rate_"));
    Key(engine::Input::Key::Left); // the board's cursor takes the keys back
    EXPECT_EQ(ui.FocusedButton(), nullptr);
}

TEST_F(UIFixture, WithTheStripOpenTheArrowsWalkItsButtonsAndEnterPressesOne) {
    ui.ButtonSetting();
    game.StepSeconds(ui.m_TimeUI + 0.05f);
    std::vector<std::string> names;
    // Right and Down both go forward and Left goes back. The first arrow finds nothing focused and
    // lands on the first button, so the walk ends on BtnSound and Enter flips the mute flag.
    for (engine::Input::Key key :
         {engine::Input::Key::Right, engine::Input::Key::Down, engine::Input::Key::Right, engine::Input::Key::Left}) {
        Key(key);
        ASSERT_NE(ui.FocusedButton(), nullptr);
        names.push_back(ui.FocusedButton()->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BtnReplay", "BtnSound", "BtnTutorial", "BtnSound"}));
    const bool muted = Controllers::Get<SoundController>()->IsMute();
    Key(engine::Input::Key::Enter);
    EXPECT_NE(Controllers::Get<SoundController>()->IsMute(), muted);
}

// [SECTION] Layout

TEST(HudLayout, HeaderBoardAndTrayShareTheScreenForEveryBoardSize) {
    using namespace MainGameLayout;
    // Heights are measured from the middle of the screen, so its upper edge is at half the
    // reference height and the header hangs down from there.
    const float headerBottom = REFERENCE_HEIGHT * 0.5f - HEADER_HEIGHT;
    // 13 widths by 19 heights, 247 boards in all, so both narrow and tall shapes are covered.
    for (int w = 4; w <= 16; ++w) {
        for (int h = 6; h <= 24; ++h) {
            const PlayAreaPlace p = PlacePlayArea(w, h);
            // Above the centre lie half the rows and the frame's rim, below it half the rows and
            // the tray, all scaled together. For 10 rows that is five cells plus the rim, times
            // the scale.
            const float top = p.CenterY + (float(h) * CELL_UNITS * 0.5f + FRAME_RIM) * p.Scale;
            const float bottom = p.CenterY - (float(h) * CELL_UNITS * 0.5f + TRAY_BELOW) * p.Scale;
            EXPECT_LE(top, headerBottom) << w << " x " << h;
            EXPECT_GE(bottom, -REFERENCE_HEIGHT * 0.5f) << w << " x " << h;
            // Half a cell is added to the board's width, so 4 columns need the room of 4.5 cells.
            // The 0.01 takes up rounding when a board fills the width exactly.
            EXPECT_LE((float(w) + 0.5f) * CELL_UNITS * p.Scale, REFERENCE_WIDTH + 0.01f) << w << " x " << h;
        }
    }
}

TEST(HudLayout, TheTopRowOfTheLargestBoardShowsBelowTheHeader) {
    // The size is changed in the data handed to the harness, so the scene is built for a 16 by 24
    // board from the start and not resized later.
    KeloPuzzle::testing::GameHarness game{KeloPuzzle::testing::GameHarness::Options{1, true, [](GameDataFiles& d) {
                                                                                        d.Board.width = 16;
                                                                                        d.Board.height = 24;
                                                                                    }}};
    engine::Vec3 corners[4];
    Controllers::Get<UIController>()->m_PanelScoreHeader->GetWorldCorners(corners);
    // Corner 0 is a lower corner, so its height is the lower edge of the score header.
    const float headerBottom = corners[0].y;
    const Component::Board& board = Components::Board();
    // Rows count from 0, so the top one is 23 here. One column is enough, as the cells of a row
    // share their height.
    const engine::Vec2 topCell = board.posGrid(board.boardHeight - 1, 0);
    // The grid position is the cell's centre; half a cell more gives its upper edge, which has to
    // stay below the header.
    EXPECT_LT(topCell.y + board.gridSize.y * 0.5f, headerBottom);
}
