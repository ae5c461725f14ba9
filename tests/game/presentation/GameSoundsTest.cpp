// Every synthesised cue: present, short, not clipping, and at levels that sit together.
#include "game/presentation/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/presentation/SoundList.h"

using namespace KeloPuzzle;

namespace {

struct Level {
    float Peak = 0.0f;
    float Rms = 0.0f;
};

Level Measure(const engine::AudioClip& clip) {
    Level l;
    double sum = 0.0;
    for (float s : clip.Samples()) {
        l.Peak = std::max(l.Peak, std::abs(s));
        sum += double(s) * double(s);
    }
    l.Rms = clip.Samples().empty() ? 0.0f : float(std::sqrt(sum / double(clip.Samples().size())));
    return l;
}

} // namespace

TEST(GameSounds, EveryCueIsShortCleanAndMatchedInLevel) {
    const GameSounds sounds = BuildGameSounds();
    ASSERT_EQ(int(sounds.Normal.size()), kSoundListCount);
    std::vector<engine::AudioClipPtr> cues = sounds.Normal;
    cues.insert(cues.end(), {sounds.ClearLine, sounds.ClearLine2, sounds.ClearLineGray, sounds.NumberCount});
    for (const engine::AudioClipPtr& clip : cues) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->Name());
        const Level l = Measure(*clip);
        // Clips are clamped to [-1, 1] when made, so a peak at the rail means it clipped.
        EXPECT_LT(l.Peak, 0.95f);
        EXPECT_GT(l.Peak, 0.12f) << "too quiet next to the others";
        EXPECT_GE(clip->Duration(), 0.02);
        EXPECT_LE(clip->Duration(), 1.5);
        // Starts and ends without a click: the first and last samples are near silence.
        EXPECT_LT(std::abs(clip->Samples().front()), 0.05f);
        EXPECT_LT(std::abs(clip->Samples().back()), 0.02f);
    }
    // The count-up tick repeats quickly: it must end well before the next number shows.
    EXPECT_LE(sounds.NumberCount->Duration(), 0.08);
}

TEST(GameSounds, SilentSoundsLastAsLongAsTheAudibleOnes) {
    // A process that plays nothing still times things by how long a clip plays.
    const GameSounds audible = BuildGameSounds();
    const GameSounds silent = BuildGameSounds(false);
    auto all = [](const GameSounds& g) {
        std::vector<engine::AudioClipPtr> clips = g.Normal;
        clips.insert(clips.end(), {g.ClearLine, g.ClearLine2, g.ClearLineGray, g.NumberCount, g.Music});
        return clips;
    };
    const auto a = all(audible), s = all(silent);
    ASSERT_EQ(a.size(), s.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(a[i] && s[i]) << i;
        SCOPED_TRACE(a[i]->Name());
        EXPECT_EQ(s[i]->Name(), a[i]->Name());
        EXPECT_EQ(s[i]->Frames(), a[i]->Frames());
        EXPECT_EQ(s[i]->Duration(), a[i]->Duration());
        EXPECT_EQ(Measure(*s[i]).Peak, 0.0f);
        EXPECT_TRUE(s[i]->Samples().empty()) << "silence holds no samples";
        EXPECT_GT(Measure(*a[i]).Peak, 0.0f);
    }
    // Silence is for that one build: the next one is heard again.
    EXPECT_GT(Measure(*BuildGameSounds().ClearLine).Peak, 0.0f);
}

TEST(GameSounds, TheMusicBedIsAQuietSeamlessLoop) {
    const GameSounds sounds = BuildGameSounds();
    ASSERT_TRUE(sounds.Music);
    const engine::AudioClip& music = *sounds.Music;
    EXPECT_NEAR(music.Duration(), 8.0, 0.01);
    const Level l = Measure(music);
    EXPECT_LT(l.Peak, 0.4f); // a bed under the effects
    EXPECT_GT(l.Rms, 0.005f);
    // The seam: the last and first samples are close, so the loop does not click.
    EXPECT_LT(std::abs(music.Samples().back() - music.Samples().front()), 0.02f);
}
