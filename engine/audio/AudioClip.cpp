// Clip construction with the checks every sample buffer goes through.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Builds clips so that every route passes the checks in FromSamples: FromPcm16 converts and
// forwards, and Silence forwards an empty buffer and then sets the length. Each accepted clip
// takes the next id from this process-wide counter, which is atomic so that clips made on
// different threads still differ.
std::atomic<uint64_t> g_NextClipId{1};
}

AudioClipPtr AudioClip::FromSamples(std::vector<float> samples, int sampleRate, int channels, std::string name) {
    if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) {
        Log::Error(Log::Str("audio: clip '", name, "': sample rate ", sampleRate, " Hz is outside ", MinSampleRate,
                            "..", MaxSampleRate));
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        Log::Error(Log::Str("audio: clip '", name, "': ", channels, " channels (1 or 2 expected)"));
        return nullptr;
    }
    if (samples.size() % size_t(channels) != 0) {
        Log::Error(
            Log::Str("audio: clip '", name, "': ", samples.size(), " samples are not a whole number of stereo frames"));
        return nullptr;
    }
    for (float& s : samples) {
        // NaN is tested first because clamp's comparisons are all false for it and would let it
        // through.
        s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Name = std::move(name);
    // Must be read before the next line moves the samples away.
    clip->m_Frames = samples.size() / size_t(channels);
    clip->m_Samples = std::move(samples);
    clip->m_SampleRate = sampleRate;
    clip->m_Channels = channels;
    clip->m_Id = g_NextClipId.fetch_add(1);
    return clip;
}

AudioClipPtr AudioClip::Silence(size_t frames, int sampleRate, int channels, std::string name) {
    AudioClipPtr shaped = FromSamples({}, sampleRate, channels, std::move(name));
    if (!shaped) {
        return nullptr;
    }
    // Casting const away is valid here: the clip was created non-const, and no caller holds it
    // yet.
    auto clip = std::const_pointer_cast<AudioClip>(shaped);
    clip->m_Frames = frames;
    return clip;
}

AudioClipPtr AudioClip::FromPcm16(std::span<const int16_t> samples, int sampleRate, int channels, std::string name) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (int16_t s : samples) {
        // Maps -32768 to exactly -1.0 and 32767 to just under 1.0.
        out.push_back(float(s) / 32768.0f);
    }
    return FromSamples(std::move(out), sampleRate, channels, std::move(name));
}

} // namespace engine
