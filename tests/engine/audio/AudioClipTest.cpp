// Clip construction: what buffers are accepted, how samples are cleaned and how long clips last.
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Checks three ways to build a clip: from float samples, from 16-bit integers and as silence that
// holds no samples. Refused input yields a null pointer, so a clip is tested before it is read.
// Refusals also log, so logging is made quiet around the deliberate ones and restored afterwards.
TEST(AudioClipTest, RejectsBuffersThatAreNotWholeFramesAtASaneRate) {
    struct Case {
        size_t Samples;
        int Rate;
        int Channels;
        bool Accepted;
    };
    // The rows pin both edges of the rate, 1000 and 384000 Hz. 101 samples in stereo would leave
    // half a frame, while no samples at all make a valid, empty clip.
    const std::vector<Case> cases = {
        {100, 44100, 1, true},  {100, 44100, 2, true},   {0, 44100, 1, true},     {101, 44100, 2, false},
        {100, 44100, 3, false}, {100, 44100, 0, false},  {100, 999, 1, false},    {100, 1000, 1, true},
        {100, 384000, 2, true}, {100, 384001, 1, false}, {100, -44100, 1, false},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier refusal's message out of this check.
        Log::Capture log;
        AudioClipPtr clip = AudioClip::FromSamples(std::vector<float>(c.Samples), c.Rate, c.Channels, "beep");
        EXPECT_EQ(clip != nullptr, c.Accepted) << c.Samples << " samples, " << c.Rate << " Hz, " << c.Channels;
        EXPECT_EQ(log.Contains("'beep'"), !c.Accepted) << "a refusal names the clip";
    }
    Log::SetQuiet(false);
}

TEST(AudioClipTest, CleansSamplesAndKnowsItsLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Six samples in two channels are 3 frames. NaN becomes 0, while 2.0 and minus infinity are
    // clamped to 1 and -1.
    AudioClipPtr clip = AudioClip::FromSamples({0.5f, nan, 2.0f, -inf, -0.25f, 0.0f}, 4000, 2, "mix");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 0.0f, 1.0f, -1.0f, -0.25f, 0.0f}));
    EXPECT_EQ(clip->Frames(), 3u);
    EXPECT_DOUBLE_EQ(clip->Duration(), 3.0 / 4000.0);
    EXPECT_EQ(clip->Name(), "mix");

    // Integers are divided by 32768, so -32768 gives exactly -1 and 32767 stays just below 1.
    const std::vector<int16_t> pcm{0, 16384, -32768, 32767};
    AudioClipPtr fromInt = AudioClip::FromPcm16(pcm, 8000, 1, "pcm");
    ASSERT_NE(fromInt, nullptr);
    EXPECT_EQ(fromInt->Samples(), (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_DOUBLE_EQ(fromInt->Duration(), 0.0005);
    EXPECT_NE(fromInt->Id(), clip->Id());
}

TEST(AudioClipTest, SilenceKeepsItsLengthWithoutSamples) {
    AudioClipPtr quiet = AudioClip::Silence(22050, 44100, 2, "quiet");
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->Name(), "quiet");
    // The length is given in frames, so stereo does not halve it: 22050 / 44100 is 0.5 s.
    EXPECT_EQ(quiet->Frames(), 22050u);
    EXPECT_EQ(quiet->Channels(), 2);
    EXPECT_DOUBLE_EQ(quiet->Duration(), 0.5);
    EXPECT_TRUE(quiet->Samples().empty());
    EXPECT_NE(AudioClip::Silence(1, 44100, 1, "other")->Id(), quiet->Id());
    // The rules of the rate and channels hold for silence too.
    Log::SetQuiet(true);
    EXPECT_FALSE(AudioClip::Silence(10, 10, 1, "too slow"));
    EXPECT_FALSE(AudioClip::Silence(10, 44100, 3, "three channels"));
    Log::SetQuiet(false);
}

} // namespace
} // namespace engine
