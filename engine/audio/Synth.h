// Sound-effect synthesis: enveloped tones and noise bursts, rendered to mono float samples that
// AudioClip::FromSamples turns into clips at load time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::Synth {

enum class Wave { Sine, Square, Triangle, Saw };

/// Loudness over time: a linear rise over Attack, an optional exponential fall at DecayRate
/// (1/s), and a linear fade to silence over the last Release seconds. Times are in seconds.
struct Envelope {
    float Attack = 0.005f;
    float DecayRate = 0.0f;
    float Release = 0.02f;
};

struct Tone {
    Wave Shape = Wave::Sine;
    /// Start and end pitch in Hz; the pitch glides exponentially between them. End 0: no glide.
    float Frequency = 440.0f;
    float FrequencyEnd = 0.0f;
    float Duration = 0.1f;
    /// Peak level, 0..1.
    float Amplitude = 0.5f;
    /// Fraction of each period a square wave spends high.
    float Duty = 0.5f;
    Envelope Env;
};

struct Noise {
    float Duration = 0.1f;
    float Amplitude = 0.5f;
    /// 0 is white noise; towards 1 a one-pole low-pass darkens it.
    float Smoothing = 0.0f;
    /// The same seed gives the same samples, independent of the game's random generator.
    uint32_t Seed = 1;
    Envelope Env;
};

/// Longest sound these helpers render; longer requests are cut to it.
constexpr float MaxDuration = 30.0f;

/// Mono samples; empty when the rate is outside the clip range or the duration is not positive.
std::vector<float> Render(const Tone& tone, int sampleRate);
std::vector<float> Render(const Noise& noise, int sampleRate);

/// Adds `source` × `gain` into `target` starting at sample `offset`, growing `target` as needed:
/// layers for chords, offsets for sequences of notes.
void MixInto(std::vector<float>& target, const std::vector<float>& source, float gain = 1.0f, size_t offset = 0);
/// Sample index of a time, for MixInto offsets.
size_t SampleAt(float seconds, int sampleRate);

} // namespace engine::Synth
