// A sound held in memory as float PCM frames, made from samples the game generates or decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int MinSampleRate = 1000;
    static constexpr int MaxSampleRate = 384000;

    /// Interleaved float samples (mono or stereo) at `sampleRate` Hz. Values are clamped to
    /// [-1, 1] and non-numbers become silence. Returns nullptr (and logs why) when the rate is
    /// outside [MinSampleRate, MaxSampleRate], `channels` is not 1 or 2, or the sample count is
    /// not a whole number of frames.
    static AudioClipPtr FromSamples(std::vector<float> samples, int sampleRate, int channels, std::string name);
    /// Interleaved signed 16-bit samples; same rules as FromSamples.
    static AudioClipPtr FromPcm16(std::span<const int16_t> samples, int sampleRate, int channels, std::string name);
    /// Silence of `frames` frames that holds no samples: for a process that plays nothing but
    /// times things by how long a clip lasts. Samples() is empty; backends play nothing for it.
    /// Same rules as FromSamples for the rate and channels.
    static AudioClipPtr Silence(size_t frames, int sampleRate, int channels, std::string name);

    const std::string& Name() const { return m_Name; }
    int SampleRate() const { return m_SampleRate; }
    int Channels() const { return m_Channels; }
    size_t Frames() const { return m_Frames; }
    /// Length in seconds.
    double Duration() const { return double(Frames()) / double(m_SampleRate); }
    /// Interleaved samples in [-1, 1]; none for a clip made by Silence.
    const std::vector<float>& Samples() const { return m_Samples; }
    /// Unique for the process: backends key their converted copies by it.
    uint64_t Id() const { return m_Id; }

private:
    AudioClip() = default;

    std::string m_Name;
    std::vector<float> m_Samples;
    size_t m_Frames = 0;
    int m_SampleRate = 44100;
    int m_Channels = 1;
    uint64_t m_Id = 0;
};

} // namespace engine
