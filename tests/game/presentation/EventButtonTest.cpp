// Event buttons: a click raises the event and plays the click sound; with a pulse configured, a
// second click during the pulse is dropped entirely.
#include "game/presentation/EventButton.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/presentation/SoundController.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

using namespace KeloPuzzle;

namespace {

// Clicks an event button through the real input path and counts what follows: events raised at the
// hub and clips played on the silent audio backend. The constructor resets the game state, builds
// a scene with camera, event hub, sound controller and one button, activates it, and only then
// looks up the hub to listen. Click feeds a press and a release in separate frames. Tests set
// m_ScaleOnClick to turn the pulse on; it is off otherwise.
struct ButtonFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    EventObject setting{"BUTTON_SETTING"};
    EventsList events;
    EventButton* button = nullptr;
    int raised = 0;

    ButtonFixture() {
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        events.BUTTON_SETTING = &setting;
        auto scene = std::make_unique<engine::Scene>("MainGame");
        engine::GameObject* cam = scene->CreateObject("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        engine::GameObject* hubObj = scene->CreateObject("EventController");
        hubObj->AddComponent<EventController>()->m_EventsList = &events;
        auto* sound = scene->CreateObject("SoundController", &hubObj->GetTransform())->AddComponent<SoundController>();
        sound->m_AudioSource = sound->Object().AddComponent<engine::AudioSource>();
        // One slot for each sound in the list, but only slot 0 gets a clip: 441 samples at 44100
        // Hz, or 10 ms.
        sound->m_AudioClipsNormal.resize(kSoundListCount);
        sound->m_AudioClipsNormal[0] = engine::AudioClip::FromSamples(std::vector<float>(441, 0.1f), 44100, 1, "click");

        engine::Canvas* canvas = engine::UI::CreateCanvas(*scene, "Canvas");
        engine::UIButton* ui = engine::UI::CreateButton(canvas->GetTransform(), "Settings", {200, 200});
        button = ui->Object().AddComponent<EventButton>();
        button->m_EventObj = &setting;
        button->m_ImgBgButton = ui->Object().GetComponent<engine::UIImage>();
        h.GetEngine().SetActiveScene(std::move(scene));
        // The listener captures this fixture, whose counter it raises; the step after it runs one
        // frame before a test's first click.
        Controllers::Get<EventController>()->ListenEvent(&setting, [this](EventParam) { ++raised; });
        h.Step();
    }

    void Click() {
        // The button sits in the middle of the 1080 x 1920 screen.
        engine::Input::FeedPointerDown(0, {540, 960});
        // A frame must pass between press and release, so that the button sees them as two
        // changes.
        h.Step();
        engine::Input::FeedPointerUp(0, {540, 960});
        h.Step();
    }

    // The cast holds only while the harness runs on the silent backend. Its records add up over a
    // test, so counts are totals, not per click.
    const std::vector<engine::SilentAudioBackend::PlayRecord>& Heard() {
        auto& backend = static_cast<engine::SilentAudioBackend&>(h.GetEngine().System<engine::AudioSystem>().Backend());
        return backend.Played();
    }
    size_t ClicksHeard() { return Heard().size(); }
};

} // namespace

TEST_F(ButtonFixture, WithoutAPulseEveryClickRaisesAndPlays) {
    for (int i = 0; i < 3; ++i) {
        Click();
    }
    EXPECT_EQ(raised, 3);
    ASSERT_EQ(ClicksHeard(), 3u);
    for (const auto& played : Heard()) {
        EXPECT_FLOAT_EQ(played.Volume, 0.75f) << "a click sounds at three quarters";
    }
    EXPECT_FALSE(button->IsTweening());
}

TEST_F(ButtonFixture, ASecondClickDuringThePulseIsDropped) {
    button->m_ScaleOnClick = 0.9f;
    Click();
    EXPECT_TRUE(button->IsTweening());
    Click(); // two frames later: inside the 0.2 s pulse
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(ClicksHeard(), 1u);
    // 0.25 s goes past the end of the 0.2 s pulse, after which clicks count again.
    h.StepSeconds(0.25f);
    EXPECT_FALSE(button->IsTweening());
    Click();
    EXPECT_EQ(raised, 2);
}

TEST_F(ButtonFixture, APulseKilledFromOutsideLeavesTheButtonAnsweringAtItsRestSize) {
    button->m_ScaleOnClick = 0.9f;
    // The pulse scales the background image, so the rest size is checked on its transform.
    engine::Transform& face = button->m_ImgBgButton->GetTransform();
    Click();
    ASSERT_TRUE(button->IsTweening());
    // What a new game does to every tween, a frame into the pulse.
    engine::Tweens::KillAll(false);
    EXPECT_FALSE(button->IsTweening());
    // The pulse was cut short, yet the scale must be back at 1, or the next pulse would start from
    // a shrunken button.
    EXPECT_FLOAT_EQ(face.LocalScale().x, 1.0f);
    // Were the button still to think itself in a pulse, this click would be dropped and both
    // counts would stay at 1.
    Click();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(ClicksHeard(), 2u);
}
