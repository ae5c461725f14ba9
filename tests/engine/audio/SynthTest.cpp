// Generated sound effects: length, level, pitch, envelope and reproducible noise.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Renders tones and noise and measures the samples instead of comparing them with stored
// waveforms. The peak gives the level, and rising zero crossings count cycles, which over a known
// time give the pitch. Noise is compared between seeds, and by how far neighbouring samples jump.
float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) {
        p = std::max(p, std::fabs(v));
    }
    return p;
}

// A simple wave rises through zero once a cycle. A start at exactly 0 is not counted, as nothing
// negative precedes it, so callers allow a small tolerance.
int RisingZeroCrossings(const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        n += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
    }
    return n;
}

TEST(SynthTest, ToneHasItsLengthLevelPitchAndFadesInAndOut) {
    const int rate = 48000;
    for (Synth::Wave wave : {Synth::Wave::Sine, Synth::Wave::Square, Synth::Wave::Triangle, Synth::Wave::Saw}) {
        Synth::Tone tone;
        tone.Shape = wave;
        tone.Frequency = 500.0f;
        tone.Duration = 0.2f;
        tone.Amplitude = 0.4f;
        std::vector<float> s = Synth::Render(tone, rate);
        ASSERT_EQ(s.size(), 9600u) << int(wave);
        EXPECT_LE(Peak(s), 0.4f + 1e-6f);
        EXPECT_GT(Peak(s), 0.35f);
        EXPECT_NEAR(RisingZeroCrossings(s), 100, 2) << "500 Hz for 0.2 s, wave " << int(wave);
        EXPECT_FLOAT_EQ(s.front(), 0.0f) << "attack starts from silence";
        EXPECT_NEAR(s.back(), 0.0f, 0.4f / 900.0f) << "release ends in silence";
    }

    // An exponential glide from 200 Hz to 800 Hz: 100 (4^u - 1) / ln 4 cycles by u = t / 0.5 s,
    // so about 23 in the first 0.1 s and 70 in the last.
    Synth::Tone glide;
    glide.Frequency = 200.0f;
    glide.FrequencyEnd = 800.0f;
    glide.Duration = 0.5f;
    std::vector<float> s = Synth::Render(glide, rate);
    // Each slice is 4800 samples, or 0.1 s. A linear glide would give about 26 and 74 cycles,
    // outside both tolerances.
    std::vector<float> head(s.begin(), s.begin() + rate / 10), tail(s.end() - rate / 10, s.end());
    EXPECT_NEAR(RisingZeroCrossings(head), 23, 2);
    EXPECT_NEAR(RisingZeroCrossings(tail), 70, 2);

    // Nonsense gives silence of no length rather than garbage.
    Synth::Tone bad;
    bad.Duration = -1.0f;
    EXPECT_TRUE(Synth::Render(bad, rate).empty());
    EXPECT_TRUE(Synth::Render(Synth::Tone{}, 0).empty());
    // Too long a duration is cut to the maximum, whereas a negative one gives nothing.
    bad.Duration = 1e9f;
    EXPECT_EQ(Synth::Render(bad, 8000).size(), size_t(Synth::MaxDuration * 8000));
}

TEST(SynthTest, NoiseIsReproduciblePerSeedAndMixingLayersSounds) {
    Synth::Noise noise;
    noise.Duration = 0.05f;
    // Without fades the level is even throughout, so the peak reflects the noise itself.
    noise.Env.Attack = 0.0f;
    noise.Env.Release = 0.0f;
    std::vector<float> a = Synth::Render(noise, 8000);
    std::vector<float> again = Synth::Render(noise, 8000);
    noise.Seed = 2;
    std::vector<float> other = Synth::Render(noise, 8000);
    ASSERT_EQ(a.size(), 400u);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, other);
    EXPECT_LE(Peak(a), 0.5f);
    EXPECT_GT(Peak(a), 0.4f);

    // The seed is still 2, so this differs from the previous render in smoothing alone.
    noise.Smoothing = 0.9f;
    std::vector<float> dark = Synth::Render(noise, 8000);
    auto roughness = [](const std::vector<float>& s) {
        float r = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) {
            r += std::fabs(s[i] - s[i - 1]);
        }
        return r;
    };
    EXPECT_LT(roughness(dark), roughness(other) * 0.3f);

    std::vector<float> mix{1.0f, 1.0f};
    // 0.00025 s at 8000 Hz is sample 2, just past the existing two. The layer is doubled to 1.0
    // and the buffer grows to five samples; an overlap would show as 2.0.
    Synth::MixInto(mix, {0.5f, 0.5f, 0.5f}, 2.0f, Synth::SampleAt(0.00025f, 8000));
    EXPECT_EQ(mix, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
}

} // namespace
} // namespace engine
