// Audio sources on the silent backend: volumes reach the backend, playback ends on the clock,
// one-shots overlap the main clip, sources fall silent with their objects, and the backend's record
// of what started stays bounded.
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

// Frame and clip lengths are exact binary fractions, so "after the duration" is exact too.
constexpr float Frame = 0.125f;

// In mono, samples equal frames: 0.25 s gives 2000 samples, which is exactly two steps of the test
// clock. The cast cuts off fractions, so lengths should be multiples of 1/8000 s.
AudioClipPtr ClipOf(double seconds, const char* name) {
    const int rate = 8000;
    return AudioClip::FromSamples(std::vector<float>(size_t(seconds * rate), 0.1f), rate, 1, name);
}

// Gives each test a source in the active scene and a backend that records starts instead of
// sounding them. The harness owns the engine, and the bare pointers only look into it.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<SilentAudioBackend>();
        // Taken before the move, which leaves the unique_ptr empty. The audio system owns the
        // backend from then on, so this pointer must not be used once another backend is
        // installed.
        silent = owned.get();
        harness.GetEngine().System<AudioSystem>().SetBackend(std::move(owned));
        object = harness.ActiveScene().CreateObject("speaker");
        source = object->AddComponent<AudioSource>();
    }
    // Each step is 0.125 s, so two steps finish the quarter clip and eight finish the second one.
    void Frames(int n) { harness.Step(n, Frame); }

    testing::EngineHarness harness;
    SilentAudioBackend* silent = nullptr;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
    AudioClipPtr quarter = ClipOf(0.25, "quarter");
    AudioClipPtr second = ClipOf(1.0, "second");
};

TEST_F(AudioSourceTest, VolumeIsSourceVolumeTimesOneShotScaleAndFollowsChanges) {
    source->SetVolume(0.5f);
    // The one-shot starts first and is therefore entry 0 of the record, at 0.5 x 0.6 = 0.3. The
    // main clip has no scale and gets the plain 0.5.
    source->PlayOneShot(quarter, 0.6f);
    source->Clip = second;
    source->Play();
    ASSERT_EQ(silent->Played().size(), 2u);
    EXPECT_EQ(silent->Played()[0].Clip, "quarter");
    EXPECT_FLOAT_EQ(silent->Played()[0].Volume, 0.3f);
    EXPECT_FALSE(silent->Played()[0].Loop);
    EXPECT_EQ(silent->Played()[1].Clip, "second");
    EXPECT_FLOAT_EQ(silent->Played()[1].Volume, 0.5f);

    // Sounds already playing follow the source's volume and mute.
    const VoiceId oneShot = silent->Played()[0].Voice, main = silent->Played()[1].Voice;
    source->SetVolume(0.8f);
    // The one-shot keeps its own scale when the source's volume changes: 0.8 x 0.6 = 0.48.
    EXPECT_FLOAT_EQ(silent->VolumeOf(oneShot), 0.48f);
    EXPECT_FLOAT_EQ(silent->VolumeOf(main), 0.8f);
    source->SetMute(true);
    EXPECT_FLOAT_EQ(silent->VolumeOf(main), 0.0f);
    EXPECT_TRUE(source->IsPlaying()) << "muted sources keep playing";
    // A one-shot started while muted still gets a voice, at volume 0. Unmuting can then raise it
    // to 0.8, which would fail if the start had been skipped.
    source->PlayOneShot(quarter);
    EXPECT_FLOAT_EQ(silent->Played().back().Volume, 0.0f);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(silent->VolumeOf(silent->Played().back().Voice), 0.8f);

    // Out-of-range values are clamped, not passed on.
    struct Case {
        float Volume, Scale, Expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Volume and scale are each clamped before they are multiplied: 0.5 x 3.0 counts as 0.5 x 1.0.
    // Clamping only the product would give 1.0. NaN counts as 0 on either side.
    for (Case c : {Case{2.0f, 1.0f, 1.0f}, Case{-1.0f, 1.0f, 0.0f}, Case{nan, 1.0f, 0.0f}, Case{0.5f, 3.0f, 0.5f},
                   Case{0.5f, -2.0f, 0.0f}, Case{0.5f, nan, 0.0f}}) {
        source->SetVolume(c.Volume);
        source->PlayOneShot(quarter, c.Scale);
        EXPECT_FLOAT_EQ(silent->Played().back().Volume, c.Expected) << c.Volume << " x " << c.Scale;
    }
}

TEST_F(AudioSourceTest, TheSilentRecordKeepsTheLatestStartsInOrderAndStaysBounded) {
    // A long headless run starts sounds without end; the record drops its oldest, never its latest.
    const VoiceId total = VoiceId(SilentAudioBackend::kMaxPlayed * 5 / 2 + 3);
    // Voices go straight to the backend with consecutive numbers, so a number tells the order of
    // its start. The total is two and a half times the limit plus 3, which forces old entries out.
    for (VoiceId v = 1; v <= total; ++v) {
        silent->Start(v, quarter, 0.5f, false);
        ASSERT_LE(silent->Played().size(), SilentAudioBackend::kMaxPlayed) << "after " << v << " starts";
    }
    const auto& played = silent->Played();
    // Entries may be dropped in bulk, but at least half the limit must remain.
    ASSERT_GE(played.size(), SilentAudioBackend::kMaxPlayed / 2);
    EXPECT_EQ(played.back().Voice, total);
    // Numbers without gaps prove that entries were dropped from the front only and none were
    // reordered.
    for (size_t i = 1; i < played.size(); ++i) {
        ASSERT_EQ(played[i].Voice, played[i - 1].Voice + 1) << "at " << i;
    }
}

TEST_F(AudioSourceTest, PlaysForTheClipDurationOnTheUnscaledClock) {
    harness.GetEngine().Time().TimeScale = 0.0f; // game time stands still; sound does not
    source->Clip = quarter;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying()) << "0.25 s clip after 0.25 s";
    EXPECT_EQ(silent->PlayingCount(), 0);

    source->Loop = true;
    source->Play();
    // 40 steps are 5 s, twenty times the clip's length.
    Frames(40);
    EXPECT_TRUE(source->IsPlaying()) << "a loop plays until stopped";
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    // Loop is still set here, yet the one-shot ends: looping applies to the main clip alone.
    source->PlayOneShot(quarter);
    EXPECT_TRUE(source->IsPlaying()) << "a one-shot alone counts as playing";
    Frames(2);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapTheMainClipAndStopStopsAll) {
    source->Clip = second;
    source->Play();
    source->PlayOneShot(quarter);
    source->PlayOneShot(quarter);
    EXPECT_EQ(silent->PlayingCount(), 3);
    Frames(2);
    EXPECT_EQ(silent->PlayingCount(), 1) << "one-shots ended, the main clip goes on";
    EXPECT_TRUE(source->IsPlaying());

    // Play restarts the main clip alone; a running one-shot is left alone.
    source->PlayOneShot(second);
    Frames(2);
    // Two voices show that the old main voice was replaced: adding a new one would give three, and
    // stopping everything first would leave one.
    source->Play();
    EXPECT_EQ(silent->PlayingCount(), 2);
    Frames(6); // 1 s after the one-shot began: it is over, the restarted clip is not
    EXPECT_EQ(silent->PlayingCount(), 1);
    // The restarted clip has played 0.75 s by now, so two more steps bring it to exactly 1 s.
    Frames(2);
    EXPECT_FALSE(source->IsPlaying());

    // Both kinds of voice are running before Stop, so a Stop that reached only the main clip would
    // leave a count of 1.
    source->Play();
    source->PlayOneShot(second);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(silent->PlayingCount(), 0);
}

TEST_F(AudioSourceTest, InactiveDisabledAndDestroyedSourcesAreSilent) {
    source->Clip = second;
    source->Loop = true;
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "deactivating stops the source";
    // Both ways of starting a sound are tried, as each has to respect the inactive object.
    source->Play();
    source->PlayOneShot(quarter);
    EXPECT_EQ(silent->PlayingCount(), 0) << "an inactive source does not play";

    object->SetActive(true);
    source->Play();
    source->SetEnabled(false);
    EXPECT_EQ(silent->PlayingCount(), 0);
    source->SetEnabled(true);

    // A clone copies the settings but not the sound; destroying an object silences it.
    source->SetVolume(0.25f);
    source->Play();
    // The clone is made while the original loops, so a copied voice would show up as playing.
    GameObject* copy = harness.ActiveScene().Clone(*object);
    auto* copied = copy->GetComponent<AudioSource>();
    EXPECT_FALSE(copied->IsPlaying());
    EXPECT_EQ(copied->Clip, second);
    EXPECT_FLOAT_EQ(copied->Volume(), 0.25f);
    harness.ActiveScene().Destroy(object);
    // A looping clip cannot run out by itself, so the zero count comes from the destruction. The
    // object and its source must not be touched after this.
    Frames(1);
    EXPECT_EQ(silent->PlayingCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectWakes) {
    // The scene is filled before it becomes active, so the source has its clip and flags when it
    // wakes. Moving the scene into the engine leaves the music pointer valid, since only ownership
    // changes.
    auto scene = std::make_unique<Scene>("music");
    GameObject* obj = scene->CreateObject("music");
    auto* music = obj->AddComponent<AudioSource>();
    music->Clip = second;
    music->Loop = true;
    music->PlayOnAwake = true;
    EXPECT_FALSE(music->IsPlaying());
    harness.GetEngine().SetActiveScene(std::move(scene));
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(silent->Played().back().Loop);
}

TEST_F(AudioSourceTest, ReplacingTheBackendSilencesOldVoices) {
    source->Clip = second;
    source->Loop = true;
    source->Play();
    auto& audio = harness.GetEngine().System<AudioSystem>();
    auto fresh = std::make_unique<SilentAudioBackend>();
    SilentAudioBackend* next = fresh.get();
    audio.SetBackend(std::move(fresh));
    // The source still remembers a looping voice of the old backend, which must not count as
    // playing on the new one.
    EXPECT_FALSE(source->IsPlaying());
    source->PlayOneShot(quarter);
    EXPECT_TRUE(source->IsPlaying());
    // One entry, the one-shot: the old loop was not started again on the new backend.
    EXPECT_EQ(next->Played().size(), 1u);
    // Without a clip nothing starts, and 0 stands for no voice. The test's own voice numbers begin
    // at 1 accordingly.
    EXPECT_EQ(audio.Play(nullptr, 1.0f, false), 0u);
}

} // namespace
} // namespace engine
