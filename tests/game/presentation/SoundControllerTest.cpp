// The sound controller: the stored mute flag, effects and ticks on their sources, dropped ticks.
#include "game/presentation/SoundController.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/DataController.h"
#include "game/core/EventController.h"
#include "game/scenes/GameWiring.h"
#include "game/services/ServicesManager.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

using namespace KeloPuzzle;

namespace {

// Runs the sound controller in a small hand-built scene over a silent audio backend and judges it
// by the backend's list of plays, the music source's volume and the stored mute flag. The
// constructor resets the game state first; a test may then store a flag, and only after that calls
// Launch, which builds the scene, makes it active and runs a frame. From then on the fixture's raw
// pointers lead into a scene that the engine owns. Button presses go through the event hub and not
// straight to the controller.
struct SoundFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    StringData strings;
    EventObject soundEvent{"BUTTON_SOUND"};
    EventsList events;
    SoundController* sound = nullptr;
    engine::GameObject* faceOn = nullptr;
    engine::GameObject* faceOff = nullptr;

    SoundFixture() {
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        strings.keyIsMute = "IsMute";
        events.BUTTON_SOUND = &soundEvent;
    }

    void Launch() {
        auto scene = std::make_unique<engine::Scene>("MainGame");
        engine::GameObject* hubObj = scene->CreateObject("EventController");
        auto* data = scene->CreateObject("Data", &hubObj->GetTransform())->AddComponent<DataController>();
        data->m_StringData = &strings;
        WireDataController(*data);
        engine::GameObject* soundObj = scene->CreateObject("Sound", &hubObj->GetTransform());
        sound = soundObj->AddComponent<SoundController>();
        sound->m_AudioSource =
            scene->CreateObject("Fx", &soundObj->GetTransform())->AddComponent<engine::AudioSource>();
        sound->m_MusicSource =
            scene->CreateObject("Music", &soundObj->GetTransform())->AddComponent<engine::AudioSource>();
        sound->m_NumberCount =
            scene->CreateObject("Tick", &soundObj->GetTransform())->AddComponent<engine::AudioSource>();
        auto clip = engine::AudioClip::FromSamples(std::vector<float>(4410, 0.1f), 44100, 1, "c"); // 0.1 s
        // All the effects share this one clip, so the tests here tell plays apart by count, order
        // and volume, not by name.
        sound->m_AudioClipsNormal.assign(kSoundListCount, clip);
        sound->m_AudioClearLine = clip;
        sound->m_AudioNumberCount = clip;
        faceOn = scene->CreateObject("On");
        faceOff = scene->CreateObject("Off");
        sound->m_ButtonSoundOn = faceOn;
        sound->m_ButtonSoundOff = faceOff;
        hubObj->AddComponent<EventController>()->m_EventsList = &events;
        // The scene is moved to the engine here, so the wiring has to be finished above. The tests
        // look at the controller straight after Launch, hence the one frame that follows.
        h.GetEngine().SetActiveScene(std::move(scene));
        h.Step();
    }

    engine::SilentAudioBackend& Backend() {
        return static_cast<engine::SilentAudioBackend&>(h.GetEngine().System<engine::AudioSystem>().Backend());
    }
    // A running total that nothing in this fixture clears, so the counts a test expects add up
    // from line to line.
    size_t Played() { return Backend().Played().size(); }
    void Press() { Controllers::Get<EventController>()->RaiseEvent(&soundEvent, EventParam(nullptr)); }
};

} // namespace

TEST_F(SoundFixture, FreshInstallStartsWithSoundOnAndTwoPressesComeBack) {
    Launch();
    EXPECT_FALSE(sound->IsMute());
    EXPECT_TRUE(faceOn->ActiveSelf());
    EXPECT_FALSE(faceOff->ActiveSelf());
    EXPECT_FLOAT_EQ(sound->m_MusicSource->Volume(), 1.0f);

    Press();
    EXPECT_TRUE(sound->IsMute());
    EXPECT_TRUE(faceOff->ActiveSelf());
    EXPECT_FLOAT_EQ(sound->m_MusicSource->Volume(), 0.0f);
    // The default of -1 differs from both stored values, so a flag that was never written cannot
    // pass for 0 or 1.
    EXPECT_EQ(ServicesManager::DataNormal()->GetInt("IsMute", -1), 1);
    Press();
    EXPECT_FALSE(sound->IsMute());
    EXPECT_EQ(ServicesManager::DataNormal()->GetInt("IsMute", -1), 0);
}

TEST_F(SoundFixture, TheStoredChoiceSurvivesALaunchAndSilencesEverything) {
    // Stored before the scene exists, as an earlier run would have left it.
    ServicesManager::DataNormal()->SetInt("IsMute", 1);
    Launch();
    EXPECT_TRUE(sound->IsMute());
    sound->PlaySoundNormal(SoundList::MOVESUCCESS, 1.0f);
    sound->PlayClearLine();
    sound->PlayNumberCouting();
    EXPECT_EQ(Played(), 0u);
}

TEST_F(SoundFixture, TicksArePlayedOneAtATimeAndCombosPlayNothing) {
    Launch();
    sound->PlayNumberCouting();
    sound->PlayNumberCouting(); // still sounding: dropped
    EXPECT_EQ(Played(), 1u);
    // 0.15 s outlasts the 0.1 s clip, so the next tick is taken and the total goes from 1 to 2.
    h.StepSeconds(0.15f);
    sound->PlayNumberCouting();
    EXPECT_EQ(Played(), 2u);
    sound->PlaySoundCombo(5);
    EXPECT_EQ(Played(), 2u);
    sound->PlaySoundNormal(SoundList::LIGHTING, 0.5f);
    EXPECT_EQ(Played(), 3u);
}

TEST_F(SoundFixture, EachEffectSoundsAtTheVolumeItWasPlayedWith) {
    Launch();
    sound->PlaySoundNormal(SoundList::BUTTON_CLICK, 0.5f);
    sound->PlaySoundNormal(SoundList::MOVESUCCESS, 1.0f);
    sound->PlaySoundNormal(SoundList::LIGHTING, 0.25f);
    std::vector<float> volumes;
    for (const auto& played : Backend().Played()) {
        volumes.push_back(played.Volume);
    }
    // All three were started without a frame between them, so a volume carried over from one play
    // to another would show here. The values are exact in binary, which allows a plain comparison.
    EXPECT_EQ(volumes, (std::vector<float>{0.5f, 1.0f, 0.25f}));
}
