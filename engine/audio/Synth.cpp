// Oscillators, envelope and noise for generated sound effects.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine::Synth {
namespace {

bool ValidRate(int rate) {
    return rate >= AudioClip::MinSampleRate && rate <= AudioClip::MaxSampleRate;
}

size_t SampleCount(float duration, int rate) {
    // Written as a negated comparison so that a NaN duration is rejected too.
    if (!ValidRate(rate) || !(duration > 0.0f)) {
        return 0;
    }
    // Rounds to the nearest sample: 0.1 s at 44100 gives 4410, while a duration under half a
    // sample gives 0 and so an empty sound.
    return size_t(std::lround(double(std::min(duration, MaxDuration)) * rate));
}

// Zero switches an envelope stage off, so negative, NaN and infinite settings act as if the stage
// were absent.
float Positive(float v) {
    return v > 0.0f && std::isfinite(v) ? v : 0.0f;
}

// The stages multiply. With attack 0.005, release 0.02, no decay and a duration of 0.1, the level
// is 0.5 at t = 0.0025, 1 in the middle and 0.5 again at t = 0.09.
float EnvelopeAt(const Envelope& env, float t, float duration) {
    float level = 1.0f;
    float attack = Positive(env.Attack);
    if (attack > 0.0f && t < attack) {
        level = t / attack;
    }
    if (float rate = Positive(env.DecayRate); rate > 0.0f) {
        level *= std::exp(-rate * t);
    }
    // A release longer than the sound is cut to its length, so the fade then starts at the first
    // sample and overlaps the attack.
    float release = std::min(Positive(env.Release), duration);
    if (release > 0.0f && t > duration - release) {
        level *= std::max(0.0f, (duration - t) / release);
    }
    return level;
}

float Oscillator(Wave shape, double phase, float duty) {
    // Phase counts periods, not radians, so only the fraction matters.
    double p = phase - std::floor(phase); // 0..1 within the period
    switch (shape) {
    case Wave::Sine:
        return float(std::sin(2.0 * double(Pi) * p));
    case Wave::Square:
        return p < double(duty) ? 1.0f : -1.0f;
    case Wave::Triangle:
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back to -1.
        return float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Saw:
        return float(2.0 * p - 1.0);
    }
    return 0.0f;
}

} // namespace

std::vector<float> Render(const Tone& tone, int sampleRate) {
    size_t n = SampleCount(tone.Duration, sampleRate);
    std::vector<float> out(n);
    if (n == 0) {
        return out;
    }
    const float nyquist = float(sampleRate) * 0.5f;
    // Unusable pitches become 1 Hz, which also keeps the f1 / f0 ratio below finite and positive.
    // The top is half the sample rate, the highest pitch the samples can represent.
    auto pitch = [&](float hz) { return std::clamp(Positive(hz), 1.0f, nyquist); };
    const double f0 = pitch(tone.Frequency);
    const double f1 = tone.FrequencyEnd > 0.0f ? pitch(tone.FrequencyEnd) : f0;
    // Taken from the rounded sample count, so the release fade lines up with the samples really
    // written.
    const float duration = float(n) / float(sampleRate);
    const float amplitude = Clamp01(Positive(tone.Amplitude));
    const float duty = std::clamp(std::isnan(tone.Duty) ? 0.5f : tone.Duty, 0.01f, 0.99f);
    double phase = 0.0;
    // A tone of one pitch needs no sweep: f0 * pow(1, u) is f0 to the bit.
    const bool sweeps = f1 != f0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / float(sampleRate);
        double u = double(i) / double(n);
        // Equal times give equal pitch ratios: a glide from 400 to 1600 Hz passes 800 Hz halfway.
        double hz = sweeps ? f0 * std::pow(f1 / f0, u) : f0;
        out[i] = amplitude * EnvelopeAt(tone.Env, t, duration) * Oscillator(tone.Shape, phase, duty);
        // Summing the phase step by step keeps the wave continuous while the pitch changes.
        phase += hz / double(sampleRate);
    }
    return out;
}

std::vector<float> Render(const Noise& noise, int sampleRate) {
    size_t n = SampleCount(noise.Duration, sampleRate);
    std::vector<float> out(n);
    if (n == 0) {
        return out;
    }
    const float duration = float(n) / float(sampleRate);
    const float amplitude = Clamp01(Positive(noise.Amplitude));
    // Stays below 1 because at 1 the filter would ignore its input and remain at 0.
    const float smoothing = std::clamp(std::isnan(noise.Smoothing) ? 0.0f : noise.Smoothing, 0.0f, 0.99f);
    // xorshift32: a tiny generator of our own so effects don't depend on the game's random state.
    uint32_t state = noise.Seed != 0 ? noise.Seed : 0x9E3779B9u;
    float filtered = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        // These steps turn a zero state into zero again, hence the replacement for a zero seed
        // above.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        float white = float(state) / float(UINT32_MAX) * 2.0f - 1.0f;
        // A weighted average, so it stays within -1..1. With smoothing 0.9, two inputs of 1 lift
        // it from 0 to 0.1, then 0.19.
        filtered = filtered * smoothing + white * (1.0f - smoothing);
        float t = float(i) / float(sampleRate);
        out[i] = amplitude * EnvelopeAt(noise.Env, t, duration) * filtered;
    }
    return out;
}

void MixInto(std::vector<float>& target, const std::vector<float>& source, float gain, size_t offset) {
    // Past the longest stereo sound anything renders, an offset is a mistake, not a sound.
    const size_t limit = size_t(MaxDuration) * size_t(AudioClip::MaxSampleRate) * 2;
    // The offset is tested before the subtraction, which would wrap around if offset exceeded
    // limit.
    if (source.empty() || !std::isfinite(gain) || offset > limit || source.size() > limit - offset) {
        return;
    }
    // Only ever grows the target; any gap before the offset is silence. Sums are not clamped, so
    // loud layers can exceed 1.
    if (target.size() < offset + source.size()) {
        target.resize(offset + source.size(), 0.0f);
    }
    for (size_t i = 0; i < source.size(); ++i) {
        target[offset + i] += source[i] * gain;
    }
}

// Shares its rounding with Render, so the offset for a tone's duration is the sample right after
// its last one.
size_t SampleAt(float seconds, int sampleRate) {
    return SampleCount(seconds, sampleRate);
}

} // namespace engine::Synth
